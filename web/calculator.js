// The calculation module's interface for JavaScript, shared by the page and the tests under
// node: six field texts in, the panel's outcome out, through the module's exports (see
// export.cpp). A classic script: it defines one global, KorvelCalculator.
'use strict';

globalThis.KorvelCalculator = class KorvelCalculator {
    static KINDS = ['result', 'missing', 'limit', 'error'];

    // bytes: the .wasm file. The module imports nothing.
    static async load(bytes) {
        const {instance} = await WebAssembly.instantiate(bytes, {});
        instance.exports._initialize();
        return new KorvelCalculator(instance.exports);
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

    // The working of the texts given to the last calculate: korvel-calc's --explain block.
    working() {
        const size = this.exports.korvel_working();
        return this.text(this.exports.korvel_working_text(), size);
    }
};
