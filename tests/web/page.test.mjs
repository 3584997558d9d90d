// The web page in Debian's chromium, used as a person uses it: clicks, typing, Tab, Enter.
// Every test opens the page afresh, offline, and ends by checking that it requested nothing
// beyond its own file and logged nothing to the console.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
    FIELDS, LAYOUT, PAGE, PAGE_URL, ROOT, WORKED_EXAMPLE, calcLines, calcWorking, pageForEachTest,
    panelOutcome, pngPixels, typeFields,
} from './support.mjs';

const layout = LAYOUT;
const control = (name) => layout.controls.find((c) => c.name === name);

const current = pageForEachTest();  // {page, context, requests, messages} of the running test

// A click of 计算功率, then its outcome drawn: a press before the module is ready is answered
// once it is, with the panel busy until then.
async function press(page) {
    await page.click('#Command1');
    await drawn(page);
}
async function drawn(page) {
    await page.waitForFunction(() => {
        const lines = document.getElementById('Picture1-lines');
        return lines.children.length > 0 && !lines.hasAttribute('aria-busy');
    });
}

// The text lines of the panel, in order.
async function panelTexts(page) {
    return (await panelOutcome(page)).steps.map((s) => s.text).filter((t) => t !== '');
}

describe('the form', () => {
    test('is 479 x 224 with every control at its place in the window\'s table', async () => {
        const { page } = current;
        const boxes = await page.$$eval('#Form1, #Form1 .control', (elements) => {
            const origin = document.getElementById('Form1').getBoundingClientRect();
            return Object.fromEntries(elements.map((e) => {
                const r = e.getBoundingClientRect();
                return [e.id.replace(/-box$/, ''),
                    [r.left - origin.left, r.top - origin.top, r.width, r.height]];
            }));
        });
        assert.deepEqual(boxes.Form1, [0, 0, 479, 224]);
        // A child's place is measured from its parent: a frame from its outer corner, the
        // panel from inside its border.
        const origin = (name) => {
            if (name === 'Form1') {
                return [0, 0];
            }
            const inner = control(name).kind === 'picture' ? 2 : 0;
            return [boxes[name][0] + inner, boxes[name][1] + inner];
        };
        for (const c of layout.controls) {
            const [x, y] = origin(c.parent);
            assert.deepEqual(boxes[c.name], [x + c.left, y + c.top, c.width, c.height], c.name);
        }
        assert.equal(layout.controls.length, 19);
    });

    test('shows the captions, the attribution line and the 23 list items in order', async () => {
        const { page } = current;
        for (const c of layout.controls.filter((c) => c.kind === 'label' || c.kind === 'button')) {
            assert.equal(await page.textContent(`#${c.name}`), c.text, c.name);
        }
        assert.match(await page.textContent('#Label7'), /Korvel 2\.03/);
        const lists = await page.$$eval('[role=listbox]', (ls) => Object.fromEntries(
            ls.map((l) => [l.id.replace('-list', ''), Array.from(l.children, (o) => o.textContent)])));
        assert.deepEqual(lists, {
            Combo2: ['500', '650', '800', '1000', '1200', '1400', '1600', '1800'],
            Combo1: ['0.8', '1.25', '1.6', '2.0', '2.5', '3.15', '4.0', '5.0', '6.5'],
            Combo3: ['400', '500', '630', '800', '1000', '1200'],
        });
        for (const { id } of FIELDS) {
            assert.equal(await page.inputValue(`#${id}`), '', `${id} starts empty`);
        }
        assert.equal(await page.$$eval('[aria-selected=true]', (s) => s.length), 0);
        assert.ok(await page.isVisible('#Picture2'), 'the logo covers the panel');
    });

    test('text boxes take at most 6 / 4 / 6 whole characters', async () => {
        const { page } = current;
        const cases = [
            { id: 'Text1', typed: '1234567', kept: '123456' },
            { id: 'Text2', typed: '12345', kept: '1234' },
            { id: 'Text3', typed: '-1234567', kept: '-12345' },
        ];
        for (const { id, typed, kept } of cases) {
            await page.click(`#${id}`);
            await page.keyboard.type(typed);
            assert.equal(await page.inputValue(`#${id}`), kept, id);
        }
        // Characters, not UTF-16 units: four emoji fit into Text2, a fifth is refused.
        await page.fill('#Text2', '');
        await page.click('#Text2');
        await page.keyboard.insertText('😀😀😀😀😀');
        assert.equal(await page.inputValue('#Text2'), '😀😀😀😀');
        await page.keyboard.insertText('1');
        assert.equal(await page.inputValue('#Text2'), '😀😀😀😀');
        // A combo box has no limit.
        await page.click('#Combo2');
        await page.keyboard.type('1234567890');
        assert.equal(await page.inputValue('#Combo2'), '1234567890');
    });

    test('limits count characters as people see them: no half flag, no cut accent', async () => {
        const { page } = current;
        const flag = '\u{1F1E8}\u{1F1F3}';
        const accented = 'e\u0301';
        const family = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}';
        const cases = [
            { id: 'Text2', typed: [flag.repeat(5)], kept: flag.repeat(4) },
            { id: 'Text2', typed: [flag.repeat(4), flag], kept: flag.repeat(4) },
            // A lone regional indicator is one character; its partner makes it a flag, still one.
            { id: 'Text2', typed: ['123\u{1F1E8}', '\u{1F1F3}'], kept: `123${flag}` },
            { id: 'Text1', typed: [accented.repeat(7)], kept: accented.repeat(6) },
            { id: 'Text1', typed: ['12345e', '\u0301'], kept: `12345${accented}` },
            { id: 'Text3', typed: [family.repeat(6), '1'], kept: family.repeat(6) },
        ];
        for (const { id, typed, kept } of cases) {
            await page.fill(`#${id}`, '');
            await page.click(`#${id}`);
            for (const text of typed) {
                await page.keyboard.insertText(text);
            }
            assert.equal(await page.inputValue(`#${id}`), kept, `${id} after ${typed}`);
        }
    });

    test('invisible format characters are dropped on entry, all else kept', async () => {
        const { page } = current;
        const invisible = ['\u200B', '\u200C', '\u200D', '\u200E', '\u200F', '\u202A',
            '\u202B', '\u202C', '\u202D', '\u202E', '\u2060', '\u2061', '\u2062', '\u2063',
            '\u2064', '\uFEFF'];
        for (const mark of invisible) {
            await page.fill('#Text1', '');
            await page.click('#Text1');
            await page.keyboard.insertText(`${mark}5${mark}0000${mark}`);
            assert.equal(await page.inputValue('#Text1'), '50000', `U+${mark.codePointAt(0)
                .toString(16).toUpperCase()}`);
        }
        // Six digits among the marks fit the six-character box; a mark alone leaves it as it was.
        await page.fill('#Text1', '');
        await page.keyboard.insertText('1\u200B2\u200B3\u200B4\u200B5\u200B6\u200B7');
        assert.equal(await page.inputValue('#Text1'), '123456');
        await page.fill('#Text3', '');
        await page.click('#Text3');
        await page.keyboard.insertText('\uFEFF');
        assert.equal(await page.inputValue('#Text3'), '');
        // In a combo box too, and the caret stays after what was typed.
        await page.fill('#Combo2', '');
        await page.click('#Combo2');
        await page.keyboard.insertText('8\u200D00');
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.insertText('\u2060\u20600');
        assert.equal(await page.inputValue('#Combo2'), '8000');
        // What the field shows is what is read: the worked example, not a missing or zero length.
        await typeFields(page, { ...WORKED_EXAMPLE, length: '\u200B50000', width: '80\uFEFF0' });
        await press(page);
        assert.deepEqual(await panelTexts(page), calcLines(WORKED_EXAMPLE));
    });

    test('an input method\'s composition is refused whole when it would pass the limit', async () => {
        const { page, context } = current;
        const session = await context.newCDPSession(page);
        // Each case: what the box holds, where the caret is, what the input method shows while
        // composing, what it commits, and what the box holds after.
        const cases = [
            { had: '123', caret: 3, composing: ['s', 'sh', 'shu', 'shus', 'shuso', 'shusong'],
                commit: '输送', after: '123' },
            { had: '1234', caret: 0, composing: ['w', 'wu'], commit: '五', after: '1234' },
            { had: '12', caret: 2, composing: ['s', 'sh', 'shu'], commit: '输', after: '12输' },
            { had: '123', caret: 1, composing: ['w', 'wu'], commit: '五', after: '1五23' },
            { had: '', caret: 0, composing: ['s', 'shusong'], commit: '输送量大', after: '输送量大' },
            { had: '1', caret: 1, composing: ['s', 'shusong'], commit: '输送量大', after: '1' },
        ];
        for (const { had, caret, composing, commit, after } of cases) {
            await page.fill('#Text2', had);
            await page.focus('#Text2');
            await page.evaluate((at) => document.getElementById('Text2').setSelectionRange(at, at),
                caret);
            for (const text of composing) {
                await session.send('Input.imeSetComposition',
                    { text, selectionStart: text.length, selectionEnd: text.length });
            }
            await session.send('Input.insertText', { text: commit });
            const state = await page.$eval('#Text2', (box) => [box.value, box.selectionStart]);
            assert.equal(state[0], after, `${commit} into ${had} at ${caret}`);
            if (after === had) {
                assert.equal(state[1], caret, 'the caret where it was');
            }
            // The box goes on taking what fits.
        }
        await page.fill('#Text2', '12');
        await page.focus('#Text2');
        await session.send('Input.imeSetComposition', { text: 'wu', selectionStart: 2,
            selectionEnd: 2 });
        await session.send('Input.insertText', { text: '五' });
        await page.keyboard.type('67');
        assert.equal(await page.inputValue('#Text2'), '12五6');
    });

    const SHEET_FIELDS = ['sheet-project', 'sheet-number', 'sheet-name', 'sheet-margin',
        'sheet-designer', 'sheet-checker', 'sheet-approver'];
    test('Tab goes Text1, Combo2, Combo1, Text2, Text3, the buttons, the panel, Combo3', async () => {
        const { page } = current;
        const focused = () => page.evaluate(() => document.activeElement.id);
        assert.equal(await focused(), 'Text1', 'the focus starts in 水平投影长');
        // After the dialog, the calculation sheet's fields and the plant list's controls below
        // it; then round to Text1.
        const visits = [];
        for (let i = 0; i < 19; ++i) {
            await page.keyboard.press('Tab');
            visits.push(await focused());
        }
        assert.deepEqual(visits, ['Combo2', 'Combo1', 'Text2', 'Text3', 'Command1', 'Command2',
            'Picture1', 'Combo3', 'Picture2', ...SHEET_FIELDS, 'plant-file', 'plant-explain',
            'Text1']);
        await page.keyboard.press('Shift+Tab');
        assert.equal(await focused(), 'plant-explain');
        // Once the logo has gone, it takes no focus.
        await press(page);
        await page.click('#Text3');
        // Once a sheet is there, its print and save buttons and the sheet itself (a region
        // that scrolls) follow its fields.
        const after = [];
        for (let i = 0; i < 18; ++i) {
            await page.keyboard.press('Tab');
            after.push(await focused());
        }
        assert.deepEqual(after, ['Command1', 'Command2', 'Picture1', 'Combo3', ...SHEET_FIELDS,
            'sheet-print', 'sheet-save', 'sheet-view', 'plant-file', 'plant-explain', 'Text1',
            'Combo2']);
    });

    test('each field has its caption as its accessible name', async () => {
        const { page } = current;
        const names = {
            Combo2: '带 宽 ( mm )：', Combo1: '带 速 (m/s )：', Combo3: '电筒直径 ( mm )：',
            Text1: '水平投影长 (mm)：', Text2: '输 送 量 (h/t)：', Text3: '提升高度 ( mm )：',
        };
        for (const [id, name] of Object.entries(names)) {
            const role = id.startsWith('Combo') ? 'combobox' : 'textbox';
            const found = page.getByRole(role, { name, exact: true });
            assert.equal(await found.count(), 1, `${role} named ${name}`);
            assert.equal(await found.getAttribute('id'), id);
        }
    });
});

