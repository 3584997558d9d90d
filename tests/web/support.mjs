// What the page's tests share: where the page and korvel-calc are, a fresh chromium page
// that records every request and console message, a file's browser and pages, a PNG's
// pixels, typing into the fields as a person does, and korvel-calc's answer for the same
// six texts.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, beforeEach } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import vm from 'node:vm';

import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const fromRoot = (p) => path.resolve(ROOT, p);
export const WEB_BUILD = fromRoot(process.env.KORVEL_WEB_BUILD ?? 'build/web');
export const CALC = fromRoot(process.env.KORVEL_CALC ?? 'build/default/cli/korvel-calc');
export const PAGE = path.join(WEB_BUILD, 'korvel.html');
export const PAGE_URL = pathToFileURL(PAGE).href;
export const WASM = path.join(WEB_BUILD, 'wasm', 'korvel.wasm');

// The window's layout as the page was built from it (the layout tool's output).
export const LAYOUT = JSON.parse(fs.readFileSync(path.join(WEB_BUILD, 'layout.json'), 'utf8'));

// The six fields in the window's order (calc/fields.h): the control that holds each, and its
// name, which is also its korvel-calc option.
export const FIELDS = LAYOUT.fields.map((field) => ({ id: field.control, option: field.name }));

export const WORKED_EXAMPLE = {
    width: '800', speed: '1.6', diameter: '500', length: '50000', capacity: '200', lift: '5000',
};

// The page's own calculator class, loaded into node as the page loads it.
export async function loadCalculator() {
    const context = vm.createContext({ TextEncoder, TextDecoder, WebAssembly });
    vm.runInContext(fs.readFileSync(path.join(ROOT, 'web', 'calculator.js'), 'utf8'), context);
    return context.KorvelCalculator.load(fs.readFileSync(WASM));
}

// Debian's chromium; `flags` are further command-line switches (--js-flags=--jitless).
export async function launchBrowser(flags = []) {
    return chromium.launch({
        executablePath: process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium',
        args: ['--no-sandbox', ...flags],
    });
}

// A page of its own context, offline: every request but the page's own file is refused and
// counted, every console message kept. `options` are the context's further settings (touch,
// JavaScript off).
export async function openPage(browser, { width = 640, height = 360, ...options } = {}) {
    const context = await browser.newContext({ viewport: { width, height }, offline: true,
        ...options });
    const page = await context.newPage();
    const requests = [];
    const messages = [];
    page.on('request', (request) => {
        if (request.url() !== PAGE_URL) {
            requests.push(request.url());
        }
    });
    page.on('console', (message) => messages.push(`${message.type()}: ${message.text()}`));
    page.on('pageerror', (error) => messages.push(`pageerror: ${error.message}`));
    await context.route('**/*', (route) =>
        route.request().url() === PAGE_URL ? route.continue() : route.abort());
    await page.goto(PAGE_URL);
    return { page, context, requests, messages };
}

// The page for each test of a file whose tests all open it with the same settings. A browser
// context of its own for every test would start a renderer with its fonts each time, about
// five times what loading the page again costs and most of what the page's tests spent: the
// file's one context loads the page afresh instead (a new document and module, as a reload
// gives), with nothing requested or logged yet. A test that closed its page gets a new
// context. Call `close` after the file's tests.
export function freshPages(browser, options) {
    let opened = null;
    async function next() {
        if (opened !== null && !opened.page.isClosed()) {
            opened.requests.length = 0;
            opened.messages.length = 0;
            await opened.page.goto(PAGE_URL);
            return opened;
        }
        await opened?.context.close();
        opened = await openPage(browser, options);
        return opened;
    }
    next.close = async () => {
        await opened?.context.close();
        opened = null;
    };
    return next;
}

// The set-up of a file whose tests all open the page with the same settings: one browser
// for the file, launched before its first test and closed after its last. Returns the
// function that gives a test the page loaded afresh (see freshPages).
export function pagesForFile(options) {
    let browser = null;
    let freshPage = null;
    before(async () => {
        browser = await launchBrowser();
        freshPage = freshPages(browser, options);
    });
    after(async () => {
        await freshPage?.close();
        await browser?.close();
    });
    return () => freshPage();
}

