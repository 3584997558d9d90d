// Form1 in the browser: the fields, the two buttons and the result panel. Each press of
// 计算功率 clears the panel and draws the one outcome of the six texts, which the calculation
// module (the same calc/ code as the window's) works out; nothing else runs code of its own.
'use strict';

(() => {
    const byId = (id) => document.getElementById(id);
    const form = byId('Form1');
    const panel = byId('Picture1');
    const panelLines = byId('Picture1-lines');
    const logo = byId('Picture2');
    // The six fields, each by the calculation's name for it (data-field, from calc/fields.h).
    const fields = Array.from(form.querySelectorAll('input[data-field]'));

    // --- The dialog centred in the page on whole pixels: a dialog at a half pixel would blur
    // every line and glyph. On a phone (the style sheet's narrow or touch layout) the fields
    // stand in one column and the panel, drawn as on the desktop, is scaled to the width. ---
    const frame = byId('Form1-frame');
    const phone = matchMedia('screen and (max-width: 478.98px), screen and (pointer: coarse)');
    const panelWidth = panel.offsetWidth;
    const panelHeight = panel.offsetHeight;
    function fitToScreen() {
        const screen = document.documentElement;
        const focusable = form.querySelectorAll('[tabindex]');
        if (phone.matches) {
            frame.style.marginLeft = '';
            frame.style.marginTop = '';
            const style = getComputedStyle(form);
            const room = form.clientWidth - parseFloat(style.paddingLeft) -
                parseFloat(style.paddingRight);
            const scale = Math.max(1, room / panelWidth);
            form.style.setProperty('--panel-scale', String(scale));
            form.style.setProperty('--panel-grow', `${panelHeight * (scale - 1)}px`);
            // Tab follows what is seen: the rows from the top, then the buttons and the panel.
            focusable.forEach((element) => {
                if (element.tabIndex > 0) {
                    element.dataset.tabIndex = element.getAttribute('tabindex');
                    element.tabIndex = 0;
                }
            });
            return;
        }
        focusable.forEach((element) => {
            if (element.dataset.tabIndex) {
                element.setAttribute('tabindex', element.dataset.tabIndex);
                delete element.dataset.tabIndex;
            }
        });
        form.style.removeProperty('--panel-scale');
        form.style.removeProperty('--panel-grow');
        frame.style.marginLeft = `${Math.max(0, Math.floor((screen.clientWidth - frame.offsetWidth) / 2))}px`;
        frame.style.marginTop = `${Math.max(0, Math.floor((screen.clientHeight - frame.offsetHeight) / 2))}px`;
    }
    fitToScreen();
    window.addEventListener('resize', fitToScreen);
    phone.addEventListener('change', fitToScreen);

    // --- What a field takes, as the window's fields take it. Invisible format characters
    // (zero-width blanks and joiners, direction marks and embeddings, the word joiner and the
    // invisible operators, the byte-order mark) are dropped on entry, all else kept, so that
    // what a field shows is what is read; a zero-width joiner inside a character (between the
    // people of a family emoji) is part of what is drawn and stays. A text box holds at most
    // its length in characters as people see them (grapheme clusters: an accented letter, a
    // flag, a family emoji each count once). A typed character or an input method's
    // composition that would pass the limit is refused whole; a longer paste keeps what fits.
    const invisible = /[\u200B-\u200F\u202A-\u202E\u2060-\u2064\uFEFF]/;
    const joiner = '\u200D';
    // Made on first use: the segmenter's data is not loaded before the dialog is drawn.
    let segmenter;
    const characters = (text) => {
        segmenter ??= typeof Intl === 'object' && Intl.Segmenter
            ? new Intl.Segmenter(undefined, {granularity: 'grapheme'}) : null;
        return segmenter
            ? Array.from(segmenter.segment(text), (part) => part.segment) : Array.from(text);
    };
    const fits = (text, limit) => limit === 0 || characters(text).length <= limit;

    // The text with the invisible characters gone, and where the caret then lies.
    function visible(text, caret) {
        if (!invisible.test(text)) {
            return {text, caret};
        }
        const ends = new Set([text.length]);
        let at = 0;
        for (const character of characters(text)) {
            at += character.length;
            ends.add(at);
        }
        let kept = '';
        let keptCaret = 0;
        for (let i = 0; i < text.length; ++i) {
            const c = text[i];
            if (!invisible.test(c) || (c === joiner && !ends.has(i + 1))) {
                kept += c;
                keptCaret += i < caret ? 1 : 0;
            }
        }
        return {text: kept, caret: keptCaret};
    }

    for (const box of fields) {
        const limit = Number(box.dataset.maxChars ?? 0);
        // What the field held when last judged, given back when an insertion is refused.
        let kept = {value: box.value, start: 0, end: 0};
        let composing = false;
        const keep = () => {
            if (!composing) {
                kept = {value: box.value, start: box.selectionStart, end: box.selectionEnd};
            }
        };
        const restore = () => {
            box.value = kept.value;
            box.setSelectionRange(kept.start, kept.end);
        };
        const show = ({text, caret}) => {
            box.value = text;
            box.setSelectionRange(caret, caret);
        };
        box.addEventListener('beforeinput', (event) => {
            const data = typeof event.data === 'string' ? event.data
                : event.dataTransfer?.getData('text/plain') ?? null;
            if (event.isComposing || data === null || event.inputType === 'insertFromDrop') {
                return;  // judged once the text is in (input and compositionend below)
            }
            const before = box.value.slice(0, box.selectionStart);
            const after = box.value.slice(box.selectionEnd);
            const whole = visible(before + data + after, before.length + data.length);
            if (whole.text === before + data + after && fits(whole.text, limit)) {
                return;
            }
            event.preventDefault();
            // The most of the text, from its start, that keeps the field within its limit:
            // one typed character that does not fit is refused, a paste keeps what fits.
            const parts = characters(data);
            for (let count = parts.length; count > 0; --count) {
                const typed = parts.slice(0, count).join('');
                const result = visible(before + typed + after, before.length + typed.length);
                if (fits(result.text, limit)) {
                    if (result.text !== box.value) {
                        show(result);
                        box.dispatchEvent(new Event('input', {bubbles: true}));
                    }
                    return;
                }
            }
        });
        box.addEventListener('compositionstart', () => {
            keep();
            composing = true;
        });
        // A change made without a judged beforeinput (a composition, a drop, an autofill):
        // invisible characters go, and the whole change is refused when it does not fit.
        const settle = () => {
            const result = visible(box.value, box.selectionEnd);
            if (!fits(result.text, limit)) {
                restore();
                return;
            }
            if (result.text !== box.value) {
                show(result);
            }
            keep();
        };
        box.addEventListener('compositionend', () => {
            composing = false;
            settle();
        });
        box.addEventListener('input', (event) => {
            if (!event.isComposing) {
                settle();
            }
        });
        box.addEventListener('focus', keep);
    }

    // --- Combo boxes: the field is free text; the list drops down from the button or from
    // Alt+Down, always whole, and a pick puts the item's text into the field. ---
    let openCombo = null;
    function closeList(combo) {
        combo.list.hidden = true;
        combo.field.setAttribute('aria-expanded', 'false');
        combo.field.removeAttribute('aria-activedescendant');
        if (openCombo === combo) {
            openCombo = null;
        }
    }
    function highlight(combo, index) {
        combo.items.forEach((item, i) => item.setAttribute('aria-selected', String(i === index)));
        combo.active = index;
        if (index >= 0) {
            combo.field.setAttribute('aria-activedescendant', combo.items[index].id);
        }
    }
    function openList(combo) {
        if (openCombo && openCombo !== combo) {
            closeList(openCombo);
        }
        combo.list.hidden = false;
        combo.field.setAttribute('aria-expanded', 'true');
        highlight(combo, combo.items.findIndex((item) => item.textContent === combo.field.value));
        openCombo = combo;
    }
    function pick(combo, index) {
        combo.field.value = combo.items[index].textContent;
        closeList(combo);
        combo.field.focus();
    }
    for (const box of form.querySelectorAll('.combo')) {
        const combo = {
            field: box.querySelector('input'),
            list: box.querySelector('[role=listbox]'),
            items: Array.from(box.querySelectorAll('[role=option]')),
            active: -1,
        };
        box.querySelector('.drop').addEventListener('mousedown', (event) => {
            event.preventDefault();  // the focus stays in (or moves to) the field
            combo.field.focus();
            if (combo.list.hidden) {
                openList(combo);
            } else {
                closeList(combo);
            }
        });
        combo.list.addEventListener('mousedown', (event) => {
            event.preventDefault();
            const index = combo.items.indexOf(event.target.closest('[role=option]'));
            if (index >= 0) {
                pick(combo, index);
            }
        });
        combo.field.addEventListener('keydown', (event) => {
            const open = !combo.list.hidden;
            if (event.altKey && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
                event.preventDefault();
                if (open) {
                    closeList(combo);
                } else {
                    openList(combo);
                }
            } else if (event.key === 'F4' && !event.altKey) {
                event.preventDefault();
                if (open) {
                    closeList(combo);
                } else {
                    openList(combo);
                }
            } else if (open && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
                event.preventDefault();
                const step = event.key === 'ArrowDown' ? 1 : -1;
                const last = combo.items.length - 1;
                highlight(combo, Math.min(last, Math.max(0, combo.active + step)));
            } else if (open && event.key === 'Enter') {
                event.preventDefault();
                if (combo.active >= 0) {
                    pick(combo, combo.active);
                } else {
                    closeList(combo);
                }
            } else if (open && (event.key === 'Escape' || event.key === 'Tab')) {
                closeList(combo);
            }
        });
        combo.field.addEventListener('blur', () => closeList(combo));
    }

    // --- The result panel. ---
    const faces = {'宋体': 'var(--face-song)', '华文行楷': 'var(--face-kai)'};

    // PreparePanel: the logo goes for good, the panel is cleared.
    function preparePanel() {
        logo.hidden = true;
        panel.classList.add('drawn');
        panelLines.replaceChildren();
    }

    // RenderOutcome: size, then face, then the steps one line each, a font line apart. An
    // indent of n puts the text at column n, one average character (1ch) a column.
    function renderOutcome(outcome) {
        panelLines.style.fontSize = `${outcome.fontSize}pt`;
        panelLines.style.fontFamily = faces[outcome.fontFace] ?? 'var(--face-song)';
        const lines = outcome.steps.map((step) => {
            const line = document.createElement('div');
            line.className = 'line';
            line.textContent = step.text;
            if (step.indent > 1) {
                line.style.paddingLeft = `${step.indent - 1}ch`;
            }
            return line;
        });
        panelLines.replaceChildren(...lines);
    }

    // Without WebAssembly (a browser that has it switched off) nothing can be worked out:
    // the panel says so, in Chinese with the English below, and so does its live region.
    const unavailable = [
        ['zh-CN', '本页需要 WebAssembly 才能计算。'],
        ['en', 'This page needs WebAssembly to calculate.'],
    ];
    function renderUnavailable() {
        panelLines.style.fontSize = '';
        panelLines.style.fontFamily = '';
        panelLines.replaceChildren(...unavailable.map(([lang, text]) => {
            const line = document.createElement('p');
            line.className = 'notice';
            line.lang = lang;
            line.textContent = text;
            return line;
        }));
    }

    // The module is decoded after the dialog's first frame, so that it never delays it, and
    // once the page has been read to its end, where the module's block lies.
    let calculator = null;
    let failed = false;
    const calculatorReady = new Promise((resolve) => {
        requestAnimationFrame(() => setTimeout(resolve));
    }).then(() => new Promise((resolve) => {
        if (document.readyState === 'loading') {
            document.addEventListener('DOMContentLoaded', resolve, { once: true });
        } else {
            resolve();
        }
    })).then(() => {
        if (typeof WebAssembly !== 'object') {
            throw new Error('no WebAssembly');
        }
        const base64 = byId('korvel-wasm').textContent.trim();
        const gzipped = Uint8Array.fromBase64
            ? Uint8Array.fromBase64(base64)
            : Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const unpacked = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip'));
        return new Response(unpacked).arrayBuffer();
    }).then((bytes) => KorvelCalculator.load(bytes)).then((loaded) => {
        calculator = loaded;
        return loaded;
    }).catch(() => {
        failed = true;
        preparePanel();
        renderUnavailable();
        return null;
    });
    // The plant list below the dialog waits for the same module (null without it).
    KorvelCalculator.ready = calculatorReady;

    // The texts of the six fields, by name.
    const fieldTexts = () => Object.fromEntries(fields.map((box) => [box.dataset.field, box.value]));

    // The working of the outcome just drawn, under the dialog: korvel-calc's --explain block
    // for the same six texts, dated, to be read on screen or printed with the dialog.
    const working = byId('working');
    const two = (n) => String(n).padStart(2, '0');
    function renderWorking(loaded, when) {
        const date = `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())} ` +
            `${two(when.getHours())}:${two(when.getMinutes())}`;
        const stamp = document.createElement('time');
        stamp.dateTime = when.toISOString();
        stamp.textContent = date;
        byId('working-date').replaceChildren('日期 / date: ', stamp);
        byId('working-text').textContent = loaded.working();
        working.hidden = false;
    }

    function answer(loaded, texts) {
        if (loaded === null) {
            renderUnavailable();
            return;
        }
        renderOutcome(loaded.calculate(texts));
        renderWorking(loaded, new Date());
    }

    let pending = 0;  // presses waiting for the module, answered in order once it is there
    byId('Command1').addEventListener('click', () => {
        preparePanel();
        const texts = fieldTexts();
        if ((calculator || failed) && pending === 0) {
            answer(calculator, texts);
            return;
        }
        ++pending;
        panelLines.setAttribute('aria-busy', 'true');
        calculatorReady.then((loaded) => {
            --pending;
            answer(loaded, texts);
            if (pending === 0) {
                panelLines.removeAttribute('aria-busy');
            }
        });
    });

    // 退 出: a tab that a script opened (or that has nothing to go back to) is closed; a
    // browser keeps any other tab open, so there the dialog gives way to a one-line notice.
    byId('Command2').addEventListener('click', () => {
        if (window.opener || history.length <= 1) {
            window.close();
        }
        setTimeout(() => {
            document.title = 'Korvel';
            const notice = document.createElement('p');
            notice.id = 'ended';
            notice.setAttribute('role', 'status');
            notice.textContent = 'Korvel 已退出，可以关闭此页。';
            document.body.replaceChildren(notice);
        });
    });

    // Tab goes round, as in the window: from the last control that takes the focus back to
    // the first (Text1), and Shift+Tab the other way. The dialog's controls come in the
    // window's tab order, what the page holds below the dialog after them.
    document.addEventListener('keydown', (event) => {
        if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) {
            return;
        }
        const candidates = Array.from(document.querySelectorAll(
            'input, button, select, textarea, a[href], [tabindex]'));
        const stops = candidates
            .filter((element) => element.tabIndex >= 0 && !element.disabled &&
                element.getClientRects().length > 0)
            .map((element, order) => ({element, order}))
            .sort((a, b) => (a.element.tabIndex || Infinity) - (b.element.tabIndex || Infinity) ||
                a.order - b.order)
            .map(({element}) => element);
        const first = stops[0];
        const last = stops[stops.length - 1];
        if (!event.shiftKey && document.activeElement === last) {
            event.preventDefault();
            first.focus();
        } else if (event.shiftKey && document.activeElement === first) {
            event.preventDefault();
            last.focus();
        }
    });

    byId('Text1').focus();
})();
