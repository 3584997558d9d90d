// The dialog's table of cases (tests/cases/dialog.json), shared with the Qt window's test and
// korvel.exe's under wine: what a user does, the six texts and the panel after, in the page
// in Debian's chromium. Keys are typed one by one, a paste is one insertion, an input method
// composes through the DevTools protocol as a real one does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { FIELDS, LAYOUT, ROOT, pagesForFile, panelOutcome } from './support.mjs';

const { cases } = JSON.parse(fs.readFileSync(path.join(ROOT, 'tests', 'cases', 'dialog.json'),
    'utf8'));
const controlOf = Object.fromEntries(FIELDS.map(({ id, option }) => [option, id]));
const role = (name) => LAYOUT.controls.find((c) => c.role === name).name;

// A step's text: a string, or pieces [text, times] one after the other.
const textOf = (text) => (typeof text === 'string' ? text
    : text.map(([piece, times]) => piece.repeat(times)).join(''));

const freshPage = pagesForFile();

async function run(page, context, step) {
    if (step.do === 'calculate') {
        await page.click(`#${role('calculate')}`);
        await page.waitForFunction((id) => {
            const lines = document.getElementById(`${id}-lines`);
            return lines.children.length > 0 && !lines.hasAttribute('aria-busy');
        }, role('panel'));
        return;
    }
    const selector = `#${controlOf[step.field]}`;
    await page.focus(selector);
    await page.$eval(selector, (box) => box.setSelectionRange(box.value.length, box.value.length));
    if (step.do === 'type') {
        await page.keyboard.type(textOf(step.text));
    } else if (step.do === 'paste') {
        await page.keyboard.insertText(textOf(step.text));
    } else if (step.do === 'compose') {
        const session = await context.newCDPSession(page);
        await session.send('Input.imeSetComposition', { text: 'wu', selectionStart: 2,
            selectionEnd: 2 });
        await session.send('Input.insertText', { text: textOf(step.text) });
        await session.detach();
    } else if (step.do === 'key') {
        await page.keyboard.press(step.key);
    } else {
        assert.fail(`unknown step ${step.do}`);
    }
}

describe('the table of cases', () => {
    for (const row of cases) {
        const cannot = row.not?.page;
        test(row.name, { skip: cannot ?? false }, async () => {
            const { page, context, requests, messages } = await freshPage();
            for (const step of row.steps) {
                await run(page, context, step);
            }
            for (const [option, id] of Object.entries(controlOf)) {
                assert.equal(await page.inputValue(`#${id}`), row.fields[option], option);
            }
            const lines = (await panelOutcome(page)).steps.map((s) => s.text)
                .filter((t) => t !== '');
            if (row.panel === null) {
                // No calculation: nothing drawn, the logo still over the panel, the page open.
                assert.deepEqual(lines, []);
                assert.equal(await page.$eval(`#${role('logo')}`, (logo) => logo.hidden), false);
            } else {
                assert.deepEqual(lines, row.panel);
            }
            assert.deepEqual(requests, [], 'requests beyond the page itself');
            assert.deepEqual(messages, [], 'console messages');
        });
    }
});
