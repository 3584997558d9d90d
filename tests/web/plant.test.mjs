// The plant list in the page against korvel-calc on the same files: what the page saves is
// byte for byte what korvel-calc --csv writes; a list that stops says why and offers
// nothing to save, as korvel-calc writes nothing; the table marks each row's outcome and
// flags its notes. The page is offline and must request nothing beyond its own file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { CALC, ROOT, pageForEachTest } from './support.mjs';

const DATA = path.join(ROOT, 'tests', 'cli', 'data');

const current = pageForEachTest({ width: 1000, height: 700, acceptDownloads: true });

// korvel-calc --csv on a file: its output and whether it wrote one (a list that stops gets
// none, exit status 2).
function calc(file, explain) {
    const run = spawnSync(CALC, ['--csv', file, ...(explain ? ['--explain'] : [])],
        { maxBuffer: 1 << 30 });
    assert.ok([0, 1, 2].includes(run.status), `korvel-calc on ${file}: ${run.stderr}`);
    return { output: run.stdout, stopped: run.status === 2 };
}

// Opens a list in the page and waits for its end: the output saved, or the fault shown.
async function open(page, file, { explain = false } = {}) {
    await page.setChecked('#plant-explain', explain);
    await page.setInputFiles('#plant-file', file);
    return ended(page);
}
async function ended(page) {
    await page.waitForFunction(() => !document.getElementById('plant-save-line').hidden ||
        document.getElementById('plant-status').classList.contains('fault'));
    if (await page.isHidden('#plant-save-line')) {
        return { stopped: true, status: await page.textContent('#plant-status') };
    }
    const [download] = await Promise.all([page.waitForEvent('download'),
        page.click('#plant-save')]);
    const output = fs.readFileSync(await download.path());
    return { stopped: false, output, name: download.suggestedFilename() };
}

