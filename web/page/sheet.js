// The calculation sheet (计算书) under the dialog: after each 计算功率 the last outcome's sheet,
// made by the module exactly as korvel-calc --sheets makes it, with the project, the
// conveyor's number and name, the margin and the people typed above it (kept in the page's
// own storage for the visit, never sent anywhere). Printing the page prints the sheet; a
// plant list's sheets are printed from the list (plant.js) through printSheets.
'use strict';

(() => {
    const {byId} = KorvelPage;
    const section = byId('sheet');
    const view = byId('sheet-view');
    const fault = byId('sheet-fault');
    const commands = byId('sheet-commands');
    const listSheets = byId('plant-sheets');
    const inputs = Array.from(section.querySelectorAll('input[data-sheet]'));
    const STORE = 'korvel.sheet.';

    // What was typed this visit, back in its fields.
    const store = (() => {
        try {
            return window.sessionStorage;
        } catch {
            return null;  // storage refused: the fields are kept until the page goes
        }
    })();
    for (const input of inputs) {
        input.value = store?.getItem(STORE + input.dataset.sheet) ?? '';
    }

    const two = (n) => String(n).padStart(2, '0');
    const today = () => {
        const now = new Date();
        return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
    };
    // The sheet's options as the module takes them; the date is today's.
    function options() {
        const value = (name) => inputs.find((input) => input.dataset.sheet === name).value;
        return {
            project: value('project'), date: today(), margin: value('margin').trim(),
            number: value('number'), name: value('name'),
            people: ['designer', 'checker', 'approver'].map((name) => ({name: value(name)})),
        };
    }

    // The style of the sheets, once: the page's policy lets a script's style sheet in, never a
    // style element written into the page.
    let styled = false;
    function adoptStyle(loaded) {
        if (styled) {
            return;
        }
        styled = true;
        const style = new CSSStyleSheet();
        style.replaceSync(loaded.sheet(options(), {part: 'style'}).text);
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, style];
    }

    // Whether a sheet of the last calculation is there to draw again.
    let calculated = null;
    function render(loaded = calculated) {
        if (loaded === null) {
            return;
        }
        calculated = loaded;
        adoptStyle(loaded);
        const sheet = loaded.sheet(options(), {part: 'body'});
        fault.textContent = sheet.fault ?? '';
        if (sheet.fault) {
            return;
        }
        view.innerHTML = sheet.text;
        // A sheet wider than the window scrolls within its region, which the keyboard reaches.
        view.tabIndex = 0;
        commands.hidden = false;
        document.body.classList.add('sheet-shown');
    }

    for (const input of inputs) {
        input.addEventListener('input', () => {
            store?.setItem(STORE + input.dataset.sheet, input.value);
            render();
        });
    }

    // One print job of the list's sheets (their body, made by the module), the page's own
    // sheet set aside until the print ends.
    function printSheets(body) {
        listSheets.innerHTML = body;
        document.body.classList.add('print-list');
        window.addEventListener('afterprint', () => {
            document.body.classList.remove('print-list');
            listSheets.replaceChildren();
        }, {once: true});
        window.print();
    }

    byId('sheet-print').addEventListener('click', () => window.print());
    byId('sheet-save').addEventListener('click', () => {
        if (calculated === null) {
            return;
        }
        const sheet = calculated.sheet(options());
        if (sheet.fault) {
            return;
        }
        const url = URL.createObjectURL(new Blob([sheet.text], {type: 'text/html'}));
        const link = document.createElement('a');
        link.href = url;
        const number = options().number.trim().replace(/[\\/:*?"<>|\s]+/g, '_');
        link.download = `${number || 'korvel'}-计算书.html`;
        link.click();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
    });

    Object.assign(KorvelPage, {renderSheet: render, sheetOptions: options, printSheets,
        adoptSheetStyle: adoptStyle});
})();
