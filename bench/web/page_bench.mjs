// The web page's speed in headless chromium (Debian's), from file://:
//
//   first paint  navigation start to the first contentful paint, which draws the dialog;
//                korvel.html against floor.html, the same form with the same controls and
//                styles and nothing else (no script, no module, no logo, no icon), built
//                beside it as the window benchmark's bare dialog is; each in a fresh page,
//                alternately, so that a slow spell of the shared machine hits both.
//                Goal: Korvel's median at most 2 x the floor's median.
//   one click    a real mouse click on 计算功率 with the worked example typed in, from the
//                input event's time stamp to the end of the frame that shows the outcome.
//                Goal: within one frame, 16 ms (median and 90th percentile reported).
//   plant list   a generated list of 10,000 rows (tests/web/generate_rows.py) opened in the
//                page: from the file chosen to its table drawn and the output ready to save.
//                Goal: at most 1 s (median of 5). The same for those rows as a workbook
//                (.xlsx): read, to its table drawn, in at most 1 s; its save is a workbook,
//                written once the table is drawn, and the time until it is ready is shown too. Beside each, the page's
//                own part: from the file input's change event, which the browser fires once
//                it has the file, so that the harness's own time to hand it over shows apart. The same rows a hundred times over, a
//                million rows (43 MB): the whole run, and the longest time between two
//                frames the page drew meanwhile. Goal: the page stays live, no frame waits
//                more than 250 ms.
//
// Usage: node bench/web/page_bench.mjs WEB_BUILD_DIR [RUNS] [CLICKS]
// Prints the figures and a verdict per goal; exits 1 when a goal is missed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import vm from 'node:vm';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [buildDir = 'build/web', runsText = '20', clicksText = '50'] = process.argv.slice(2);
const runs = Number(runsText);
const clicks = Number(clicksText);
const url = (name) => pathToFileURL(path.resolve(buildDir, name)).href;

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const percentile = (values, p) =>
    [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const ms = (value) => `${value.toFixed(1)} ms`;

const browser = await chromium.launch({
    executablePath: process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox'],
});

async function firstPaint(name) {
    const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
    const page = await context.newPage();
    await page.goto(url(name));
    const fcp = await page.evaluate(() => new Promise((resolve) => {
        new PerformanceObserver((list) => {
            const entry = list.getEntriesByName('first-contentful-paint')[0];
            if (entry) {
                resolve(entry.startTime);
            }
        }).observe({ type: 'paint', buffered: true });
    }));
    await context.close();
    return fcp;
}

// One warm-up pair first: the first page of a browser pays for its start.
await firstPaint('floor.html');
await firstPaint('korvel.html');
const korvelPaints = [];
const floorPaints = [];
for (let i = 0; i < runs; ++i) {
    korvelPaints.push(await firstPaint('korvel.html'));
    floorPaints.push(await firstPaint('floor.html'));
}

// Clicks: the input's time stamp, the end of the page's handler, and the frame after it.
const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
const page = await context.newPage();
await page.goto(url('korvel.html'));
for (const [id, text] of [['Combo2', '800'], ['Combo1', '1.6'], ['Combo3', '500'],
    ['Text1', '50000'], ['Text2', '200'], ['Text3', '5000']]) {
    await page.fill(`#${id}`, text);
}
await page.click('#Command1');  // the first press waits for the module, if it is not there yet
await page.waitForFunction(() => document.querySelectorAll('#Picture1-lines .line').length > 0);
await page.evaluate(() => {
    window.clickTimes = [];
    // Registered after the page's own handler, so it runs when that has finished.
    document.getElementById('Command1').addEventListener('click', (event) => {
        const handled = performance.now();
        // The frame that draws the outcome: its animation frame callback runs before its
        // paint, the task after it once the frame is done.
        requestAnimationFrame(() => setTimeout(() => {
            window.clickTimes.push({
                handler: handled - event.timeStamp,
                drawn: performance.now() - event.timeStamp,
                lines: document.querySelectorAll('#Picture1-lines .line').length,
            });
        }));
    });
});
const box = await page.locator('#Command1').boundingBox();
for (let i = 0; i < clicks; ++i) {
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction((n) => window.clickTimes.length === n, i + 1);
    await page.waitForTimeout(30 + (i % 7) * 3);  // clicks at different phases of the frame
}
const times = await page.evaluate(() => window.clickTimes);
await context.close();

// The plant list: a list chosen, then its table drawn and its output ready.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-bench-'));
const generator = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tests',
    'web', 'generate_rows.py');