describe('the plant list', () => {
    test('saves what korvel-calc writes for every list of its tests, or stops as it does',
        async () => {
            const { page } = current;
            const lists = fs.readdirSync(DATA).filter((name) => /\.(csv|tsv|txt)$/.test(name) &&
                !name.includes('.expected') && !name.startsWith('worked_example'));
            assert.ok(lists.length > 20, `${lists.length} lists`);
            const cases = [...lists.map((name) => ({ name, explain: false })),
                { name: 'examples.csv', explain: true }, { name: 'gbk_note.csv', explain: true }];
            for (const { name, explain } of cases) {
                const file = path.join(DATA, name);
                const expected = calc(file, explain);
                const got = await open(page, file, { explain });
                const label = `${name}${explain ? ' --explain' : ''}`;
                assert.equal(got.stopped, expected.stopped, `${label}: stops as korvel-calc does`);
                if (got.stopped) {
                    assert.equal(expected.output.length, 0);
                    assert.match(got.status, new RegExp(`^${name}：.+`), `${label} says why`);
                } else {
                    assert.ok(got.output.equals(expected.output),
                        `${label}: the page saved\n${got.output}\nkorvel-calc wrote\n` +
                        `${expected.output}`);
                    assert.equal(got.name, name.replace(/(\.\w+)$/, '-korvel$1'));
                }
            }
        });

    test('the table: each row once, its outcome marked, notes flagged, a fault shown', async () => {
        const { page } = current;
        const file = path.join(DATA, 'row_fault.csv');
        await open(page, file);
        const table = await page.$$eval('#plant-table tr', (rows) => rows.map((row) => ({
            className: row.className,
            cells: Array.from(row.cells, (cell) => cell.textContent),
            noted: row.querySelector('.note .mark') !== null,
        })));
        const expected = calc(file, false).output.toString('utf8').trim().split(/\r\n|\n|\r/)
            .map((line) => line.split(','));
        // The header, then one row per list row, numbered.
        assert.deepEqual(table[0].cells, ['#', ...expected[0]]);
        assert.deepEqual(table.slice(1).map((row) => row.cells[0]), ['1', '2', '3']);
        assert.deepEqual(table.slice(1).map((row) => row.className),
            ['outcome-result', 'outcome-fault', 'outcome-result']);
        assert.match(table[2].cells.join('|'), /this row has 5 fields, the header has 7/);
        // A row with warnings is flagged (this list's notes are all warnings).
        await open(page, path.join(DATA, 'decimal_commas.csv'));
        const noted = await page.$$eval('#plant-table tbody tr', (rows) =>
            rows.map((row) => row.querySelector('.note .mark') !== null));
        const notes = calc(path.join(DATA, 'decimal_commas.csv'), false).output.toString('utf8')
            .trim().split(/\r\n|\n|\r/).slice(1).map((line) => !line.endsWith(','));
        assert.deepEqual(noted, notes);
        assert.ok(noted.includes(true), 'some row has a note');
        assert.match(await page.textContent('#plant-status'),
            /3 行：3 行有结果.*3 rows: 3 results, 0 limit messages, 0 error messages, 0 incomplete, 0 not computed, 2 with warnings/s);
        // Quoted fields (doubled quotes, separators and line ends inside) as a spreadsheet
        // reads them: Python's csv module on korvel-calc's output.
        for (const name of ['quoting.csv', 'lone_cr_in_row.csv', 'examples.csv']) {
            const list = path.join(DATA, name);
            await open(page, list);
            // Each cell's text without the notes' flag.
            const cells = await page.$$eval('#plant-table tr', (rows) =>
                rows.map((row) => Array.from(row.cells, (cell) => {
                    const copy = cell.cloneNode(true);
                    copy.querySelector('.mark')?.remove();
                    return copy.textContent;
                }).slice(1)));
            const read = spawnSync('python3', ['-c', 'import csv, io, json, sys; ' +
                'print(json.dumps(list(csv.reader(io.StringIO(sys.stdin.buffer.read()' +
                '.decode("utf-8-sig"), newline="")))))'], { input: calc(list, false).output });
            assert.deepEqual(cells, JSON.parse(read.stdout), name);
        }
    });

    test('warnings marked, info plain, the whole note readable, title rows kept, a list run again',
        async () => {
            const { page } = current;
            const list = 'XX 项目带式输送机设备清单,,,,,,\n2026-12-01,,,,,,\n' +
                '名称,带宽,带速,滚筒直径,长度(m),输送量,提升高度(m)\n' +
                '一号,800,1.6,500,86.5,200,5\n' +
                '二号,800,"1,6",0.8,85000,200,6000\n' +
                '三号,500,0.8,500,50,70,0\n' +
                '四号,800,1.6,500,50,200,\n';
            await withLists({ 'titled.csv': list }, async ({ 'titled.csv': file }) => {
                const expected = calc(file, true).output;
                const got = await open(page, file, { explain: true });
                assert.ok(got.output.equals(expected), 'the page saves korvel-calc\'s bytes');
                const rows = await page.$$eval('#plant-table tbody tr:not(.spacer)', (trs) =>
                    trs.map((tr) => ({
                        className: tr.className,
                        marked: tr.querySelector('.note .mark') !== null,
                        level: tr.querySelector('.note')?.classList.contains('info') ? 'info'
                            : tr.querySelector('.note') ? 'warning' : '',
                    })));
                // Metres read as millimetres: info, unmarked; the slips: warnings, marked.
                assert.deepEqual(rows, [
                    { className: 'outcome-result', marked: false, level: 'info' },
                    { className: 'outcome-result warned', marked: true, level: 'warning' },
                    { className: 'outcome-limit', marked: false, level: 'info' },
                    { className: 'outcome-missing', marked: false, level: 'info' },
                ]);
                // The title rows stand above the table.
                assert.match(await page.textContent('#plant-table caption'),
                    /^XX 项目带式输送机设备清单\n2026-12-01$/);
                assert.match(await page.textContent('#plant-status'),
                    /4 行：2 行有结果，1 行超出限制，0 行报错，1 行参数不全，0 行无法计算，1 行有警告.*4 rows: 2 results, 1 limit messages, 0 error messages, 1 incomplete, 0 not computed, 1 with warnings.*表头上方的 2 行原样保留/s);
                // The second row's note, whole, below the table; its cell shows a part.
                const read = spawnSync('python3', ['-c', 'import csv, io, json, sys; ' +
                    'print(json.dumps(list(csv.reader(io.StringIO(sys.stdin.buffer.read()' +
                    '.decode("utf-8-sig"), newline="")))))'], { input: expected });
                const records = JSON.parse(read.stdout);
                const note = records[4][records[2].indexOf('notes')];
                assert.ok(note.length > 300 && note.includes('功率') && note.includes('diameter'),
                    note);
                await page.click('#plant-table tbody tr[data-row="1"] td.note');
                await page.waitForSelector('#plant-note:not([hidden])');
                assert.equal(await page.textContent('#plant-note'), `第 2 行 / row 2：${note}`);
                const [cellWidth, noteWidth] = await page.$eval('#plant-table tbody tr[data-row="1"] td.note',
                    (cell) => [cell.clientWidth, cell.scrollWidth]);
                assert.ok(noteWidth > cellWidth, 'the cell shows only a part of it');
                // The saved output opened again comes out the same, byte for byte.
                const again = path.join(path.dirname(file), 'titled-korvel.csv');
                fs.writeFileSync(again, got.output);
                const second = await open(page, again, { explain: true });
                assert.ok(second.output.equals(got.output), 'run again: the same bytes');
                assert.match(await page.textContent('#plant-status'), /上次算出的列已重新写出/);
            });
        });

    test('a list dropped on the page is read like one opened', async () => {
        const { page } = current;
        const file = path.join(DATA, 'examples.csv');
        const bytes = fs.readFileSync(file);
        await page.evaluate(([base64, name]) => {
            const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([data], name, { type: 'text/csv' }));
            const target = document.getElementById('Form1');
            target.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true,
                cancelable: true }));
            target.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                cancelable: true }));
        }, [bytes.toString('base64'), 'examples.csv']);
        const got = await ended(page);
        assert.ok(got.output.equals(calc(file, false).output));
    });

    test('a long list keeps the page live and shows its progress', async () => {
        const { page } = current;
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-plant-'));
        try {
            // 60,000 rows of the examples, about 2.5 MB: many slices.
            const [header, ...rows] = fs.readFileSync(path.join(DATA, 'examples.csv'), 'utf8')
                .trimEnd().split('\n');
            const lines = [header];
            while (lines.length <= 60000) {
                lines.push(...rows);
            }
            const file = path.join(folder, 'long.csv');
            fs.writeFileSync(file, `${lines.join('\n')}\n`);
            await page.evaluate(() => {
                window.drawnFrames = 0;
                window.progressSeen = new Set();
                const tick = () => {
                    window.drawnFrames += 1;
                    window.progressSeen.add(document.getElementById('plant-progress').value);
                    if (!window.stopTicks) {
                        requestAnimationFrame(tick);
                    }
                };
                requestAnimationFrame(tick);
            });
            const got = await open(page, file);
            const { drawn, progress } = await page.evaluate(() => {
                window.stopTicks = true;
                return { drawn: window.drawnFrames, progress: [...window.progressSeen] };
            });
            assert.ok(got.output.equals(calc(file, false).output));
            assert.ok(drawn > 3, `the page drew ${drawn} frames while reading`);
            assert.ok(progress.some((value) => value > 0 && value < 1),
                `a progress between start and end: ${progress}`);
            // The table holds the rows in view only, and scrolls to any of them.
            assert.ok(await page.$$eval('#plant-table tbody tr:not(.spacer)', (r) => r.length) < 200);
            await page.$eval('#plant-rows', (box) => { box.scrollTop = box.scrollHeight; });
            await page.waitForFunction((last) => {
                const rows = document.querySelectorAll('#plant-table tbody tr:not(.spacer) th');
                return rows.length > 0 && rows[rows.length - 1].textContent === String(last);
            }, lines.length - 1);
            const lastRow = await page.$$eval('#plant-table tbody tr:not(.spacer)', (rows) =>
                Array.from(rows[rows.length - 1].cells, (cell) => cell.textContent));
            const lastLine = calc(file, false).output.toString('utf8').trimEnd().split('\n')
                .pop().split(',');
            assert.deepEqual(lastRow.slice(1, 7), lastLine.slice(0, 6), 'the list\'s last row');
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    });
});