describe('combo boxes', () => {
    test('take any typed text, and drop their whole list from the button', async () => {
        const { page } = current;
        await page.click('#Combo2');
        await page.keyboard.type('9');
        await page.click('#Combo2-box .drop');
        const shown = await page.$$eval('#Combo2-list [role=option]',
            (os) => os.filter((o) => o.offsetParent !== null).map((o) => o.textContent));
        assert.equal(shown.length, 8, 'the list is never filtered by what is typed');
        await page.click('#Combo2-list >> text=1200');
        assert.equal(await page.inputValue('#Combo2'), '1200');
        assert.ok(await page.isHidden('#Combo2-list'));
        assert.equal(await page.evaluate(() => document.activeElement.id), 'Combo2');
        // A value outside the list is kept as typed.
        await page.fill('#Combo2', '900');
        assert.equal(await page.inputValue('#Combo2'), '900');
    });

    test('drop down from Alt+Down; arrows and Enter pick an item', async () => {
        const { page } = current;
        await page.click('#Combo1');
        await page.keyboard.press('Alt+ArrowDown');
        assert.ok(await page.isVisible('#Combo1-list'));
        assert.equal(await page.getAttribute('#Combo1', 'aria-expanded'), 'true');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        assert.equal(await page.inputValue('#Combo1'), '1.25');
        assert.ok(await page.isHidden('#Combo1-list'));
        assert.ok(await page.isVisible('#Picture2'), 'Enter in the list starts no calculation');
        // The list of Combo3, inside Frame1, lies in front of the fields below it.
        await page.click('#Combo3-box .drop');
        await page.click('#Combo3-list >> text=1200');
        assert.equal(await page.inputValue('#Combo3'), '1200');
    });
});

