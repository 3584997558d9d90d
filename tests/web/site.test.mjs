// The page where its users meet it: on a phone, in a browser without WebAssembly or without
// JavaScript, on paper, through a screen reader, in high contrast. Every page is offline and
// must request nothing beyond its own file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
    FIELDS, LAYOUT, WORKED_EXAMPLE, calcLines, calcWorking, launchBrowser, openPage, pngPixels,
    typeFields,
} from './support.mjs';

let browser;
before(async () => {
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
});

// Opens the page, runs `body` on it, and checks that nothing was requested or logged.
async function withPage(options, body, on = browser) {
    const opened = await openPage(on, options);
    try {
        await body(opened.page, opened.context);
    } finally {
        await opened.context.close();
    }
    assert.deepEqual(opened.requests, [], 'requests beyond the page itself');
    assert.deepEqual(opened.messages, [], 'console messages');
}

async function pressAndWait(page) {
    await page.click('#Command1');
    await page.waitForFunction(() => {
        const lines = document.getElementById('Picture1-lines');
        return lines.children.length > 0 && !lines.hasAttribute('aria-busy');
    });
}

const panelTexts = (page) => page.$$eval('#Picture1-lines > *',
    (lines) => lines.map((line) => line.textContent).filter((text) => text !== ''));

describe('on a phone', () => {
    const PHONE = { width: 360, height: 740, hasTouch: true, isMobile: true };

    test('one column in the window\'s rows, 44 px targets, 16 px text, a number keypad', async () => {
        await withPage(PHONE, async (page) => {
            const measured = await page.evaluate((fields) => {
                const box = (element) => {
                    const r = element.getBoundingClientRect();
                    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                        width: r.width, height: r.height,
                        font: parseFloat(getComputedStyle(element).fontSize) };
                };
                const byId = (id) => document.getElementById(id);
                return {
                    rows: fields.map(({ control, captionedBy }) => ({
                        caption: box(byId(captionedBy)),
                        field: box(byId(control).closest('.combo') ?? byId(control)),
                        input: box(byId(control)),
                        inputmode: byId(control).getAttribute('inputmode'),
                        drop: byId(control).closest('.combo')
                            ? box(byId(control).closest('.combo').querySelector('.drop')) : null,
                    })),
                    buttons: ['Command1', 'Command2'].map((id) => box(byId(id))),
                    panel: box(byId('Picture1')),
                    form: box(byId('Form1')),
                    padding: parseFloat(getComputedStyle(byId('Form1')).paddingLeft),
                    scrollWidth: document.documentElement.scrollWidth,
                };
            }, LAYOUT.fields);
            const { rows, buttons, panel, form, padding } = measured;
            rows.forEach(({ caption, field, input, inputmode, drop }, i) => {
                const name = LAYOUT.fields[i].name;
                assert.ok(field.height >= 44 && input.font >= 16, `${name}: ${field.height} px, ` +
                    `${input.font} px text`);
                assert.ok(caption.font >= 16, `${name}'s caption ${caption.font} px`);
                assert.equal(inputmode, 'decimal', `${name} opens a decimal keypad`);
                assert.ok(caption.right <= field.left, `${name}'s caption beside its field`);
                assert.ok(caption.top < field.bottom && caption.bottom > field.top);
                if (i > 0) {
                    assert.ok(field.top >= rows[i - 1].field.bottom, `${name} below the row before`);
                }
                if (drop) {
                    assert.ok(drop.width >= 44 && drop.height >= 44, `${name}'s list button`);
                }
            });
            assert.equal(rows.filter((row) => row.drop).length, 3, 'a list button per combo box');
            const [calculate, exit] = buttons;
            const column = form.width - 2 * padding;
            assert.ok(Math.abs(calculate.width - column) < 1, '计算功率 the full width');
            assert.ok(calculate.height >= 44 && exit.height >= 44 && calculate.font >= 16);
            assert.ok(calculate.top >= rows[5].field.bottom && exit.top >= calculate.bottom);
            // 退 出 away from 计算功率: a gap between them, and narrower, at the right.
            assert.ok(exit.top - calculate.bottom >= 20, `${exit.top - calculate.bottom} px apart`);
            assert.ok(exit.width < calculate.width / 2 && exit.right > calculate.right - 1);
            // The panel below, as on the desktop (its proportions kept), scaled to the width.
            const desktop = LAYOUT.controls.find((c) => c.name === 'Picture1');
            assert.ok(panel.top >= exit.bottom);
            assert.ok(Math.abs(panel.width - column) < 1, `the panel ${panel.width} px wide`);
            assert.ok(Math.abs(panel.height / panel.width - desktop.height / desktop.width) < 0.01);
            assert.equal(measured.scrollWidth, 360, 'nothing to scroll sideways');
        });
    });

    test('the worked example tapped and typed in, lists picked by their buttons', async () => {
        await withPage(PHONE, async (page) => {
            // Tab follows what is seen: the diameter in its row, not after the buttons.
            const visits = [];
            for (let i = 0; i < 17; ++i) {
                await page.keyboard.press('Tab');
                visits.push(await page.evaluate(() => document.activeElement.id));
            }
            assert.deepEqual(visits, ['Text2', 'Text3', 'Command1', 'Command2', 'Picture1',
                'Picture2', 'sheet-project', 'sheet-number', 'sheet-name', 'sheet-margin',
                'sheet-designer', 'sheet-checker', 'sheet-approver', 'plant-file',
                'plant-explain', 'Combo2', 'Combo1']);
            const picks = { width: '800', speed: '1.6', diameter: '500' };
            for (const { id, option } of FIELDS) {
                if (picks[option]) {
                    await page.tap(`#${id}-box .drop`);
                    await page.tap(`#${id}-list >> text="${picks[option]}"`);
                } else {
                    await page.tap(`#${id}`);
                    await page.keyboard.type(WORKED_EXAMPLE[option]);
                }
                assert.equal(await page.inputValue(`#${id}`), WORKED_EXAMPLE[option], option);
            }
            await page.tap('#Command1');
            await page.waitForFunction(() => document.querySelectorAll('#Picture1-lines .line')
                .length > 0);
            assert.deepEqual(await panelTexts(page), calcLines(WORKED_EXAMPLE));
            assert.equal(await page.textContent('#working-text'), calcWorking(WORKED_EXAMPLE));
        });
    });

    test('退 出 by a slip of the thumb: 返回 brings back the fields and the working', async () => {
        await withPage(PHONE, async (page) => {
            for (const { id, option } of FIELDS) {
                await page.fill(`#${id}`, WORKED_EXAMPLE[option]);
            }
            await page.tap('#Command1');
            await page.waitForFunction(() => document.querySelectorAll('#Picture1-lines .line')
                .length > 0);
            await page.tap('#Command2');
            await page.waitForSelector('#ended');
            assert.equal(await page.textContent('#ended'), 'Korvel 已退出，可以关闭此页。');
            assert.ok(await page.isHidden('#Form1'));
            await page.tap('#return');
            await page.waitForSelector('#Form1');
            for (const { id, option } of FIELDS) {
                assert.equal(await page.inputValue(`#${id}`), WORKED_EXAMPLE[option], option);
            }
            assert.deepEqual(await panelTexts(page), calcLines(WORKED_EXAMPLE));
            assert.equal(await page.textContent('#working-text'), calcWorking(WORKED_EXAMPLE));
            // And 计算功率 works as before.
            await page.tap('#Command1');
            await page.waitForFunction(() => document.querySelectorAll('#Picture1-lines .line')
                .length > 0);
            assert.deepEqual(await panelTexts(page), calcLines(WORKED_EXAMPLE));
        });
    });

    test('a window 479 px wide keeps the desktop\'s dialog; 478 px is a phone\'s', async () => {
        await withPage({ width: 479, height: 400 }, async (page) => {
            const form = () => page.$eval('#Form1', (f) => [f.offsetWidth, f.offsetHeight,
                getComputedStyle(f).display]);
            assert.deepEqual(await form(), [479, 224, 'block']);
            await page.setViewportSize({ width: 478, height: 400 });
            await page.waitForFunction(() =>
                getComputedStyle(document.getElementById('Form1')).display === 'grid');
            await page.setViewportSize({ width: 640, height: 400 });
            await page.waitForFunction(() =>
                getComputedStyle(document.getElementById('Form1')).display === 'block');
            assert.deepEqual(await form(), [479, 224, 'block']);
            // Back on the desktop, Tab keeps the window's order.
            await page.focus('#Text3');
            await page.keyboard.press('Tab');
            assert.equal(await page.evaluate(() => document.activeElement.id), 'Command1');
        });
    });
});