// As pagesForFile, with the page opened before each test and checked after it: nothing
// requested beyond the page itself, nothing logged. Returns the running test's
// {page, context, requests, messages}; a test that requests or logs on purpose empties
// `requests` and `messages` itself.
export function pageForEachTest(options) {
    const freshPage = pagesForFile(options);
    let opened = null;
    beforeEach(async () => {
        opened = await freshPage();
    });
    afterEach(() => {
        assert.deepEqual(opened.requests, [], 'requests beyond the page itself');
        assert.deepEqual(opened.messages, [], 'console messages');
    });
    return {
        get page() { return opened.page; },
        get context() { return opened.context; },
        get requests() { return opened.requests; },
        get messages() { return opened.messages; },
    };
}

// The pixels of a PNG (a screenshot, a printed page) as {width, height, data}, data four
// bytes a pixel (red, green, blue, alpha) row by row. Decoded by the browser in a blank page
// of its own: the page's policy rightly refuses even a data: fetch.
export async function pngPixels(browser, png) {
    const decoder = await browser.newPage();
    try {
        const { width, height, rgba } = await decoder.evaluate(async (base64) => {
            const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
            const canvas = new OffscreenCanvas(image.width, image.height);
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            const data = context.getImageData(0, 0, image.width, image.height).data;
            // Back as base64: a plain array of a printed page's bytes is slow to hand over.
            let binary = '';
            for (let i = 0; i < data.length; i += 0x8000) {
                binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
            }
            return { width: image.width, height: image.height, rgba: btoa(binary) };
        }, png.toString('base64'));
        return { width, height, data: Buffer.from(rgba, 'base64') };
    } finally {
        await decoder.close();
    }
}

// Types each field as a person would: click into it, select what it holds, type the text.
// A text that cannot be typed key by key (an emoji, a full-width blank) is pasted.
export async function typeFields(page, values) {
    for (const { id, option } of FIELDS) {
        const text = values[option] ?? '';
        await page.click(`#${id}`);
        await page.keyboard.press('Control+A');
        await page.keyboard.press('Delete');
        if (text !== '') {
            await page.keyboard.insertText(text);
        }
    }
}

// What the panel shows: its font and one entry per step.
export async function panelOutcome(page) {
    return page.$eval('#Picture1-lines', (lines) => {
        const style = getComputedStyle(lines);
        return {
            fontSize: style.fontSize,
            fontFamily: lines.style.fontFamily,
            steps: Array.from(lines.children, (line) => ({
                text: line.textContent,
                paddingLeft: getComputedStyle(line).paddingLeft,
                top: line.offsetTop,
                height: line.offsetHeight,
            })),
        };
    });
}

// korvel-calc's text lines for the same six texts, each given as an option, an empty
// field as an empty one.
export function calcLines(values) {
    const args = FIELDS.map(({ option }) => `--${option}=${values[option] ?? ''}`);
    const run = spawnSync(CALC, args, { encoding: 'utf8' });
    if (run.status !== 0 && run.status !== 1) {
        throw new Error(`korvel-calc ${args.join(' ')} exited ${run.status}: ${run.stderr}`);
    }
    return run.stdout.split('\n').filter((line) => line !== '');
}

// korvel-calc --explain's working for the same six texts: what follows the panel's lines
// and the empty line after them.
export function calcWorking(values) {
    const args = [...FIELDS.map(({ option }) => `--${option}=${values[option] ?? ''}`), '--explain'];
    const run = spawnSync(CALC, args, { encoding: 'utf8' });
    if (run.status !== 0 && run.status !== 1) {
        throw new Error(`korvel-calc ${args.join(' ')} exited ${run.status}: ${run.stderr}`);
    }
    return run.stdout.slice(run.stdout.indexOf('\n\n') + 2);
}

// korvel-calc's output for a plant list. Its notes on standard error (fields that are not
// wholly a number) are its own business here.
export function calcCsv(csvPath) {
    return execFileSync(CALC, ['--csv', csvPath], {
        maxBuffer: 1 << 30,
        stdio: ['ignore', 'pipe', 'ignore'],
    });
}