// Lists written for one test, in a folder of their own.
function withLists(lists, body) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-plant-'));
    const files = Object.fromEntries(Object.entries(lists).map(([name, bytes]) => {
        const file = path.join(folder, name);
        fs.writeFileSync(file, bytes);
        return [name, file];
    }));
    return body(files).finally(() => fs.rmSync(folder, { recursive: true, force: true }));
}

const HEADER = 'width,speed,diameter,length,capacity,lift';

// Every two-byte GB18030 code, the euro sign's one byte, every four-byte code below U+10000
// and the first, last and bounding ones above it, as the note of rows of the worked example.
export function everyGb18030Code() {
    const codes = [[0x80]];
    for (let lead = 0x81; lead <= 0xFE; ++lead) {
        for (let trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail !== 0x7F) {
                codes.push([lead, trail]);
            }
        }
    }
    const fourBytes = (pointer) => [0x81 + Math.floor(pointer / 12600),
        0x30 + (Math.floor(pointer / 1260) % 10), 0x81 + (Math.floor(pointer / 10) % 126),
        0x30 + (pointer % 10)];
    for (let pointer = 0; pointer < 39420; ++pointer) {
        codes.push(fourBytes(pointer));
    }
    for (const pointer of [189000, 189001, 600000, 1237574, 1237575]) {
        codes.push(fourBytes(pointer));
    }
    const rows = [Buffer.from(`${HEADER},note\n`)];
    for (let at = 0; at < codes.length; at += 200) {
        rows.push(Buffer.from('800,1.6,500,50000,200,5000,'),
            Buffer.from(codes.slice(at, at + 200).flat()), Buffer.from('\n'));
    }
    return Buffer.concat(rows);
}

