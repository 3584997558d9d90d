// The dialog in the page: centred on whole pixels, since a dialog at a half pixel would blur
// every line and glyph. On a phone (the style sheet's narrow or touch layout) the fields
// stand in one column and the panel, drawn as on the desktop, is scaled to the width; Tab
// then follows what is seen. Also the parts the other scripts share: the form, the panel and
// the fields, each found by its role or the field it feeds (KorvelForm, from form/).
'use strict';

(() => {
    const byId = (id) => document.getElementById(id);
    const form = byId(KorvelForm.name);
    const panel = byId(KorvelForm.roles.panel);
    Object.assign(KorvelPage, {
        byId,
        form,
        panel,
        panelLines: byId(`${KorvelForm.roles.panel}-lines`),
        logo: byId(KorvelForm.roles.logo),
        // The six fields, each by the calculation's name for it (data-field, calc/fields.h).
        fields: Array.from(form.querySelectorAll('input[data-field]')),
    });

    const frame = byId(`${KorvelForm.name}-frame`);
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
})();
