// The calculation module's interface for JavaScript, shared by the page and the tests under
// node: six field texts in, the panel's outcome out, through the module's exports (see
// export.cpp). A classic script: it defines one global, KorvelCalculator.
'use strict';

globalThis.KorvelCalculator = class KorvelCalculator {
    static KINDS = ['result', 'missing', 'limit', 'error'];
    // A workbook's data goes to the module a mebibyte at a time.
    static PIECE_BYTES = 1 << 20;
    static XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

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
        this.workbookReads = 0;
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
    // With `sheets`, each row that gets a calculation sheet keeps it for sheet({list: true}).
    plantList({explain = false, sheets = false} = {}) {
        const e = this.exports;
        e.korvel_plant_start(explain ? 1 : 0, sheets ? 1 : 0);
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

    // The calculation sheets (计算书), as korvel-calc --sheets writes them: of the texts given to
    // the last calculate, or with `list` of the last plant list's rows. `options` are texts:
    // project, date, margin (储备系数, '' for none), number and name (of the one conveyor),
    // people ([{name, date}] for 设计, 校核, 审核). `part` is 'document', 'body' or 'style'.
    // Returns {text} or {fault} (a margin that is none).
    sheet(options, {list = false, part = 'document'} = {}) {
        const e = this.exports;
        const people = options.people ?? [];
        const texts = [options.project, options.date, options.margin, options.number,
            options.name, ...[0, 1, 2].map((i) => people[i]?.name),
            ...[0, 1, 2].map((i) => people[i]?.date)];
        texts.forEach((text, field) => {
            const bytes = this.encoder.encode(text ?? '');
            const pointer = e.korvel_sheet_field(field, bytes.length);
            new Uint8Array(e.memory.buffer, pointer, bytes.length).set(bytes);
        });
        const which = ['document', 'body', 'style'].indexOf(part);
        const size = list ? e.korvel_sheet_list(which) : e.korvel_sheet_single(which);
        const text = this.text(e.korvel_sheet_text(), e.korvel_sheet_text_size());
        return size < 0 ? {fault: text} : {text};
    }

    // The number of rows of the last plant list that get a sheet.
    listedSheets() {
        return this.exports.korvel_sheet_list_count();
    }

    // What a file's first bytes say it is: 'text' (a CSV list), 'zip' (a workbook, when it
    // holds xl/workbook.xml) or 'compound' (an old .xls, or a workbook with a password).
    workbookKind(bytes) {
        const e = this.exports;
        const pointer = e.korvel_workbook_input(bytes.length);
        new Uint8Array(e.memory.buffer, pointer, bytes.length).set(bytes);
        return ['text', 'zip', 'compound'][e.korvel_workbook_kind(bytes.length)];
    }

    // A workbook (a Blob) read as korvel-calc reads one: the worksheet named `sheet`, or its
    // first that is shown, as CSV text handed to onCsv(bytes) piece by piece (false from it
    // stops the reading). The module asks for bytes of the file and for each entry's data,
    // which the browser's DecompressionStream inflates. Returns {fault: why it stopped, or '',
    // sheet: its name, sheets: [{name, hidden}], the workbook's worksheets in its order}.
    // The module reads one workbook at a time: a reading started meanwhile ends this one.
    async readWorkbook(file, onCsv, sheet = '') {
        const e = this.exports;
        const mine = ++this.workbookReads;
        const superseded = {fault: 'another workbook is being read', sheet: '', sheets: []};
        const give = (bytes) => {
            const pointer = e.korvel_workbook_input(bytes.length);
            new Uint8Array(e.memory.buffer, pointer, bytes.length).set(bytes);
        };
        let going = true;
        const takeCsv = () => {
            const size = e.korvel_workbook_csv_size();
            if (size > 0 && going) {
                const csv = new Uint8Array(e.memory.buffer, e.korvel_workbook_csv(), size).slice();
                e.korvel_workbook_csv_taken();
                going = onCsv(csv) !== false;
            }
            return going;
        };
        give(this.encoder.encode(sheet));
        e.korvel_workbook_start(file.size, sheet === '' ? 0 : 1);
        for (let kind = e.korvel_workbook_next(); kind < 2 && going;
            kind = e.korvel_workbook_next()) {
            const offset = e.korvel_workbook_offset();
            const slice = file.slice(offset, offset + e.korvel_workbook_size());
            if (kind === 0) {
                const bytes = new Uint8Array(await slice.arrayBuffer());
                if (mine !== this.workbookReads) {
                    return superseded;
                }
                give(bytes);
                e.korvel_workbook_give();
                continue;
            }
            let stream = slice.stream();
            if (e.korvel_workbook_deflated() === 1) {
                stream = stream.pipeThrough(new DecompressionStream('deflate-raw'));
            }
            const reader = stream.getReader();
            try {
                for (;;) {
                    const {done, value} = await reader.read();
                    if (mine !== this.workbookReads) {
                        reader.cancel().catch(() => {});
                        return superseded;
                    }
                    if (done) {
                        e.korvel_workbook_end_entry();
                        break;
                    }
                    for (let at = 0; at < value.length; at += KorvelCalculator.PIECE_BYTES) {
                        give(value.subarray(at, at + KorvelCalculator.PIECE_BYTES));
                        e.korvel_workbook_give();
                        if (!takeCsv() || e.korvel_workbook_next() !== 1) {
                            break;
                        }
                    }
                    if (!going || e.korvel_workbook_next() !== 1) {
                        reader.cancel().catch(() => {});
                        break;
                    }
                }
            } catch (error) {
                if (mine !== this.workbookReads) {
                    return superseded;
                }
                give(this.encoder.encode(`compressed data damaged (${error.message})`));
                e.korvel_workbook_damaged();
            }
            takeCsv();
        }
        takeCsv();
        const faultSize = e.korvel_workbook_fault();
        const fault = faultSize > 0 ? this.text(e.korvel_workbook_text(), faultSize) : '';
        // A name's size first: asking for it puts the name where korvel_workbook_text points.
        const named = (size) => this.text(e.korvel_workbook_text(), size);
        const read = this.workbookSheet();
        const sheets = Array.from({length: e.korvel_workbook_sheet_count()}, (_, i) => ({
            name: named(e.korvel_workbook_sheet_name(i)),
            hidden: e.korvel_workbook_sheet_hidden(i) === 1,
        }));
        return {fault, sheet: read, sheets};
    }

    // The name of the sheet the workbook read last reads, once it is known ('' before).
    workbookSheet() {
        const e = this.exports;
        const size = e.korvel_workbook_sheet();
        return this.text(e.korvel_workbook_text(), size);
    }

    // A plant list's CSV output (a Blob) as a workbook, as korvel-calc -o FILE.xlsx writes it,
    // with its entries in stored deflate blocks: {blob} or {fault}. tab: separated by tabs;
    // titleRows: the rows above the header; sheet: the sheet's name.
    async writeWorkbook(csv, {tab = false, titleRows = 0, sheet = ''} = {}) {
        const e = this.exports;
        const put = (bytes) => {
            const pointer = e.korvel_write_input(bytes.length);
            new Uint8Array(e.memory.buffer, pointer, bytes.length).set(bytes);
        };
        put(this.encoder.encode(sheet));
        e.korvel_write_start(tab ? 1 : 0, titleRows);
        const parts = [];
        const take = () => {
            const size = e.korvel_write_output_size();
            if (size > 0) {
                parts.push(new Uint8Array(e.memory.buffer, e.korvel_write_output(), size).slice());
                e.korvel_write_taken();
            }
        };
        let whole = true;
        for (let at = 0; at < csv.size && whole; at += KorvelCalculator.PIECE_BYTES) {
            const piece = csv.slice(at, at + KorvelCalculator.PIECE_BYTES);
            put(new Uint8Array(await piece.arrayBuffer()));
            whole = e.korvel_write_feed() === 1;
            take();
        }
        whole = whole && e.korvel_write_finish() === 1;
        take();
        if (!whole) {
            const size = e.korvel_write_fault();
            return {fault: size > 0 ? this.text(e.korvel_write_fault_text(), size) :
                'cannot write'};
        }
        return {blob: new Blob(parts, {type: KorvelCalculator.XLSX_TYPE})};
    }

    // The working of the texts given to the last calculate: korvel-calc's --explain block.
    working() {
        const size = this.exports.korvel_working();
        return this.text(this.exports.korvel_working_text(), size);
    }
};