describe('the calculation', () => {
    const row = (changes) => ({ ...WORKED_EXAMPLE, ...changes });
    const cases = [
        { name: 'worked example', values: row({}), size: '10pt', face: '--face-song' },
        { name: 'missing parameters', values: {}, size: '20pt', face: '--face-kai', indent: 1 },
        { name: 'capacity limit', values: row({ width: '500', speed: '0.8', capacity: '70' }),
            size: '15pt', face: '--face-song' },
        { name: 'capacity limit at 14 points',
            values: row({ width: '1200', speed: '2.5', capacity: '2000' }), size: '14pt',
            face: '--face-song' },
        { name: 'speed limit', values: row({ width: '1000', speed: '5.5', capacity: '10' }),
            size: '13pt', face: '--face-song' },
        { name: 'belt-width advice', values: row({ width: '1600', speed: '1.6' }),
            size: '15pt', face: '--face-song', indent: 2 },
        { name: 'combination not supported', values: row({ width: '1600', speed: '6' }),
            size: '15pt', face: '--face-kai' },
        { name: 'width below the tables', values: row({ width: '200' }), size: '15pt',
            face: '--face-song' },
        { name: 'zero speed', values: row({ speed: '0', capacity: '10' }), size: '15pt',
            face: '--face-song' },
        { name: 'out-of-range number', values: row({ capacity: '1e39' }), size: '15pt',
            face: '--face-song' },
        { name: 'blanks are no empty field', values: row({ lift: '   ' }), size: '10pt',
            face: '--face-song' },
        { name: 'full-width digits read as 0', values: row({ width: '８００' }), size: '15pt',
            face: '--face-song' },
        { name: 'an emoji pasted into the speed', values: row({ speed: '😀1.6' }),
            size: '15pt', face: '--face-song' },
        { name: 'a field emptied again', values: row({ diameter: '' }), size: '20pt',
            face: '--face-kai', indent: 1 },
    ];
    for (const { name, values, size, face, indent = 0 } of cases) {
        test(`${name}: the panel shows what korvel-calc prints`, async () => {
            const { page } = current;
            await typeFields(page, values);
            await press(page);
            const outcome = await panelOutcome(page);
            assert.deepEqual(await panelTexts(page), calcLines(values));
            // Points at 96 CSS pixels to the inch.
            assert.ok(Math.abs(parseFloat(outcome.fontSize) - parseFloat(size) * 96 / 72) < 0.01,
                `${outcome.fontSize} is ${size}`);
            assert.equal(outcome.fontFamily, `var(${face})`);
            assert.ok(await page.isHidden('#Picture2'), 'the logo is gone');
            const textLine = outcome.steps.find((s) => s.text !== '');
            const expectedIndent = indent > 1 ? `${await page.$eval('#Picture1-lines',
                (l) => { const probe = document.createElement('span');
                    probe.style.width = '1ch'; probe.style.display = 'inline-block';
                    l.append(probe); const w = probe.getBoundingClientRect().width;
                    probe.remove(); return w; }) * (indent - 1)}px` : '0px';
            assert.equal(textLine.paddingLeft, expectedIndent, 'the indent is column n');
            // Under the dialog, the working of the same texts as korvel-calc --explain gives it.
            assert.equal(await page.textContent('#working-text'), calcWorking(values));
        });
    }

    test('the live region holds the outcome, one line per step', async () => {
        const { page } = current;
        await typeFields(page, WORKED_EXAMPLE);
        await press(page);
        const region = page.locator('#Form1').getByRole('status');
        assert.equal(await region.getAttribute('aria-live'), 'polite');
        const lines = await region.evaluate((r) => Array.from(r.children, (c) => c.textContent));
        assert.equal(lines.length, 8, 'three result lines and five empty lines');
        assert.deepEqual(lines.filter((l) => l !== ''), calcLines(WORKED_EXAMPLE));
    });

    test('a second click replaces the first outcome', async () => {
        const { page } = current;
        assert.ok(await page.isHidden('#working'), 'no working before the first click');
        await typeFields(page, WORKED_EXAMPLE);
        await press(page);
        const first = await panelOutcome(page);
        assert.ok(await page.isVisible('#working'));
        const today = new Date();
        const date = [today.getFullYear(), today.getMonth() + 1, today.getDate()]
            .map((n) => String(n).padStart(2, '0')).join('-');
        assert.match(await page.textContent('#working-date'), new RegExp(`date: ${date} \\d\\d:\\d\\d$`));
        await typeFields(page, { width: '500', speed: '0.8', capacity: '70', length: '1',
            lift: '1', diameter: '400' });
        await press(page);
        const second = await panelOutcome(page);
        assert.deepEqual(await panelTexts(page), ['此规格输送量不大于69T']);
        assert.equal(second.steps[0].top, 0, 'the new outcome starts at the top again');
        assert.ok(second.steps[1].height > first.steps[1].height, '15-point lines are taller');
        await press(page);
        assert.deepEqual(await panelTexts(page), ['此规格输送量不大于69T'], 'shown once, not twice');
        assert.match(await page.textContent('#working-text'), /^限制规则 limit rule {2}rule \d+/m,
            'the working is the second outcome\'s');
        // A changed field leaves the panel as it is until the next click.
        await page.fill('#Text2', '1');
        assert.deepEqual(await panelTexts(page), ['此规格输送量不大于69T']);
    });

    test('Enter in a field and Esc do nothing; Enter or Space on a button presses it', async () => {
        const { page } = current;
        await typeFields(page, WORKED_EXAMPLE);
        await page.keyboard.press('Enter');
        await page.keyboard.press('Escape');
        assert.ok(await page.isVisible('#Picture2'), 'no calculation');
        assert.deepEqual(await panelTexts(page), []);
        await page.focus('#Command1');
        await page.keyboard.press('Enter');
        await drawn(page);
        assert.deepEqual(await panelTexts(page), calcLines(WORKED_EXAMPLE));
        await page.fill('#Text2', '');
        await page.focus('#Command1');
        await page.keyboard.press('Space');
        assert.deepEqual(await panelTexts(page), ['参数不全，请重输']);
        await page.keyboard.press('Escape');
        assert.ok(await page.isVisible('#Form1'), 'Esc closes nothing');
    });
});