describe('the plant list under attack', () => {
    test('GB18030 as the browser decodes it, every code, in the page and korvel-calc alike',
        async () => {
            const { page } = current;
            const bytes = everyGb18030Code();
            await withLists({ 'every-code.csv': bytes }, async ({ 'every-code.csv': file }) => {
                const expected = calc(file, false);
                const got = await open(page, file);
                assert.equal(got.stopped, false, got.status);
                assert.ok(got.output.equals(expected.output), 'the page saves korvel-calc\'s bytes');
                // The browser's own decoder gives the same characters, row by row.
                const decoded = await page.evaluate((base64) => new TextDecoder('gb18030',
                    { fatal: true }).decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))),
                bytes.toString('base64'));
                const inputLines = decoded.trimEnd().split('\n');
                const outputLines = got.output.toString('utf8').replace(/^\ufeff/, '').trimEnd()
                    .split('\n');
                assert.equal(outputLines.length, inputLines.length);
                inputLines.slice(1).forEach((line, i) => {
                    assert.equal(outputLines[i + 1].slice(0, line.length + 1), `${line},`,
                        `row ${i + 1}`);
                });
                // Said once: the list is read as GB18030, and why.
                assert.match(await page.textContent('#plant-status'),
                    /GB18030.*line 2: read as GB18030: the first 64 KiB are not UTF-8/s);
            });
        });

    test('a GB18030 list ending in an unassigned code stops at once, as korvel-calc does',
        async () => {
            const { page } = current;
            // 128 KB of GBK names (受料), then a well-formed four-byte code that no character has.
            const row = Buffer.concat([Buffer.from('800,1.6,500,50000,200,5000,'),
                Buffer.from([0xCA, 0xDC, 0xC1, 0xCF]), Buffer.from('\n')]);
            const lines = [Buffer.from(`${HEADER},note\n`)];
            while (lines.length * row.length < 128 * 1024) {
                lines.push(row);
            }
            const lastLine = lines.length + 1;
            lines.push(Buffer.from('800,1.6,500,50000,200,5000,'), Buffer.from([0x84, 0x31, 0xA5,
                0x30]), Buffer.from('\n'));
            await withLists({ 'unassigned.csv': Buffer.concat(lines) }, async (files) => {
                const file = files['unassigned.csv'];
                assert.equal(calc(file, false).stopped, true);
                const got = await open(page, file);
                assert.equal(got.stopped, true);
                assert.match(got.status, new RegExp(`line ${lastLine}: bytes that are ` +
                    'neither UTF-8 nor GB18030 \\(0x84 at byte 28 of the line\\)'));
            });
        });

    test('a row with fields beyond the header\'s is marked a fault, not a result', async () => {
        const { page } = current;
        const list = `${HEADER}\n800,1.6,500,50000,200,5000,result,result\n` +
            '800,1.6,500,50000,200,5000\n';
        await withLists({ 'extra.csv': list }, async ({ 'extra.csv': file }) => {
            const got = await open(page, file);
            assert.ok(got.output.equals(calc(file, false).output));
            const rows = await page.$$eval('#plant-table tbody tr:not(.spacer)', (r) =>
                r.map((row) => ({ className: row.className,
                    outcome: row.cells[7].textContent })));
            assert.deepEqual(rows, [{ className: 'outcome-fault', outcome: 'fault' },
                { className: 'outcome-result', outcome: 'result' }]);
        });
    });

    test('a tab inside a quoted header name of a comma list: the table splits on commas',
        async () => {
            const { page } = current;
            const list = `${HEADER},"plant\tname"\n800,1.6,500,50000,200,5000,一号\n`;
            await withLists({ 'tab-in-name.csv': list }, async ({ 'tab-in-name.csv': file }) => {
                await open(page, file);
                const head = await page.$$eval('#plant-table thead th', (cells) =>
                    cells.map((cell) => cell.textContent));
                assert.deepEqual(head.slice(0, 9), ['#', 'width', 'speed', 'diameter', 'length',
                    'capacity', 'lift', 'plant\tname', 'outcome']);
                const row = await page.$$eval('#plant-table tbody tr:not(.spacer) td', (cells) =>
                    cells.map((cell) => cell.textContent));
                assert.deepEqual(row.slice(6, 8), ['一号', 'result']);
            });
        });

    test('a cell and its tooltip hold a part of a huge field; the saved output holds it all',
        async () => {
            const { page } = current;
            const list = `${HEADER},note\n800,1.6,500,50000,200,5000,${'长'.repeat(1 << 20)}\n`;
            await withLists({ 'huge.csv': list }, async ({ 'huge.csv': file }) => {
                const got = await open(page, file);
                assert.ok(got.output.equals(calc(file, false).output));
                const cell = await page.$eval('#plant-table tbody tr:not(.spacer) td:nth-of-type(7)',
                    (td) => ({ text: td.textContent.length, title: td.title.length }));
                assert.ok(cell.text > 0 && cell.text <= 201, `the cell holds ${cell.text}`);
                assert.ok(cell.title > 0 && cell.title <= 2001, `the tooltip holds ${cell.title}`);
            });
        });

    test('an output the browser cannot read back is said, never left at "reading"', async () => {
        const { page } = current;
        await page.evaluate(() => {
            // The saved output (a blob of type text/csv, not the file) refuses to be read, as
            // a 200 MB output did.
            const slice = Blob.prototype.slice;
            Blob.prototype.slice = function sliced(...args) {
                const part = slice.apply(this, args);
                part.output = this.output || (!(this instanceof File) && this.type === 'text/csv');
                return part;
            };
            const read = Blob.prototype.arrayBuffer;
            Blob.prototype.arrayBuffer = function readBack() {
                return this.output ? Promise.reject(new DOMException('The requested file could ' +
                    'not be read', 'NotReadableError')) : read.call(this);
            };
        });
        await open(page, path.join(DATA, 'examples.csv'));
        assert.match(await page.textContent('#plant-status'),
            /^examples\.csv：无法读取.*NotReadableError/s);
        assert.equal(await page.isHidden('#plant-progress-line'), true);
        assert.equal(await page.isHidden('#plant-save-line'), true);
    });
});