describe('without WebAssembly or JavaScript', () => {
    // Chromium without its JIT compilers has no WebAssembly, as a locked-down browser.
    let jitless;
    before(async () => {
        jitless = await launchBrowser(['--js-flags=--jitless']);
    });
    after(async () => {
        await jitless?.close();
    });

    test('without WebAssembly the panel and its live region say the page needs it', async () => {
        await withPage({}, async (page) => {
            assert.equal(await page.evaluate(() => typeof WebAssembly), 'undefined');
            const notice = ['本页需要 WebAssembly 才能计算。',
                'This page needs WebAssembly to calculate.'];
            await page.waitForFunction(() =>
                document.querySelectorAll('#Picture1-lines .notice').length === 2);
            assert.deepEqual(await panelTexts(page), notice);
            assert.equal(await page.getAttribute('#Picture1-lines', 'aria-live'), 'polite');
            assert.ok(await page.isVisible('#Picture1-lines .notice'));
            // A press says it again; the panel never stays blank or busy.
            await typeFields(page, WORKED_EXAMPLE);
            await page.click('#Command1');
            assert.deepEqual(await panelTexts(page), notice);
            assert.equal(await page.getAttribute('#Picture1-lines', 'aria-busy'), null);
        }, jitless);
    });

    test('without JavaScript a notice above the dialog says what to do', async () => {
        await withPage({ javaScriptEnabled: false }, async (page) => {
            const notice = page.locator('#noscript');
            assert.ok(await notice.isVisible());
            assert.match(await notice.textContent(), /需要 JavaScript.*允许/s);
            assert.match(await notice.textContent(), /needs JavaScript.*allow JavaScript/s);
            const [above, dialog] = await Promise.all([notice.boundingBox(),
                page.locator('#Form1').boundingBox()]);
            assert.ok(above.y + above.height <= dialog.y, 'the notice first, the dialog below');
            assert.ok(await page.isVisible('#Form1'));
        });
    });
});

