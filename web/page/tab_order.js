// Tab order, as in the window, and the focus in the first field when the dialog shows.
'use strict';

(() => {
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

    document.getElementById(KorvelForm.roles.firstFocus).focus();
})();
