// The calculation module's interface for JavaScript, shared by the page and the tests under
// node: six field texts in, the panel's outcome out, through the module's exports (see
// export.cpp). A classic script: it defines one global, KorvelCalculator.
'use strict';

globalThis.KorvelCalculator = class KorvelCalculator {
    static KINDS = ['result', 'missing', 'limit', 'error'];

    // bytes: the .wasm file. The module imports one function: the GB18030 decoder that the
    // plant-list core asks for, the platform's own (TextDecoder).
    static async load(bytes) {
        let exports = null;
        const imports = {korvel: {gb18030: (pointer, size, last) =>
            KorvelCalculator.gb18030(exports, pointer, size, last !== 0)}};
        const {instance} = await WebAssembly.instantiate(bytes, imports);
        exports = instance.exports;
        exports._initialize();
        return new KorvelCalculator(exports);
    }

    // Where the whole characters at the start of GB18030 bytes end: {end, invalid}, invalid
    // when the bytes at `end` are no character (a character cut off at the end is one only
    // when `last`). Lead bytes 0x81 to 0xFE; a second byte 0x40 to 0x7E or 0x80 to 0xFE ends
    // a two-byte character, 0x30 to 0x39 begins a four-byte one (then 0x81 to 0xFE, 0x30 to
    // 0x39).
    static gb18030Characters(bytes, last) {
        const n = bytes.length;
        const within = (b, low, high) => b >= low && b <= high;
        let i = 0;
        while (i < n) {
            const lead = bytes[i];
            if (lead < 0x80) {
                ++i;
                continue;
            }
            if (!within(lead, 0x81, 0xFE)) {
                return {end: i, invalid: true};
            }
            if (i + 1 >= n) {
                return {end: i, invalid: last};
            }
            const second = bytes[i + 1];
            if (within(second, 0x40, 0x7E) || within(second, 0x80, 0xFE)) {
                i += 2;
                continue;
            }
            if (!within(second, 0x30, 0x39)) {
                return {end: i, invalid: true};
            }
            if (i + 3 >= n) {
                const cut = (i + 2 >= n || within(bytes[i + 2], 0x81, 0xFE));
                return {end: i, invalid: last || !cut};
            }
            if (!within(bytes[i + 2], 0x81, 0xFE) || !within(bytes[i + 3], 0x30, 0x39)) {
                return {end: i, invalid: true};
            }
            i += 4;
        }
        return {end: n, invalid: false};
    }

    // The module's gb18030 import: decodes with the browser's own decoder, which refuses a
    // sequence that maps to no character; hands the UTF-8 to the module.
    static gb18030(exports, pointer, size, last) {
        const bytes = new Uint8Array(exports.memory.buffer, pointer, size).slice();
        let {end, invalid} = KorvelCalculator.gb18030Characters(bytes, last);
        const decode = (to) => new TextDecoder('gb18030', {fatal: true}).decode(bytes.subarray(0, to));
        let text;
        try {
            text = decode(end);
        } catch {
            // A well-formed sequence that is no character: the longest good start.
            let good = 0;
            for (let to = 1; to <= end; ++to) {
                try {
                    decode(to);
                    good = to;
                } catch {
                    // a character not yet whole, or the bad one
                }
            }
            end = good;
            invalid = true;
            text = decode(end);
        }
        const utf8 = new TextEncoder().encode(text);
        const room = exports.korvel_plant_converted(utf8.length);
        new Uint8Array(exports.memory.buffer, room, utf8.length).set(utf8);
        return end * 2 + (invalid ? 1 : 0);
    }

    constructor(exports) {
        this.exports = exports;
        this.encoder = new TextEncoder();
        this.decoder = new TextDecoder();
        // The calculation's field names (width, speed, ...), in its table's order.
        this.fields = Array.from({length: exports.korvel_field_count()}, (_, field) =>
            this.text(exports.korvel_field_name(field), exports.korvel_field_name_size(field)));
    }

    text(pointer, size) {
        return this.decoder.decode(new Uint8Array(this.exports.memory.buffer, pointer, size));
    }

    // texts: each field's text by its name ({width: '800', ...}); a field not given is
    // empty. Returns {kind, rule, fontSize, fontFace, steps: [{kind: 'empty' | 'text',
    // indent, text}]}.
    calculate(texts) {
        const e = this.exports;
        this.fields.forEach((name, field) => {
            const bytes = this.encoder.encode(texts[name] ?? '');
            const pointer = e.korvel_field(field, bytes.length);
            new Uint8Array(e.memory.buffer, pointer, bytes.length).set(bytes);
        });
        const count = e.korvel_calculate();
        const steps = [];
        for (let i = 0; i < count; ++i) {
            const isText = e.korvel_step_kind(i) === 1;
            steps.push({
                kind: isText ? 'text' : 'empty',
                indent: e.korvel_step_indent(i),
                text: isText ? this.text(e.korvel_step_text(i), e.korvel_step_text_size(i)) : '',
            });
        }
        return {
            kind: KorvelCalculator.KINDS[e.korvel_outcome_kind()],
            rule: e.korvel_rule(),
            fontSize: e.korvel_font_size(),
            fontFace: this.text(e.korvel_font_face(), e.korvel_font_face_size()),
            steps,
        };
    }

    // A plant list read as korvel-calc --csv reads it. feed(bytes) the list's bytes, any
    // number at a time (false once the list has stopped); take() the output's bytes since the
    // last take; finish() at the end (true when the output is whole); then fault() (why the
    // list stopped, or '') and summary().
    plantList({explain = false} = {}) {
        const e = this.exports;
        e.korvel_plant_start(explain ? 1 : 0);
        return {
            feed: (bytes) => {
                const pointer = e.korvel_plant_input(bytes.length);
                new Uint8Array(e.memory.buffer, pointer, bytes.length).set(bytes);
                return e.korvel_plant_feed() === 1;
            },
            take: () => {
                const size = e.korvel_plant_output_size();
                const out = new Uint8Array(e.memory.buffer, e.korvel_plant_output(), size).slice();
                e.korvel_plant_taken();
                return out;
            },
            finish: () => e.korvel_plant_finish() === 1,
            fault: () => {
                const size = e.korvel_plant_fault();
                return size > 0 ? this.text(e.korvel_plant_fault_text(), size) : '';
            },
            summary: () => ({
                rows: e.korvel_plant_summary(0),
                faultyRows: e.korvel_plant_summary(1),
                notedFields: e.korvel_plant_summary(2),
                encoding: ['UTF-8', 'UTF-8 BOM', 'UTF-16 LE', 'UTF-16 BE', 'GB18030'][
                    e.korvel_plant_summary(3)],
                separator: e.korvel_plant_summary(4) === 1 ? 'tab' : 'comma',
            }),
        };
    }

    // The working of the texts given to the last calculate: korvel-calc's --explain block.
    working() {
        const size = this.exports.korvel_working();
        return this.text(this.exports.korvel_working_text(), size);
    }
};