execFileSync('python3', [generator, folder, '10000']);
const tenThousand = path.join(folder, 'rows.csv');
const [header, ...rows] = fs.readFileSync(tenThousand, 'utf8').trimEnd().split('\r\n');
const million = path.join(folder, 'million.csv');
const out = fs.openSync(million, 'w');
fs.writeSync(out, `${header}\r\n`);
for (let i = 0; i < 100; ++i) {
    fs.writeSync(out, `${rows.join('\r\n')}\r\n`);
}
fs.closeSync(out);
// The same 10,000 rows as a workbook, written by the page's own module (calculator.js under
// node): a sheet of inline strings and numbers, its entries in stored deflate blocks, which
// the page still inflates through DecompressionStream.
const workbook = path.join(folder, 'rows.xlsx');
{
    const context = { console };
    vm.createContext(context);
    vm.runInContext(fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '..',
        '..', 'web', 'calculator.js'), 'utf8'), context);
    context.Blob = Blob;
    context.TextEncoder = TextEncoder;
    context.TextDecoder = TextDecoder;
    context.WebAssembly = WebAssembly;
    const calculator = await context.KorvelCalculator.load(
        fs.readFileSync(path.resolve(buildDir, 'wasm', 'korvel.wasm')));
    const written = await calculator.writeWorkbook(new Blob([fs.readFileSync(tenThousand)]));
    fs.writeFileSync(workbook, Buffer.from(await written.blob.arrayBuffer()));
}