describe('on paper', () => {
    // The page printed to A4 by chromium as the user's print would (background graphics off):
    // the pages, the text and a picture of the first page at 96 dpi.
    async function printed(page) {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-print-'));
        try {
            const pdf = path.join(folder, 'page.pdf');
            await page.pdf({ path: pdf, preferCSSPageSize: true });
            const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
            const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
            execFileSync('pdftoppm', ['-r', '96', '-f', '1', '-l', '1', '-png', pdf,
                path.join(folder, 'page')]);
            const png = fs.readdirSync(folder).find((name) => name.endsWith('.png'));
            return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)[1]), text,
                png: fs.readFileSync(path.join(folder, png)) };
        } finally {
            fs.rmSync(folder, { recursive: true, force: true });
        }
    }

    // The bounding box of pure green, and of anything not white, in a PNG.
    async function inkOf(png) {
        const { width, height, data } = await pngPixels(browser, png);
        const green = { left: Infinity, top: Infinity, right: -1, bottom: -1, count: 0 };
        const ink = { left: Infinity, top: Infinity, right: -1, bottom: -1 };
        const grow = (box, x, y) => {
            box.left = Math.min(box.left, x);
            box.top = Math.min(box.top, y);
            box.right = Math.max(box.right, x + 1);
            box.bottom = Math.max(box.bottom, y + 1);
        };
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
                const i = (y * width + x) * 4;
                const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
                if (r < 40 && g > 215 && b < 40) {
                    grow(green, x, y);
                    green.count += 1;
                }
                if (r < 250 || g < 250 || b < 250) {
                    grow(ink, x, y);
                }
            }
        }
        return { width, height, green, ink };
    }

    for (const width of [1366, 1920]) {
        test(`from a ${width}-px window: after a click the print is the calculation sheet, ` +
            'on one A4 page', async () => {
            await withPage({ width, height: 768 }, async (page) => {
                await typeFields(page, WORKED_EXAMPLE);
                await pressAndWait(page);
                const { pages, text, png } = await printed(page);
                assert.equal(pages, 1);
                const flat = text.replace(/\s+/g, ' ');
                // The outcome korvel-calc gives, on the sheet; the dialog and the working stay
                // on the screen.
                const [power, torque, force] = calcLines(WORKED_EXAMPLE)
                    .map((line) => /=\s+(\S+)/.exec(line)[1]);
                for (const part of ['带式输送机电动滚筒计算书', `${power} kW`, `${torque} N·m`,
                    `${force} N`, '设计', '校核', '审核']) {
                    assert.ok(flat.includes(part), `printed: ${part}`);
                }
                assert.ok(!flat.includes('计算过程'), 'the working is not printed');
                assert.ok(!flat.includes(calcWorking(WORKED_EXAMPLE).split('\n')[1].slice(0, 20)),
                    'the working is not printed');
                const { width: pageWidth, height: pageHeight, green, ink } = await inkOf(png);
                assert.equal(green.count, 0, 'the panel is not printed');
                // A4 at 96 dpi, the sheet's margins: 20 mm at the binding edge, 10 mm at the
                // right, 8 mm at the top and the bottom.
                const mm = (n) => Math.round(n / 25.4 * 96);
                assert.ok(ink.left >= mm(20) - 1 && ink.top >= mm(8) - 1 &&
                    ink.right <= pageWidth - mm(10) + 1 && ink.bottom <= pageHeight - mm(8) + 1,
                    `nothing beyond the page's printable area: ${JSON.stringify(ink)}`);
            });
        });
    }
});

