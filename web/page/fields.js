// What a field takes, as the windows' fields take it (form/field_text.h): first the
// invisible format characters go (the set is the dialog's description's, KorvelForm), all
// else is kept, so that what a field shows is what is read; a zero-width joiner inside a
// character (between the people of a family emoji) is part of what is drawn and stays. Then a
// text box holds at most its length in characters as people see them (grapheme clusters from
// Intl.Segmenter: an accented letter, a flag, a family emoji each count once): what passes
// the limit is taken off just before the caret, so a typed character that does not fit is
// refused and a longer paste keeps its first characters. A paste of many invisible characters
// and a number is the number. An input method's composition that would pass the limit is
// refused whole, since its text is not yet the user's.
'use strict';

(() => {
    const hex = (code) => `\\u{${code.toString(16)}}`;
    const invisible = new RegExp(`[${KorvelForm.invisible
        .map(([first, last]) => `${hex(first)}-${hex(last)}`).join('')}]`, 'u');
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

    // The text with the invisible characters gone, and where the caret then lies; again
    // while a joiner is left at a character's edge by what went.
    function visible(text, caret) {
        while (invisible.test(text)) {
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
            if (kept === text) {
                break;
            }
            text = kept;
            caret = keptCaret;
        }
        return {text, caret: Math.min(caret, text.length)};
    }

    // The text cut to `limit` characters: the excess just before the caret goes, a caret
    // inside a character takes that whole character along; what is still too long loses its
    // end.
    function limited({text, caret}, limit) {
        const parts = characters(text);
        if (limit === 0 || parts.length <= limit) {
            return {text, caret};
        }
        const starts = [0];
        for (const part of parts) {
            starts.push(starts[starts.length - 1] + part.length);
        }
        const index = starts.findIndex((start) => start >= caret);
        const from = starts[index - Math.min(parts.length - limit, index)];
        let cut = text.slice(0, from) + text.slice(starts[index]);
        const rest = characters(cut);
        if (rest.length > limit) {
            cut = rest.slice(0, limit).join('');
        }
        return {text: cut, caret: Math.min(from, cut.length)};
    }

    for (const box of KorvelPage.fields) {
        const limit = Number(box.dataset.maxChars ?? 0);
        // What the field held when last judged, given back when a composition is refused.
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
            const whole = before + data + after;
            const result = limited(visible(whole, before.length + data.length), limit);
            if (result.text === whole) {
                return;
            }
            event.preventDefault();
            if (result.text !== box.value) {
                show(result);
                box.dispatchEvent(new Event('input', {bubbles: true}));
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
})();