async function plantRun(file) {
    const plantContext = await browser.newContext({ viewport: { width: 1000, height: 700 } });
    const plantPage = await plantContext.newPage();
    await plantPage.goto(url('korvel.html'));
    await plantPage.waitForFunction(() => KorvelCalculator.ready !== undefined);
    await plantPage.evaluate(() => KorvelCalculator.ready);
    await plantPage.evaluate(() => {
        window.frameGaps = [];
        let last = performance.now();
        const tick = () => {
            const now = performance.now();
            window.frameGaps.push(now - last);
            last = now;
            requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        new MutationObserver(() => {
            if (!document.getElementById('plant-save-line').hidden && !window.plantDone) {
                window.plantDone = performance.now();
            }
        }).observe(document.getElementById('plant-save-line'), { attributes: true });
        // The list read: its table drawn, then the summary written under it.
        new MutationObserver(() => {
            if (document.getElementById('plant-status').textContent.includes(' rows: ') &&
                !window.plantRead) {
                window.plantRead = performance.now();
            }
        }).observe(document.getElementById('plant-status'),
            { childList: true, characterData: true, subtree: true });
    });
    const chosen = await plantPage.evaluate(() => {
        window.frameGaps = [];
        document.addEventListener('change', () => {
            window.plantChanged ??= performance.now();
        }, { capture: true });
        return performance.now();
    });
    await plantPage.setInputFiles('#plant-file', file);
    await plantPage.waitForFunction(() => window.plantRead !== undefined, null,
        { timeout: 600000 });
    // The table is drawn by the frame after the list is read.
    const result = await plantPage.evaluate(() => new Promise((resolve) =>
        requestAnimationFrame(() => setTimeout(() => resolve({
            drawn: performance.now(),
            changed: window.plantChanged,
            rows: document.querySelectorAll('#plant-table tbody tr:not(.spacer)').length,
            longestGap: Math.max(...window.frameGaps),
        })))));
    await plantPage.waitForFunction(() => window.plantDone !== undefined, null,
        { timeout: 600000 });
    const saveReady = await plantPage.evaluate(() => window.plantDone);
    await plantContext.close();
    if (result.rows === 0) {
        throw new Error('the plant list drew no table');
    }
    return { ms: result.drawn - chosen, own: result.drawn - result.changed,
        saved: Math.max(result.drawn, saveReady) - chosen, longestGap: result.longestGap };
}
const tenThousandRuns = [];
const tenThousandOwn = [];
for (let i = 0; i < 5; ++i) {
    const run = await plantRun(tenThousand);
    tenThousandRuns.push(run.ms);
    tenThousandOwn.push(run.own);
}
const workbookRuns = [];
const workbookOwn = [];
const workbookSaved = [];
for (let i = 0; i < 5; ++i) {
    const run = await plantRun(workbook);
    workbookRuns.push(run.ms);
    workbookOwn.push(run.own);
    workbookSaved.push(run.saved);
}
const millionRun = await plantRun(million);
fs.rmSync(folder, { recursive: true, force: true });
await browser.close();

if (times.some((t) => t.lines !== 8)) {
    throw new Error('a click did not draw the worked example\'s eight lines');
}
const handler = times.map((t) => t.handler);
const drawn = times.map((t) => t.drawn);
const korvelMedian = median(korvelPaints);
const floorMedian = median(floorPaints);
const ratio = korvelMedian / floorMedian;
const paintMet = ratio <= 2;
const clickMet = median(drawn) <= 16;

console.log(`first contentful paint, ${runs} runs each (file://, headless chromium):`);
console.log(`  korvel.html  median ${ms(korvelMedian)}  (min ${ms(Math.min(...korvelPaints))}, ` +
    `max ${ms(Math.max(...korvelPaints))})`);
console.log(`  floor.html   median ${ms(floorMedian)}  (min ${ms(Math.min(...floorPaints))}, ` +
    `max ${ms(Math.max(...floorPaints))})`);
console.log(`  ratio ${ratio.toFixed(2)} (goal: at most 2): ${paintMet ? 'met' : 'MISSED'}`);
console.log(`one click of 计算功率, ${clicks} clicks, worked example:`);
console.log(`  input to handler done   median ${ms(median(handler))}, ` +
    `90th percentile ${ms(percentile(handler, 0.9))}`);
console.log(`  input to outcome drawn  median ${ms(median(drawn))}, ` +
    `90th percentile ${ms(percentile(drawn, 0.9))}, max ${ms(Math.max(...drawn))}`);
console.log(`  goal: within one frame (16 ms): ${clickMet ? 'met' : 'MISSED'}`);
const plantMet = median(tenThousandRuns) <= 1000;
const liveMet = millionRun.longestGap <= 250;
const workbookMet = median(workbookRuns) <= 1000;
console.log('plant list, file chosen to table drawn:');
console.log(`  10,000 rows    median ${ms(median(tenThousandRuns))} of 5 (min ` +
    `${ms(Math.min(...tenThousandRuns))}, max ${ms(Math.max(...tenThousandRuns))}); goal: at ` +
    `most 1 s: ${plantMet ? 'met' : 'MISSED'}`);
console.log(`    the page's own part (change event to table drawn) median ` +
    `${ms(median(tenThousandOwn))}`);
console.log(`  10,000 rows as a workbook (.xlsx) median ${ms(median(workbookRuns))} of 5 (min ` +
    `${ms(Math.min(...workbookRuns))}, max ${ms(Math.max(...workbookRuns))}); goal: at most ` +
    `1 s: ${workbookMet ? 'met' : 'MISSED'}`);
console.log(`    the page's own part (change event to table drawn) median ` +
    `${ms(median(workbookOwn))}`);
console.log(`    the workbook to save ready (file chosen to "save" offered) median ` +
    `${ms(median(workbookSaved))}`);
console.log(`  1,000,000 rows ${(millionRun.ms / 1000).toFixed(1)} s, longest time between two ` +
    `frames ${ms(millionRun.longestGap)}; goal: at most 250 ms: ${liveMet ? 'met' : 'MISSED'}`);
process.exit(paintMet && clickMet && plantMet && workbookMet && liveMet ? 0 : 1);