describe('for assistive technology and in high contrast', () => {
    test('the dialog reads row by row, each caption once as its field\'s name', async () => {
        await withPage({}, async (page) => {
            const tree = await page.locator('#Form1').ariaSnapshot();
            const entries = tree.split('\n').map((line) => line.trim().replace(/^- /, ''))
                .filter((line) => line !== '');
            const named = (role, text) => `${role} "${text.replace(/\s+/g, ' ').trim()}"`;
            const expected = [
                ...LAYOUT.fields.map((field) => {
                    const control = LAYOUT.controls.find((c) => c.name === field.control);
                    const caption = LAYOUT.controls.find((c) => c.name === field.captionedBy);
                    return named(control.kind === 'combo' ? 'combobox' : 'textbox', caption.text);
                }),
                'button "计算功率"', 'button "退 出"', 'group "计算结果":', 'status',
                'img "Korvel"'];
            const found = expected.map((entry) => entries.findIndex((e) => e.startsWith(entry)));
            assert.ok(found.every((index) => index >= 0), `${expected}\nin\n${tree}`);
            assert.deepEqual([...found].sort((a, b) => a - b), found, `in this order:\n${tree}`);
            for (const field of LAYOUT.fields) {
                assert.ok(!entries.some((e) => e.startsWith('text:') && e.includes(field.caption
                    .slice(-1))), `${field.caption}'s caption read once, as the name:\n${tree}`);
            }
        });
    });

    test('more contrast draws the panel\'s text black; the default stays red', async () => {
        await withPage({}, async (page, context) => {
            const colour = () => page.$eval('#Picture1-lines', (l) => getComputedStyle(l).color);
            assert.equal(await colour(), 'rgb(255, 0, 0)');
            const session = await context.newCDPSession(page);
            await session.send('Emulation.setEmulatedMedia',
                { features: [{ name: 'prefers-contrast', value: 'more' }] });
            assert.equal(await colour(), 'rgb(0, 0, 0)');
        });
    });

    test('forced colours keep the drop-down arrows arrows; the logo shows its focus', async () => {
        await withPage({}, async (page) => {
            // The arrow's ink, row by row from its top: a triangle narrows downwards.
            const arrowRows = async () => {
                const png = await page.locator('#Combo2-box .drop').screenshot();
                const image = await pngPixels(browser, png);
                const at = (x, y) => image.data.subarray((y * image.width + x) * 4,
                    (y * image.width + x) * 4 + 3);
                const ground = at(Math.floor(image.width / 2), 2);
                const rows = [];
                // Inside the button's border.
                for (let y = 2; y < image.height - 2; ++y) {
                    let count = 0;
                    for (let x = 3; x < image.width - 2; ++x) {
                        const p = at(x, y);
                        count += Math.abs(p[0] - ground[0]) + Math.abs(p[1] - ground[1]) +
                            Math.abs(p[2] - ground[2]) > 150 ? 1 : 0;
                    }
                    rows.push(count);
                }
                return rows.filter((count) => count > 0);
            };
            const isArrow = (rows) => rows.length >= 3 && rows[0] > rows[rows.length - 1] &&
                rows.every((count, i) => i === 0 || count <= rows[i - 1]);
            assert.ok(isArrow(await arrowRows()), 'an arrow in the default colours');
            await page.emulateMedia({ forcedColors: 'active' });
            const forced = await arrowRows();
            assert.ok(isArrow(forced), `an arrow under forced colours: ${forced}`);
            await page.emulateMedia({ forcedColors: 'none' });

            // The logo takes the focus by keyboard; its ring shows on all four sides of what
            // the panel shows of it.
            const panelPixels = async () => {
                const png = await page.locator('#Picture1').screenshot();
                return pngPixels(browser, png);
            };
            const unfocused = await panelPixels();
            await page.focus('#Combo3');
            await page.keyboard.press('Tab');
            assert.equal(await page.evaluate(() => document.activeElement.id), 'Picture2');
            const focused = await panelPixels();
            const { width: w, height: h } = focused;
            const changed = (inBand) => {
                let count = 0;
                for (let y = 0; y < h; ++y) {
                    for (let x = 0; x < w; ++x) {
                        const i = (y * w + x) * 4;
                        count += inBand(x, y) && (focused.data[i] !== unfocused.data[i] ||
                            focused.data[i + 1] !== unfocused.data[i + 1]) ? 1 : 0;
                    }
                }
                return count;
            };
            // The panel's border is 2 px; the bands are the 4 px inside it.
            const sides = {
                left: (x) => x >= 2 && x < 6, right: (x) => x >= w - 6 && x < w - 2,
                top: (x, y) => y >= 2 && y < 6, bottom: (x, y) => y >= h - 6 && y < h - 2,
            };
            for (const [side, inBand] of Object.entries(sides)) {
                assert.ok(changed(inBand) > 10, `the focus ring shows on the logo's ${side}`);
            }
        });
    });
});
