// The combo boxes: the field is free text; the list drops down from the button, from Alt+Down
// or F4, always whole, and a pick puts the item's text into the field.
'use strict';

(() => {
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
    for (const box of KorvelPage.form.querySelectorAll('.combo')) {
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
})();