describe('the panel\'s drawing', () => {
    // Pixels of the panel's inner area.
    async function panelPixels(page) {
        const png = await page.locator('#Picture1-lines').screenshot();
        return pngPixels(page.context().browser(), png);
    }

    const cases = [
        { name: 'worked example', values: WORKED_EXAMPLE, textSteps: [3, 5, 7] },
        { name: 'missing parameters', values: {}, textSteps: [2] },
        { name: 'capacity limit', values: { ...WORKED_EXAMPLE, width: '500', speed: '0.8',
            capacity: '70' }, textSteps: [4] },
    ];
    for (const { name, values, textSteps } of cases) {
        test(`${name}: red ink only in the text lines' bands, green everywhere else`, async () => {
            const { page } = current;
            await typeFields(page, values);
            await press(page);
            const { steps } = await panelOutcome(page);
            const { width, height, data } = await panelPixels(page);
            // Ground is pure green; ink is red blended into it, never blue.
            const inkRows = new Array(height).fill(0);
            let notRed = 0;
            for (let y = 0; y < height; ++y) {
                for (let x = 0; x < width; ++x) {
                    const i = (y * width + x) * 4;
                    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
                    if (r !== 0 || g !== 255 || b !== 0) {
                        inkRows[y] += 1;
                        notRed += b > 40 || r + g < 200 ? 1 : 0;
                    }
                }
            }
            assert.equal(notRed, 0, 'every ink pixel is red on green');
            assert.equal(width, control('Picture1').width - 4, 'the inner area, whole pixels');
            const bands = textSteps.map((i) => [steps[i].top, steps[i].top + steps[i].height]);
            inkRows.forEach((count, y) => {
                const inBand = bands.some(([top, bottom]) => y >= top && y < bottom);
                assert.ok(inBand || count === 0, `no ink outside the text lines (row ${y})`);
            });
            for (const [top, bottom] of bands) {
                const ink = inkRows.slice(top, bottom).reduce((a, b) => a + b, 0);
                assert.ok(ink > 20, `the line at ${top}..${bottom} has ink`);
            }
            // Every step is one line of the outcome's font, the first at the top.
            assert.equal(steps[0].top, 0);
            steps.forEach((step, i) => assert.equal(step.top, i * steps[0].height));
        });
    }

    test('the faces fall back to the Song and Kai stand-ins, one face per outcome', async () => {
        const { page, context } = current;
        const session = await context.newCDPSession(page);
        await session.send('DOM.enable');
        await session.send('CSS.enable');
        async function facesOfTextLine() {
            const { root } = await session.send('DOM.getDocument', { depth: -1 });
            const { nodeIds } = await session.send('DOM.querySelectorAll',
                { nodeId: root.nodeId, selector: '#Picture1-lines .line' });
            const names = new Set();
            for (const nodeId of nodeIds) {
                const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
                fonts.forEach((font) => names.add(font.familyName));
            }
            return [...names];
        }
        await typeFields(page, WORKED_EXAMPLE);
        await press(page);
        const song = await facesOfTextLine();
        assert.equal(song.length, 1, `one face: ${song}`);
        assert.ok(['SimSun', 'AR PL SungtiL GB', 'AR PL UMing CN'].includes(song[0]), song[0]);
        await typeFields(page, {});
        await press(page);
        const kai = await facesOfTextLine();
        assert.equal(kai.length, 1, `one face: ${kai}`);
        assert.ok(['STXingkai', 'AR PL KaitiM GB', 'AR PL UKai CN'].includes(kai[0]), kai[0]);
    });
});

