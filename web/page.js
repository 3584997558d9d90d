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

    // --- The dialog centred in the page, on whole pixels. On a screen narrower than the
    // dialog (a phone) the whole dialog scales down to the width, its layout unchanged. ---
    const frame = byId('Form1-frame');
    const dialogWidth = form.offsetWidth;
    const dialogHeight = form.offsetHeight;
    function fitToScreen() {
        const screen = document.documentElement;
        const scale = Math.min(1, screen.clientWidth / dialogWidth);
        form.style.transform = scale < 1 ? `scale(${scale})` : '';
        frame.style.width = `${dialogWidth * scale}px`;
        frame.style.height = `${dialogHeight * scale}px`;
        frame.style.left = `${Math.floor((screen.clientWidth - dialogWidth * scale) / 2)}px`;
        frame.style.top = `${Math.max(0, Math.floor((screen.clientHeight - dialogHeight * scale) / 2))}px`;
    }
    fitToScreen();
    window.addEventListener('resize', fitToScreen);

    // --- Text boxes: at most their length in whole characters; a character more is refused,
    // a longer paste keeps what fits. ---
    const characters = (text) => Array.from(text).length;
    function firstCharacters(text, count) {
        return Array.from(text).slice(0, Math.max(0, count)).join('');
    }
    for (const box of form.querySelectorAll('input[data-max-chars]')) {
        const limit = Number(box.dataset.maxChars);
        box.addEventListener('beforeinput', (event) => {
            if (event.isComposing || typeof event.data !== 'string') {
                return;
            }
            const selected = box.value.slice(box.selectionStart, box.selectionEnd);
            const room = limit - characters(box.value) + characters(selected);
            if (characters(event.data) <= room) {
                return;
            }
            event.preventDefault();
            const fitting = firstCharacters(event.data, room);
            if (fitting !== '') {
                box.setRangeText(fitting, box.selectionStart, box.selectionEnd, 'end');
                box.dispatchEvent(new Event('input', {bubbles: true}));
            }
        });
        // What slips past beforeinput (an input method's composition, a drop) is cut here.
        box.addEventListener('input', () => {
            if (characters(box.value) > limit) {
                box.value = firstCharacters(box.value, limit);
            }
        });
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

    // The module is decoded after the dialog's first frame, so that it never delays it, and
    // once the page has been read to its end, where the module's block lies.
    let calculator = null;
    const calculatorReady = new Promise((resolve) => {
        requestAnimationFrame(() => setTimeout(resolve));
    }).then(() => new Promise((resolve) => {
        if (document.readyState === 'loading') {
            document.addEventListener('DOMContentLoaded', resolve, { once: true });
        } else {
            resolve();
        }
    })).then(() => {
        const base64 = byId('korvel-wasm').textContent.trim();
        const gzipped = Uint8Array.fromBase64
            ? Uint8Array.fromBase64(base64)
            : Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const unpacked = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip'));
        return new Response(unpacked).arrayBuffer();
    }).then((bytes) => KorvelCalculator.load(bytes)).then((loaded) => {
        calculator = loaded;
        return loaded;
    });

    let pending = 0;  // presses waiting for the module, answered in order once it is there
    byId('Command1').addEventListener('click', () => {
        preparePanel();
        const texts = KorvelCalculator.FIELDS.map((id) => byId(id).value);
        if (calculator && pending === 0) {
            renderOutcome(calculator.calculate(texts));
            return;
        }
        ++pending;
        panelLines.setAttribute('aria-busy', 'true');
        calculatorReady.then((loaded) => {
            --pending;
            renderOutcome(loaded.calculate(texts));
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

    // Tab goes round the dialog, as in the window: from the last control that takes the focus
    // back to the first (Text1), and Shift+Tab the other way.
    form.addEventListener('keydown', (event) => {
        if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) {
            return;
        }
        const stops = Array.from(form.querySelectorAll('[tabindex]'))
            .filter((element) => element.tabIndex > 0 && element.offsetParent !== null)
            .sort((a, b) => a.tabIndex - b.tabIndex);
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
