// The calculation sheets (计算书) of the page against korvel-calc --sheets: the same bytes for
// the same conveyors and options, and the same text once chromium prints each to A4 and
// poppler reads it back; one page per row with an outcome, the title block, every input, the
// rule, the G and K rows, P, T, F, the margin's choice and the signature boxes, nothing
// beyond the page's edge. The fields above the sheet stay for the visit, and nothing is sent.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';

import {
    CALC, ROOT, WORKED_EXAMPLE, freshPages, launchBrowser, loadCalculator, typeFields,
} from './support.mjs';

const SAMPLE = path.join(ROOT, 'docs', 'examples', 'plant-list.csv');
const FOLDER = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-sheets-'));

let browser;
let freshPage;
let current;
before(async () => {
    browser = await launchBrowser();
    freshPage = freshPages(browser, { width: 1366, height: 768 });
});
after(async () => {
    await freshPage?.close();
    await browser?.close();
    fs.rmSync(FOLDER, { recursive: true, force: true });
});
beforeEach(async () => {
    current = await freshPage();
    // The fields above the sheet stay for the visit: each test begins a visit of its own.
    await current.page.evaluate(() => sessionStorage.clear());
    await current.page.reload();
});
afterEach(() => {
    assert.deepEqual(current.requests, [], 'requests beyond the page itself');
    assert.deepEqual(current.messages, [], 'console messages');
});

const today = () => {
    const now = new Date();
    return [now.getFullYear(), now.getMonth() + 1, now.getDate()]
        .map((n) => String(n).padStart(2, '0')).join('-');
};

// korvel-calc --sheets: the file it writes for these arguments.
let written = 0;
function calcSheets(args) {
    const file = path.join(FOLDER, `calc-${++written}.html`);
    const run = spawnSync(CALC, [...args, '--sheets', file], { encoding: 'utf8' });
    assert.ok([0, 1].includes(run.status), `korvel-calc ${args.join(' ')}: ${run.stderr}`);
    return fs.readFileSync(file, 'utf8');
}
const optionsOf = (values) => Object.entries(values).map(([name, text]) => `--${name}=${text}`);