// Workbooks: the page reads one as korvel-calc does and saves a workbook, whose cells are
// those of korvel-calc's own workbook for the same list (read back by korvel-calc); a
// damaged or encrypted one stops with korvel-calc's reason.
describe('workbooks in the page', () => {
    const WORKBOOKS = path.join(ROOT, 'tests', 'cli', 'workbooks');
    const cellsOf = (file) => {
        const run = spawnSync(CALC, ['--csv', file], { maxBuffer: 1 << 30 });
        assert.ok([0, 1].includes(run.status), `korvel-calc on ${file}: ${run.stderr}`);
        return run.stdout.toString();
    };

    test('reads a workbook and saves the workbook korvel-calc writes', async () => {
        const { page } = current;
        const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-workbooks-'));
        try {
            const names = fs.readdirSync(WORKBOOKS).filter((name) => name.endsWith('.xlsx'));
            assert.ok(names.length >= 5, `${names.length} workbooks`);
            for (const name of names) {
                const file = path.join(WORKBOOKS, name);
                const mine = path.join(work, 'korvel-calc.xlsx');
                const wrote = spawnSync(CALC, ['--csv', file, '-o', mine]);
                assert.ok([0, 1].includes(wrote.status), `${name}: ${wrote.stderr}`);
                const got = await open(page, file);
                assert.equal(got.stopped, false, `${name}: ${got.status}`);
                assert.equal(got.name, name.replace(/\.xlsx$/, '-korvel.xlsx'));
                const saved = path.join(work, 'page.xlsx');
                fs.writeFileSync(saved, got.output);
                assert.equal(cellsOf(saved), cellsOf(mine), `${name}: the page's workbook`);
            }
        } finally {
            fs.rmSync(work, { recursive: true, force: true });
        }
    });

    // A workbook of several worksheets: the page offers each (hidden ones marked), reads the
    // first shown, and the one chosen as korvel-calc --sheet NAME reads it; the workbook saved
    // holds that sheet by its name. One sheet, or a CSV list, offers no choice.
    test('a workbook of several sheets offers them and reads the one chosen', async () => {
        const { page } = current;
        const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-workbooks-'));
        try {
            const file = path.join(work, 'lines.xlsx');
            // A name longer than a short string's room, and one of Chinese characters.
            const second = 'Line 2 二号线带式输送机系统';
            const sheets = [['Old', 'row_fault.csv', true], ['一号线', 'examples.csv', false],
                [second, 'decimal_commas.csv', false]];
            const made = spawnSync('python3', [path.join(ROOT, 'tests', 'web',
                'workbook_of_sheets.py'), file, ...sheets.map(([name, list, hidden]) =>
                `${name}${hidden ? ':hidden' : ''}=${path.join(DATA, list)}`)]);
            assert.equal(made.status, 0, made.stderr.toString());
            const choice = () => page.$eval('#plant-sheet', (select) => ({
                options: Array.from(select.options, (option) => [option.value, option.text]),
                chosen: select.value,
            }));
            // The table's cells (without the notes' flag), against korvel-calc's output for
            // the same sheet read by Python's csv module.
            const tableCells = () => page.$$eval('#plant-table tr', (rows) =>
                rows.map((row) => Array.from(row.cells, (cell) => {
                    const copy = cell.cloneNode(true);
                    copy.querySelector('.mark')?.remove();
                    return copy.textContent;
                }).slice(1)));
            const calcCells = (output) => JSON.parse(spawnSync('python3', ['-c',
                'import csv, io, json, sys; print(json.dumps(list(csv.reader(io.StringIO(' +
                'sys.stdin.buffer.read().decode("utf-8-sig"), newline="")))))'],
            { input: output }).stdout);
            const check = async (got, sheet) => {
                assert.equal(got.stopped, false, `${sheet}: ${got.status}`);
                const run = spawnSync(CALC, ['--csv', file, '--sheet', sheet]);
                assert.equal(run.status, 0, `${sheet}: ${run.stderr}`);
                assert.deepEqual(await tableCells(), calcCells(run.stdout), sheet);
                const mine = path.join(work, 'korvel-calc.xlsx');
                spawnSync(CALC, ['--csv', file, '--sheet', sheet, '-o', mine]);
                const saved = path.join(work, 'page.xlsx');
                fs.writeFileSync(saved, got.output);
                assert.equal(cellsOf(saved), cellsOf(mine), `${sheet}: the page's workbook`);
                const named = spawnSync(CALC, ['--csv', saved, '--sheet', sheet]);
                assert.equal(named.status, 0, `${sheet}: the saved sheet's name: ${named.stderr}`);
                assert.equal(await page.isVisible('#plant-sheet'), true);
                assert.deepEqual(await choice(), {
                    options: [['Old', 'Old（隐藏 / hidden）'], ['一号线', '一号线'],
                        [second, second]],
                    chosen: sheet,
                });
            };
            await check(await open(page, file), '一号线');
            for (const sheet of [second, 'Old', '一号线']) {
                await page.selectOption('#plant-sheet', sheet);
                await check(await ended(page), sheet);
            }
            for (const other of [path.join(WORKBOOKS, 'examples.libreoffice.xlsx'),
                path.join(DATA, 'examples.csv')]) {
                assert.equal((await open(page, other)).stopped, false, other);
                assert.equal(await page.isHidden('#plant-sheet-line'), true, other);
            }
        } finally {
            fs.rmSync(work, { recursive: true, force: true });
        }
    });

    // Another sheet chosen while one is still being read: the reading before ends, and the
    // list shown and saved is the last sheet chosen, whole.
    test('a sheet chosen while another is read gives the one chosen last', async () => {
        const { page } = current;
        const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-workbooks-'));
        try {
            spawnSync('python3', [path.join(ROOT, 'tests', 'web', 'generate_rows.py'), work,
                '10000']);
            const file = path.join(work, 'long.xlsx');
            const made = spawnSync('python3', [path.join(ROOT, 'tests', 'web',
                'workbook_of_sheets.py'), file, `short=${path.join(DATA, 'examples.csv')}`,
                `long=${path.join(work, 'rows.csv')}`]);
            assert.equal(made.status, 0, made.stderr.toString());
            assert.equal((await open(page, file)).stopped, false);
            await page.selectOption('#plant-sheet', 'long');
            await page.selectOption('#plant-sheet', 'short');
            const got = await ended(page);
            assert.equal(got.stopped, false, got.status);
            assert.match(await page.textContent('#plant-status'), /^long\.xlsx：17 行/);
            const saved = path.join(work, 'page.xlsx');
            fs.writeFileSync(saved, got.output);
            const mine = path.join(work, 'korvel-calc.xlsx');
            spawnSync(CALC, ['--csv', file, '--sheet', 'short', '-o', mine]);
            assert.equal(cellsOf(saved), cellsOf(mine));
            assert.equal(await page.inputValue('#plant-sheet'), 'short');
        } finally {
            fs.rmSync(work, { recursive: true, force: true });
        }
    });

    test('a damaged or encrypted workbook stops with its reason', async () => {
        const { page } = current;
        const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-workbooks-'));
        try {
            const whole = fs.readFileSync(path.join(WORKBOOKS, 'examples.libreoffice.xlsx'));
            const encrypted = Buffer.alloc(1024);
            Buffer.from('d0cf11e0a1b11ae1', 'hex').copy(encrypted);
            encrypted[30] = 9;
            Buffer.from('Root Entry', 'utf16le').copy(encrypted, 512);
            Buffer.from('EncryptedPackage', 'utf16le').copy(encrypted, 640);
            const cases = [['cut.xlsx', whole.subarray(0, whole.length - 100)],
                ['encrypted.xlsx', encrypted]];
            for (const [name, bytes] of cases) {
                const file = path.join(work, name);
                fs.writeFileSync(file, bytes);
                const run = spawnSync(CALC, ['--csv', file]);
                assert.equal(run.status, 2);
                const reason = run.stderr.toString().split(': ').slice(2).join(': ').trim();
                const got = await open(page, file);
                assert.equal(got.stopped, true, name);
                assert.ok(got.status.includes(reason), `${name}: ${got.status} for ${reason}`);
            }
        } finally {
            fs.rmSync(work, { recursive: true, force: true });
        }
    });
});
