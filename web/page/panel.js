// The result panel: PreparePanel and RenderOutcome, the panel's lines one a line in the
// outcome's size and face, an indent of n at column n (form/panel.h); and the notice that the
// page cannot calculate without WebAssembly.
'use strict';

(() => {
    const {panel, panelLines, logo} = KorvelPage;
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

    Object.assign(KorvelPage, {preparePanel, renderOutcome, renderUnavailable});
})();
