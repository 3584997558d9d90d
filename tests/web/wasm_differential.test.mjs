// The WebAssembly module under node against korvel-calc --csv on the differential test's
// generated rows: the page's click (the module's outcome, written out as korvel-calc writes a
// plant list, but for the notes column, which the plant-list core adds) and the page's plant
// list (the same core in the module) must give korvel-calc's bytes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { FIELDS, ROOT, WASM, calcCsv, loadCalculator } from './support.mjs';

const ROWS = Number(process.env.KORVEL_DIFFERENTIAL_ROWS ?? 200000);

// A field as korvel-calc writes it: quoted only when it holds a comma, a quote, CR or LF.
function csvField(text) {
    return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// The appended columns of one row, from the panel's outcome alone: the message is the
// outcome's text line, and the numbers are read from the three result lines.
function outputColumns(outcome) {
    const lines = outcome.steps.filter((step) => step.kind === 'text').map((step) => step.text);
    if (outcome.kind !== 'result') {
        assert.equal(lines.length, 1, `a ${outcome.kind} outcome has one text line`);
        return [outcome.kind, outcome.rule === 0 ? '' : String(outcome.rule), lines[0], '', '', ''];
    }
    assert.equal(lines.length, 3, 'a result has three lines');
    const numbers = lines.map((line) => {
        const match = /= +(\S+) \(/.exec(line);
        assert.ok(match, `a result line names its number: ${line}`);
        return match[1];
    });
    return ['result', '', '', ...numbers];
}

// korvel-calc's output without its last column (the notes): each CR LF record cut at its
// last comma outside quotes.
function withoutNotes(text) {
    let out = '';
    let quoted = false;
    let lastComma = -1;
    let start = 0;
    for (let i = 0; i < text.length; ++i) {
        const c = text[i];
        if (c === '"') {
            quoted = !quoted;
        } else if (!quoted && c === ',') {
            lastComma = i;
        } else if (!quoted && c === '\r' && text[i + 1] === '\n') {
            out += `${text.slice(start, lastComma)}\r\n`;
            start = i + 2;
            ++i;
        }
    }
    return out;
}

let folder;
before(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-wasm-'));
    execFileSync('python3', [path.join(ROOT, 'tests/web/generate_rows.py'), folder, String(ROWS)]);
});
after(() => fs.rmSync(folder, { recursive: true, force: true }));

test('the module\'s plant list under node writes what korvel-calc --csv writes', async () => {
    const expected = calcCsv(path.join(folder, 'rows.csv'));
    const calculator = await loadCalculator();
    const list = fs.readFileSync(path.join(folder, 'rows.csv'));
    const run = calculator.plantList();
    const out = [];
    // Slices that cut rows and characters anywhere.
    for (let at = 0; at < list.length; at += 65521) {
        assert.ok(run.feed(list.subarray(at, at + 65521)));
        out.push(run.take());
    }
    assert.ok(run.finish(), run.fault());
    out.push(run.take());
    const actual = Buffer.concat(out);
    assert.ok(actual.equals(expected), 'the same bytes');
    assert.equal(run.summary().rows, ROWS);
});

test('the module\'s outcome under node writes what korvel-calc --csv writes', async () => {
    const expected = Buffer.from(withoutNotes(
        calcCsv(path.join(folder, 'rows.csv')).toString('utf8')), 'utf8');
    const { fields, rows } = JSON.parse(fs.readFileSync(path.join(folder, 'rows.json')));
    const calculator = await loadCalculator();
    const header = [...fields, 'outcome', 'rule', 'message', 'power_kw', 'torque_nm',
        'force_n'];
    const out = [header.join(',')];
    const kinds = new Map();
    for (const texts of rows) {
        const outcome = calculator.calculate(
            Object.fromEntries(fields.map((name, i) => [name, texts[i]])));
        kinds.set(outcome.kind, (kinds.get(outcome.kind) ?? 0) + 1);
        out.push([...texts, ...outputColumns(outcome)].map(csvField).join(','));
    }
    // korvel-calc keeps the input's line ending, CR LF here.
    const actual = Buffer.from(out.join('\r\n') + '\r\n', 'utf8');
    if (!actual.equals(expected)) {
        const want = expected.toString('utf8').split('\r\n');
        const got = actual.toString('utf8').split('\r\n');
        const line = got.findIndex((text, i) => text !== want[i]);
        assert.fail(`first difference on line ${line + 1}:\n  korvel-calc: ` +
            `${JSON.stringify(want[line])}\n  module:      ${JSON.stringify(got[line])}`);
    }
    // The rows reach every kind of outcome, so the comparison covers each.
    for (const kind of ['result', 'missing', 'limit', 'error']) {
        assert.ok(kinds.get(kind) > 0, `no ${kind} outcome among the rows`);
    }
});

test('the module imports nothing and exports the calculation', () => {
    const module = new WebAssembly.Module(fs.readFileSync(WASM));
    assert.deepEqual(WebAssembly.Module.imports(module), []);
    const names = WebAssembly.Module.exports(module).map((entry) => entry.name);
    for (const name of ['memory', 'korvel_field', 'korvel_calculate', 'korvel_step_text',
        'korvel_working', 'korvel_plant_feed']) {
        assert.ok(names.includes(name), `exports ${name}`);
    }
});

test('the module names its six fields as calc/fields.h does, in the window\'s order', async () => {
    const calculator = await loadCalculator();
    assert.deepEqual([...calculator.fields], FIELDS.map((field) => field.option));
    assert.deepEqual(FIELDS.map((field) => field.id),
        ['Combo2', 'Combo1', 'Combo3', 'Text1', 'Text2', 'Text3']);
});

test('the module refuses a field that does not exist', async () => {
    const calculator = await loadCalculator();
    assert.equal(calculator.exports.korvel_field(6, 1), 0);
    assert.equal(calculator.exports.korvel_field(-1, 1), 0);
    assert.equal(calculator.exports.korvel_step_kind(99), -1);
});