// A PDF's pages as poppler reads them: each page's text, flattened, and the words that reach
// beyond the sheet's margins (20 mm at the binding edge, 10 mm at the right, 8 mm at the top
// and the bottom) by more than half of them: poppler's box of a word is its font's whole
// height, which stands above the line it is set in.
function readPdf(pdf) {
    const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
    const count = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
    const pages = [];
    for (let page = 1; page <= count; ++page) {
        pages.push(execFileSync('pdftotext', ['-layout', '-f', String(page), '-l', String(page),
            pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ').trim());
    }
    const boxes = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8' });
    const pt = (mm) => mm / 25.4 * 72;
    const outside = [];
    for (const [, width, height, words] of boxes.matchAll(
        /<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g)) {
        for (const [, xMin, yMin, xMax, yMax, word] of words.matchAll(
            /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)) {
            if (xMin < pt(10) || yMin < pt(4) || xMax > width - pt(5) ||
                yMax > height - pt(4)) {
                outside.push(word);
            }
        }
    }
    return { pages, outside };
}

// Whether printed text holds a part: poppler drops or adds blanks between words, so blanks
// count for nothing.
const solid = (text) => text.replace(/\s+/g, '');
const holds = (text, part) => solid(text).includes(solid(part));

// A page printed as the user's print would print it.
async function printPage(page) {
    const pdf = path.join(FOLDER, `page-${++written}.pdf`);
    await page.pdf({ path: pdf, preferCSSPageSize: true });
    return readPdf(pdf);
}

// korvel-calc's file printed the same way, in a page of its own.
async function printFile(html) {
    const file = path.join(FOLDER, `file-${++written}.html`);
    fs.writeFileSync(file, html);
    const page = await browser.newPage();
    try {
        await page.goto(pathToFileURL(file).href);
        return await printPage(page);
    } finally {
        await page.close();
    }
}

async function pressAndWait(page) {
    await page.click('#Command1');
    await page.waitForFunction(() => document.querySelector('#sheet-view .sheet') !== null);
}

// What a sheet shows of the worked example, as korvel-calc's figures and the method's rows.
const WORKED_PARTS = ['带式输送机电动滚筒计算书', '工程名称', '设备编号', '设备名称', '日期',
    '第 1 / 1 页', '带宽 belt width', '带速 belt speed', '电筒直径 drum diameter',
    '水平投影长 horizontal projected length', '输送量 conveying capacity', '提升高度 lift height',
    '第 19 条（B ≤ 800, v ≤ 1.6）', '800 ≤ B < 1000 mm，G = 40 kg/m', '50 ≤ L < 63 m，K = 2.2',
    '0.93', '6.594877 kW', '958 N·m', '3833 N', '61.1155 r/min', '设计', '校核', '审核', '签名'];

describe('the sheet of a calculation', () => {
    test('prints on one A4 page as korvel-calc\'s file of the same options prints', async () => {
        const { page } = current;
        await page.fill('#sheet-project', 'XX 选煤厂二期');
        await page.fill('#sheet-number', 'BC-01');
        await page.fill('#sheet-name', '原煤受料');
        await page.fill('#sheet-margin', '1.2');
        await page.fill('#sheet-checker', '李工');
        await typeFields(page, WORKED_EXAMPLE);
        await pressAndWait(page);
        const printed = await printPage(page);
        assert.equal(printed.pages.length, 1);
        assert.deepEqual(printed.outside, [], 'words beyond the printable area');
        const text = printed.pages[0];
        for (const part of [...WORKED_PARTS, 'XX 选煤厂二期', 'BC-01', '原煤受料', today(),
            '储备系数 k = 1.2', '最小额定功率：11 kW', '李工']) {
            assert.ok(holds(text, part), `printed: ${part}\n${text}`);
        }
        const file = calcSheets([...optionsOf(WORKED_EXAMPLE), ...optionsOf({
            project: 'XX 选煤厂二期', number: 'BC-01', name: '原煤受料', margin: '1.2',
            checker: '李工', date: today() })]);
        assert.deepEqual((await printFile(file)).pages, printed.pages);
    });

    test('without a margin leaves the motor open, and a margin that is none says why',
        async () => {
            const { page } = current;
            await typeFields(page, WORKED_EXAMPLE);
            await pressAndWait(page);
            assert.match(await page.textContent('#sheet-view'), /储备系数：未给定/);
            assert.ok(!(await page.textContent('#sheet-view')).includes('最小额定功率'));
            await page.fill('#sheet-margin', '20');
            assert.match(await page.textContent('#sheet-fault'), /储备系数应在 1 到 3 之间/);
            await page.fill('#sheet-margin', '1.3');
            assert.equal(await page.textContent('#sheet-fault'), '');
            assert.match(await page.textContent('#sheet-view'), /储备系数 k = 1.3/);
        });

    test('follows each click, and its fields stay for the visit', async () => {
        const { page } = current;
        await page.fill('#sheet-project', '三号井');
        await typeFields(page, WORKED_EXAMPLE);
        await pressAndWait(page);
        await typeFields(page, { ...WORKED_EXAMPLE, capacity: '400' });
        await page.click('#Command1');
        await page.waitForFunction(() =>
            document.getElementById('sheet-view').textContent.includes('此规格输送量不大于397T'));
        assert.ok(!(await page.textContent('#sheet-view')).includes('6.594877'));
        await page.reload();
        assert.equal(await page.inputValue('#sheet-project'), '三号井');
        assert.equal(await page.textContent('#sheet-view'), '', 'no sheet before a click');
    });
});

describe('the sheets of a plant list', () => {
    test('print in one job, one page for each row with a result or a limit message, as ' +
        'korvel-calc\'s file prints', async () => {
        const { page } = current;
        await page.fill('#sheet-project', '选煤厂');
        await page.fill('#sheet-designer', '张工');
        await page.setInputFiles('#plant-file', SAMPLE);
        await page.waitForSelector('#plant-save-line:not([hidden])');
        // The browser's print dialog is the user's; here the print is the PDF.
        await page.evaluate(() => {
            window.print = () => {};
        });
        await page.click('#plant-print');
        await page.waitForFunction(() =>
            document.querySelectorAll('#plant-sheets .sheet').length > 0);
        const printed = await printPage(page);
        const calcRun = spawnSync(CALC, ['--csv', SAMPLE], { encoding: 'utf8' });
        const outcomes = calcRun.stdout.trim().split('\n').slice(1)
            .map((row) => row.split(',')[9]);
        const sheets = outcomes.filter((o) => o === 'result' || o === 'limit').length;
        assert.ok(sheets >= 2 && sheets < outcomes.length, `${sheets} of ${outcomes.length}`);
        assert.equal(printed.pages.length, sheets);
        assert.deepEqual(printed.outside, [], 'words beyond the printable area');
        printed.pages.forEach((text, i) => {
            for (const part of ['带式输送机电动滚筒计算书', '选煤厂', `第 ${i + 1} / ${sheets} 页`,
                '张工', '设计', '校核', '审核']) {
                assert.ok(holds(text, part), `page ${i + 1}: ${part}\n${text}`);
            }
            // A result's motor, with no margin given, is left open; a limit has none.
            assert.equal(holds(text, '储备系数：未给定'), holds(text, '六、电机选择'), `page ${i + 1}`);
        });
        assert.ok(printed.pages.some((text) => holds(text, '储备系数：未给定')));
        assert.ok(holds(printed.pages[0], 'C-01') && holds(printed.pages[0], '原煤受料'));
        assert.ok(printed.pages.some((text) => holds(text, '此规格输送量不大于')),
            'a limit message\'s sheet');
        assert.ok(!printed.pages.some((text) => holds(text, 'C-08')), 'no sheet without a drum');
        const file = calcSheets(['--csv', SAMPLE, ...optionsOf({
            project: '选煤厂', designer: '张工', date: today() })]);
        assert.deepEqual((await printFile(file)).pages, printed.pages);
        // The print over, the page's own sheet is the print again.
        await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
        assert.equal(await page.$$eval('#plant-sheets > *', (children) => children.length), 0);
    });
});

describe('the module', () => {
    test('gives korvel-calc\'s bytes for the same conveyors and options', async () => {
        const calculator = await loadCalculator();
        const options = { project: 'A&B <项目>', date: '2026-12-13', margin: '1.15',
            number: 'C-9', name: '主井', people: [{ name: '张' }, { name: '李', date: '12-14' },
                { name: '' }] };
        const args = optionsOf({ project: options.project, date: options.date,
            margin: options.margin, designer: '张', checker: '李', 'checker-date': '12-14' });
        const cases = [WORKED_EXAMPLE, { ...WORKED_EXAMPLE, capacity: '400' },
            { ...WORKED_EXAMPLE, speed: '1,6', lift: '-50000' }, { ...WORKED_EXAMPLE, width: '' }];
        for (const values of cases) {
            calculator.calculate(values);
            assert.equal(calculator.sheet(options).text,
                calcSheets([...optionsOf(values), ...args, '--number=C-9', '--name=主井']),
                JSON.stringify(values));
        }
        const run = calculator.plantList({ sheets: true });
        assert.ok(run.feed(fs.readFileSync(SAMPLE)));
        assert.ok(run.finish());
        run.take();
        assert.equal(calculator.sheet(options, { list: true }).text,
            calcSheets(['--csv', SAMPLE, ...args]));
        const refused = calculator.sheet({ margin: 'x' });
        assert.equal(refused.fault, '储备系数“x”不是数字 / the margin "x" is not a number');
        assert.equal(refused.text, undefined);
    });
});