describe('the page', () => {
    test('is one file of at most 400 KB that forbids any network request', async () => {
        const { page } = current;
        assert.ok(fs.statSync(PAGE).size <= 400 * 1024, `${fs.statSync(PAGE).size} bytes`);
        const csp = await page.getAttribute('meta[http-equiv=Content-Security-Policy]', 'content');
        assert.match(csp, /default-src 'none'/);
        assert.doesNotMatch(csp, /connect-src|https?:/);
        // A request the page tried anyway would be refused by the policy and logged.
        const refused = await page.evaluate(() => new Promise((resolve) => {
            document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective),
                { once: true });
            const image = new Image();
            image.src = 'http://127.0.0.1:9/probe.png';
        }));
        assert.match(refused, /img-src/);
        // The probe above is this test's own, refused and logged on purpose.
        current.requests.length = 0;
        current.messages.length = 0;
    });

    test('writes the README\'s picture after the worked example', async () => {
        const { page } = current;
        await typeFields(page, WORKED_EXAMPLE);
        await press(page);
        await page.focus('#Command1');
        await page.locator('#Form1').screenshot({ path: path.join(ROOT, 'docs/korvel-web.png') });
        assert.ok(fs.statSync(path.join(ROOT, 'docs/korvel-web.png')).size > 1000);
    });
});

describe('退 出', () => {
    test('a tab the browser keeps open gives way to a one-line notice', async () => {
        const { page } = current;
        await page.click('#Command2');
        await page.waitForSelector('#ended');
        assert.equal(await page.textContent('body'), 'Korvel 已退出，可以关闭此页。');
        assert.equal(await page.$('#Form1'), null);
    });

    test('a tab that a script opened is closed', async () => {
        const { page } = current;
        const [popup] = await Promise.all([
            page.context().waitForEvent('page'),
            page.evaluate((url) => { window.open(url); }, PAGE_URL),
        ]);
        await popup.waitForLoadState();
        // The click may find its page closed before it returns: that is the test passing.
        await Promise.all([popup.waitForEvent('close'), popup.click('#Command2').catch((error) => {
            if (!popup.isClosed()) {
                throw error;
            }
        })]);
        assert.ok(popup.isClosed());
    });
});
