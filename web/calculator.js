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

    // A plant list read as korvel-calc --csv reads it. feed(bytes) the list's bytes, any
    // number at a time (false once the list has stopped); take() the output's bytes since the
    // last take; finish() at the end (true when the output is whole); then fault() (why the
    // list stopped, or ''), encodingNote() (why it was read as GB18030, or '') and summary().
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
            encodingNote: () => {
                const size = e.korvel_plant_encoding();
                return size > 0 ? this.text(e.korvel_plant_encoding_text(), size) : '';
            },
            summary: () => ({
                rows: e.korvel_plant_summary(0),
                faultyRows: e.korvel_plant_summary(1),
                notedFields: e.korvel_plant_summary(2),
                encoding: ['UTF-8', 'UTF-8 BOM', 'UTF-16 LE', 'UTF-16 BE', 'GB18030'][
                    e.korvel_plant_summary(3)],
                separator: e.korvel_plant_summary(4) === 1 ? 'tab' : 'comma',
                results: e.korvel_plant_summary(5),
                limits: e.korvel_plant_summary(6),
                errors: e.korvel_plant_summary(7),
                incomplete: e.korvel_plant_summary(8),
                rowsWithWarnings: e.korvel_plant_summary(9),
                warnings: e.korvel_plant_summary(10),
                infos: e.korvel_plant_summary(11),
                titleRows: e.korvel_plant_summary(12),
                replacedColumns: e.korvel_plant_summary(13) === 1,
            }),
        };
    }

    // The working of the texts given to the last calculate: korvel-calc's --explain block.
    working() {
        const size = this.exports.korvel_working();
        return this.text(this.exports.korvel_working_text(), size);
    }
};
