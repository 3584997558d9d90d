// The plant list below the dialog: a list opened or dropped is read by the plant-list core in
// the module, as korvel-calc --csv reads it, in slices between which the page stays live (a
// progress bar shows how far it is). The output, byte for byte korvel-calc's, is kept to be
// saved; its first rows are shown as a table, each row's outcome marked, notes flagged.
// Nothing leaves the machine: the file is read through the browser's File object only.
'use strict';

(() => {
    const byId = (id) => document.getElementById(id);
    const section = byId('plant');
    const fileInput = byId('plant-file');
    const explain = byId('plant-explain');
    const sheetLine = byId('plant-sheet-line');
    const sheetChoice = byId('plant-sheet');
    const progressLine = byId('plant-progress-line');
    const progress = byId('plant-progress');
    const status = byId('plant-status');
    const saveLine = byId('plant-save-line');
    const save = byId('plant-save');
    const printSheets = byId('plant-print');
    const printNote = byId('plant-print-note');
    // The most sheets the page prints in one job (web/sheet_export.h).
    const MOST_SHEETS = 1000;
    const rowsBox = byId('plant-rows');
    const table = byId('plant-table');
    const noteLine = byId('plant-note');

    // The table lists this many rows at most; the saved output holds every row.
    const SHOWN_ROWS = 1000000;
    // Bytes read per slice, and the work done between two chances for the page to draw.
    const SLICE_BYTES = 128 * 1024;
    const SLICE_MS = 24;
    const BLOB_BYTES = 4 * 1024 * 1024;
    // What a table cell shows of a field, and its tooltip: a field of many megabytes would
    // take the tab down with it. The saved output keeps every byte.
    const CELL_CHARS = 200;
    const TOOLTIP_CHARS = 2000;
    const cut = (text, most) => (text.length > most ? `${text.slice(0, most)}…` : text);

    // A chance for the page to draw and take input: a message to itself, not a timer, so
    // that a long list is not slowed by timer clamping.
    const channel = new MessageChannel();
    const waiting = [];
    channel.port1.onmessage = () => waiting.shift()?.();
    const yieldToPage = () => new Promise((resolve) => {
        waiting.push(resolve);
        channel.port2.postMessage(null);
    });

    // Where each record of the output begins, found by one pass over its bytes as they come:
    // a record ends at CR LF, LF or CR outside quotes. korvel-calc quotes every field that
    // holds a quote, so a quote outside a quoted field cannot occur and each quote toggles.
    // The next quote, CR and LF are found with indexOf, which the browser runs natively, not
    // byte by byte in script (a 10,000-row list is read in at most 1 s).
    class RecordStarts {
        constructor() {
            this.starts = [0];
            this.size = 0;
            this.quoted = false;
            this.afterCr = false;
        }
        add(bytes) {
            const starts = this.starts;
            const base = this.size;
            const n = bytes.length;
            const next = (byte, from) => {
                const at = bytes.indexOf(byte, from);
                return at < 0 ? n : at;
            };
            let i = 0;
            if (this.afterCr && n > 0) {
                this.afterCr = false;
                if (bytes[0] === 0x0A) {
                    starts[starts.length - 1] = base + 1;
                    i = 1;
                }
            }
            let quote = next(0x22, i);
            let cr = next(0x0D, i);
            let lf = next(0x0A, i);
            while (i < n) {
                const end = Math.min(cr, lf);
                if (this.quoted && quote === n) {
                    break;  // the quoted field goes on in the next bytes
                }
                if (this.quoted || quote < end) {
                    // A quote that opens or closes a quoted field.
                    this.quoted = !this.quoted;
                    i = quote + 1;
                } else if (end === n) {
                    break;
                } else if (cr + 1 === lf && lf < n) {
                    starts.push(base + lf + 1);
                    i = lf + 1;
                } else {
                    starts.push(base + end + 1);
                    this.afterCr = end === cr && end + 1 === n;
                    i = end + 1;
                }
                quote = quote < i ? next(0x22, i) : quote;
                cr = cr < i ? next(0x0D, i) : cr;
                lf = lf < i ? next(0x0A, i) : lf;
            }
            this.size += n;
        }
        // The number of records; a record's bytes run from starts[i] to starts[i + 1].
        get count() {
            return this.starts[this.starts.length - 1] === this.size
                ? this.starts.length - 1 : this.starts.length;
        }
        end(record) {
            return record + 1 < this.starts.length ? this.starts[record + 1] : this.size;
        }
    }

    // Reads records of the output into rows of fields, as a spreadsheet reads it: fields
    // split by the separator, quoted fields with doubled quotes, records ended by CR LF, LF or
    // CR. Keeps the first `limit` rows. A record without a quote is split at once; one with
    // quotes is read a field at a time.
    class OutputRows {
        constructor(limit) {
            this.limit = limit;
            this.rows = [];
            this.decoder = new TextDecoder('utf-8', {ignoreBOM: false});
            this.separator = null;
            this.pending = '';
        }
        add(bytes, last = false) {
            if (this.rows.length >= this.limit) {
                return;
            }
            const text = this.pending + this.decoder.decode(bytes, {stream: !last});
            if (this.separator === null) {
                const end = text.search(/[\r\n]/);
                if (end < 0 && !last) {
                    this.pending = text;
                    return;
                }
                this.separator = (end < 0 ? text : text.slice(0, end)).includes('\t') ? '\t' : ',';
            }
            const n = text.length;
            // The next quote, CR and LF at or after a place, each found once and again only
            // when passed, so that a long text is scanned once.
            const next = {'"': -2, '\r': -2, '\n': -2};
            const after = (c, at) => {
                if (next[c] !== -1 && next[c] < at) {
                    next[c] = text.indexOf(c, at);
                }
                return next[c] < 0 ? Infinity : next[c];
            };
            let at = 0;
            while (at < n && this.rows.length < this.limit) {
                const end = Math.min(after('\r', at), after('\n', at));
                // A record whose end has not come yet, or a CR whose LF may follow: later.
                if (end === Infinity ? !last : (end === n - 1 && text[end] === '\r' && !last)) {
                    break;
                }
                const stop = Math.min(end, n);
                if (after('"', at) >= stop) {
                    this.rows.push(text.slice(at, stop).split(this.separator));
                    at = stop + (text[stop] === '\r' && text[stop + 1] === '\n' ? 2 : 1);
                    continue;
                }
                const record = this.quoted(text, at, last);
                if (record === null) {
                    break;
                }
                this.rows.push(record.fields);
                at = record.next;
            }
            this.pending = this.rows.length < this.limit ? text.slice(at) : '';
        }
        // The record from `at`, field by field; null when it ends beyond the text (and the
        // text is not the last).
        quoted(text, at, last) {
            const n = text.length;
            const fields = [];
            let i = at;
            for (;;) {
                let field = '';
                if (text[i] === '"') {
                    // A quoted field: up to the quote that is not doubled.
                    let from = i + 1;
                    for (;;) {
                        const quote = text.indexOf('"', from);
                        if (quote < 0 || (quote + 1 === n && !last)) {
                            if (!last) {
                                return null;
                            }
                            field += text.slice(from, quote < 0 ? n : quote);
                            i = n;
                            break;
                        }
                        field += text.slice(from, quote);
                        if (text[quote + 1] === '"') {
                            field += '"';
                            from = quote + 2;
                            continue;
                        }
                        i = quote + 1;
                        break;
                    }
                }
                // The rest of the field, up to the separator or the record's end.
                let stop = i;
                while (stop < n && text[stop] !== this.separator && text[stop] !== '\r' &&
                    text[stop] !== '\n') {
                    ++stop;
                }
                field += text.slice(i, stop);
                fields.push(field);
                if (stop < n && text[stop] === this.separator) {
                    i = stop + 1;
                    continue;
                }
                if (stop >= n) {
                    return last ? {fields, next: n} : null;
                }
                if (text[stop] === '\r' && stop + 1 === n && !last) {
                    return null;
                }
                return {fields, next: stop + (text[stop] === '\r' && text[stop + 1] === '\n' ? 2 : 1)};
            }
        }
    }

    const escape = (text) => text.replace(/[&<>"]/g,
        (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'})[c]);

    // The rows as a table: the header as given, a row's outcome as its class (a fault, a
    // message, a result), a row with a warning marked with ※, info notes shown without a
    // mark. Only the rows in view (and a few around them) are in the document, read back from
    // the saved output as they come into view, every row one fixed height, so that a list of
    // a million rows scrolls as a short one. A notes cell, clicked or entered, shows its whole
    // note below the table.
    const ROW_HEIGHT = 20;
    // {blob, records, separator, headerAt, outcomeAt, notesAt, rows}: the header is record
    // headerAt, after the title rows above it.
    let shown = null;
    let drawing = 0;
    // The rows the table holds now, from `first` up to `last` of `shown`: a scroll that keeps
    // them (sideways, or within the rows drawn beyond the view) leaves the table as it is, so
    // that a click on a cell is never lost to a redrawing between its press and its release.
    let drawn = null;
    // The level of a notes cell, from the label Korvel puts before each level's notes.
    const noteLevel = (notes) => (notes === '' ? '' : notes.startsWith('【提示】') ? 'info' : 'warning');
    function rowHtml(row, index) {
        const outcome = row[shown.outcomeAt] ?? '';
        const level = noteLevel(row[shown.notesAt] ?? '');
        const cells = row.map((field, at) => {
            const title = field.length > 12 ? ` title="${escape(cut(field, TOOLTIP_CHARS))}"` : '';
            const text = escape(cut(field, CELL_CHARS));
            if (at === shown.notesAt && field !== '') {
                const mark = level === 'warning'
                    ? '<span class="mark" aria-label="警告 / warning">※</span>' : '';
                return `<td class="note ${level}" tabindex="0"${title}>${mark}${text}</td>`;
            }
            return `<td${title}>${text}</td>`;
        }).join('');
        const warned = level === 'warning' ? ' warned' : '';
        return `<tr class="outcome-${escape(outcome)}${warned}" data-row="${index}">` +
            `<th scope="row">${index + 1}</th>${cells}</tr>`;
    }
    // The records from `first` up to `last` (the header is record 0) as rows of fields.
    async function readRecords(first, last) {
        const {blob, records} = shown;
        const bytes = await blob.slice(records.starts[first], records.end(last - 1)).arrayBuffer();
        const rows = new OutputRows(Infinity);
        rows.separator = shown.separator;
        // The header's bytes may begin with a byte-order mark, which the reader drops.
        rows.add(new Uint8Array(bytes), true);
        return rows.rows;
    }
    async function drawRows() {
        if (shown === null) {
            return;
        }
        const mine = ++drawing;
        const total = shown.rows;
        const view = rowsBox.clientHeight || 400;
        const first = Math.min(total, Math.max(0, Math.floor(rowsBox.scrollTop / ROW_HEIGHT) - 10));
        const last = Math.min(total, first + Math.ceil(view / ROW_HEIGHT) + 20);
        if (drawn !== null && drawn.shown === shown && drawn.first === first && drawn.last === last) {
            return;
        }
        const at = shown.headerAt + 1;
        const rows = last > first ? await readRecords(at + first, at + last) : [];
        if (mine !== drawing) {
            return;  // scrolled on meanwhile: a later drawing shows the rows now in view
        }
        drawn = {shown, first, last};
        tableBody.innerHTML = rows.map((row, i) => rowHtml(row, first + i)).join('');
        // The rows out of view, as two empty rows of their height (set through the style
        // object: the page's policy refuses style attributes).
        for (const [count, place] of [[first, 'afterbegin'], [total - last, 'beforeend']]) {
            if (count > 0) {
                const spacer = document.createElement('tr');
                spacer.className = 'spacer';
                spacer.setAttribute('aria-hidden', 'true');
                spacer.style.height = `${count * ROW_HEIGHT}px`;
                tableBody.insertAdjacentElement(place, spacer);
            }
        }
    }
    const tableBody = document.createElement('tbody');
    rowsBox.addEventListener('scroll', () => requestAnimationFrame(drawRows));

    // The whole note of a row, below the table: a cell shows only what its width holds.
    async function showNote(cell) {
        const index = Number(cell.parentElement.dataset.row);
        const record = shown.headerAt + 1 + index;
        const [row] = await readRecords(record, record + 1);
        noteLine.textContent = `第 ${index + 1} 行 / row ${index + 1}：${row?.[shown.notesAt] ?? ''}`;
        noteLine.className = noteLevel(row?.[shown.notesAt] ?? '');
        noteLine.hidden = false;
    }
    tableBody.addEventListener('click', (event) => {
        const cell = event.target.closest('td.note');
        if (cell !== null) {
            showNote(cell);
        }
    });
    tableBody.addEventListener('keydown', (event) => {
        const cell = event.target.closest('td.note');
        if (cell !== null && (event.key === 'Enter' || event.key === ' ')) {
            event.preventDefault();
            showNote(cell);
        }
    });

    // `separator` is the one the core read the list with: a tab inside a quoted header name of
    // a comma list does not make it a tab list.
    // `titleRows`: the rows above the header, carried through as they were.
    async function showRows(blob, records, separator, titleRows) {
        const header = (await (async () => {
            const bytes = await blob.slice(0, records.end(titleRows)).arrayBuffer();
            const reader = new OutputRows(titleRows + 1);
            reader.separator = separator;
            reader.add(new Uint8Array(bytes), true);
            return reader;
        })());
        const names = header.rows[titleRows] ?? [];
        // Korvel's columns: the outcome followed by the rule (a column of the user's may be
        // called outcome too), and the notes after them.
        const outcomeAt = names.findIndex((name, at) => name === 'outcome' && names[at + 1] === 'rule');
        // A browser cannot lay out a table of many millions of rows: the first million show.
        const total = records.count - 1 - titleRows;
        const rows = Math.min(total, SHOWN_ROWS);
        shown = {blob, records, separator: header.separator, headerAt: titleRows, rows,
            outcomeAt, notesAt: names.indexOf('notes', outcomeAt)};
        noteLine.hidden = true;
        const columns = names.map((name) => `<col class="column-${escape(cut(name, CELL_CHARS))}">`)
            .join('');
        table.innerHTML = `<colgroup><col class="column-number">${columns}</colgroup>` +
            `<thead><tr><th scope="col">#</th>${names.map((name) =>
                `<th scope="col">${escape(cut(name, CELL_CHARS))}</th>`).join('')}</tr></thead>`;
        table.append(tableBody);
        tableBody.replaceChildren();
        const caption = header.rows.slice(0, titleRows)
            .map((title) => cut(title.filter((field) => field !== '').join(' '), CELL_CHARS));
        if (total > rows) {
            caption.push(`表中列出前 ${rows} 行，共 ${total} 行；保存的结果包含全部行。 / The ` +
                `table lists the first ${rows} of ${total} rows; the saved output holds them all.`);
        }
        if (caption.length > 0) {
            table.createCaption().textContent = caption.join('\n');
        }
        rowsBox.hidden = false;
        rowsBox.scrollTop = 0;
        await drawRows();
    }

    // What the output is saved as: the list's name with "-korvel" before its extension.
    const outputName = (name) => {
        const dot = name.lastIndexOf('.');
        return dot > 0 ? `${name.slice(0, dot)}-korvel${name.slice(dot)}` : `${name}-korvel.csv`;
    };

    let generation = 0;  // a new list stops the run of the one before
    let listFile = null;  // the list read last, read again on another of its sheets
    let saved = null;  // {blob, name} of the last complete output
    let savedUrl = null;

    // Reads a list (a workbook's sheet of that name, else its first shown); a file the browser
    // cannot read (changed or removed meanwhile, or an output too large to read back) ends with
    // its reason, never with the page stuck at "reading".
    async function readList(file, sheet = '') {
        const mine = generation + 1;
        listFile = file;
        sheetLine.hidden ||= sheet === '';
        try {
            await readListOrThrow(file, sheet);
        } catch (error) {
            if (mine !== generation) {
                return;
            }
            progressLine.hidden = true;
            saveLine.hidden = true;
            saved = null;
            status.textContent = `${file.name}：无法读取（${error.name}）/ cannot be read ` +
                `(${error.name}: ${error.message})`;
            status.classList.add('fault');
        }
    }

    // A workbook of several worksheets offers them all, in its order, hidden ones marked (as
    // korvel-calc --sheet reads any of them by name), the one read chosen.
    function offerSheets({sheets, sheet}) {
        sheetChoice.replaceChildren(...sheets.map(({name, hidden}) =>
            new Option(hidden ? `${name}（隐藏 / hidden）` : name, name)));
        sheetChoice.selectedIndex = sheets.findIndex(({name}) => name === sheet);
        sheetLine.hidden = sheets.length < 2;
    }
    sheetChoice.addEventListener('change', () => readList(listFile, sheetChoice.value));

    async function readListOrThrow(file, sheet) {
        const mine = ++generation;
        saved = null;
        saveLine.hidden = true;
        rowsBox.hidden = true;
        noteLine.hidden = true;
        table.replaceChildren();
        progress.value = 0;
        progressLine.hidden = false;
        status.classList.remove('fault');
        status.textContent = `正在读取 ${file.name} … / reading ${file.name} …`;
        const calculator = await KorvelCalculator.ready;
        if (mine !== generation) {
            return;
        }
        if (calculator === null) {
            progressLine.hidden = true;
            status.textContent = '本页需要 WebAssembly 才能计算。 / This page needs WebAssembly ' +
                'to calculate.';
            return;
        }
        const started = performance.now();
        const run = calculator.plantList({explain: explain.checked, sheets: true});
        // The output in blobs of a few megabytes: the saved output is joined from them
        // without a copy, and no one step copies it all.
        const output = [];
        let parts = [];
        let partsSize = 0;
        const keep = () => {
            output.push(new Blob(parts));
            parts = [];
            partsSize = 0;
        };
        const records = new RecordStarts();
        const take = () => {
            const bytes = run.take();
            if (bytes.length > 0) {
                parts.push(bytes);
                partsSize += bytes.length;
                if (partsSize >= BLOB_BYTES) {
                    keep();
                }
                records.add(bytes);
            }
        };
        let going = true;
        let sliceStart = performance.now();
        // A workbook, told by its first bytes: its sheet's CSV goes to the run.
        let workbook = null;
        const start = new Uint8Array(await file.slice(0, 8).arrayBuffer());
        if (calculator.workbookKind(start) !== 'text') {
            workbook = await calculator.readWorkbook(file, (csv) => {
                if (mine !== generation) {
                    return false;  // the module's run is the next list's now
                }
                going = run.feed(csv);
                take();
                return going;
            }, sheet);
            if (mine !== generation) {
                return;
            }
            offerSheets(workbook);
            if (workbook.fault !== '') {
                progressLine.hidden = true;
                status.textContent = `${file.name}：${workbook.fault}`;
                status.classList.add('fault');
                return;
            }
        }
        for (let at = 0; at < file.size && going && workbook === null; at += SLICE_BYTES) {
            const bytes = new Uint8Array(await file.slice(at, at + SLICE_BYTES).arrayBuffer());
            if (mine !== generation) {
                return;
            }
            going = run.feed(bytes);
            take();
            if (performance.now() - sliceStart > SLICE_MS) {
                progress.value = Math.min(1, (at + bytes.length) / file.size);
                await yieldToPage();
                if (mine !== generation) {
                    return;
                }
                sliceStart = performance.now();
            }
        }
        const whole = going && run.finish();
        take();
        keep();
        progressLine.hidden = true;
        const fault = run.fault();
        if (!whole) {
            status.textContent = `${file.name}：${fault || '无法读取 / cannot be read'}`;
            status.classList.add('fault');
            return;
        }
        const summary = run.summary();
        const blob = new Blob(output, {type: 'text/csv'});
        await showRows(blob, records, summary.separator === 'tab' ? '\t' : ',', summary.titleRows);
        if (mine !== generation) {
            return;
        }
        saved = {blob, name: outputName(file.name)};
        // One sheet for each row with a result or a limit message.
        const sheets = calculator.listedSheets();
        printSheets.disabled = sheets === 0 || sheets > MOST_SHEETS;
        printNote.hidden = sheets <= MOST_SHEETS;
        printNote.textContent = `${sheets} 页计算书超过一次打印的 ${MOST_SHEETS} 页：请用 ` +
            `korvel-calc --sheets。 / ${sheets} sheets are more than the ${MOST_SHEETS} of one ` +
            'print job: use korvel-calc --sheets.';
        // A workbook opened is saved as a workbook, written from the output once the table is
        // drawn: the table comes first (a 10,000-row workbook is read in at most 1 s), and
        // "save" is offered when the workbook is ready, a moment later.
        saveLine.hidden = workbook !== null || saved === null;
        const seconds = ((performance.now() - started) / 1000).toFixed(2);
        // A list read as GB18030 says so, and why, once.
        const encodingNote = run.encodingNote();
        // What was computed, as korvel-calc's closing line counts it.
        const s = summary;
        status.textContent = `${file.name}：${s.rows} 行：${s.results} 行有结果，${s.limits} 行超出` +
            `限制，${s.errors} 行报错，${s.incomplete} 行参数不全，${s.faultyRows} 行无法计算，` +
            `${s.rowsWithWarnings} 行有警告；${s.notedFields} 个字段只读了开头的数（${s.encoding}，` +
            `${seconds} 秒）。 / ${s.rows} rows: ${s.results} results, ${s.limits} limit messages, ` +
            `${s.errors} error messages, ${s.incomplete} incomplete, ${s.faultyRows} not ` +
            `computed, ${s.rowsWithWarnings} with warnings; ${s.notedFields} fields not wholly a ` +
            `number (${s.encoding}, ${seconds} s).` +
            (s.titleRows === 0 ? '' : ` 表头上方的 ${s.titleRows} 行原样保留 / the ` +
                `${s.titleRows} rows above the header kept as they are.`) +
            (s.replacedColumns ? ' 上次算出的列已重新写出 / the columns of an earlier run ' +
                'written afresh.' : '') +
            (encodingNote === '' ? '' : ` 按 GB18030 读取 / ${encodingNote}`);
        if (workbook !== null) {
            const written = await calculator.writeWorkbook(blob, {
                tab: summary.separator === 'tab', titleRows: summary.titleRows,
                sheet: workbook.sheet});
            if (mine !== generation) {
                return;
            }
            saved = written.blob ? {blob: written.blob, name: outputName(file.name)} : null;
            saveLine.hidden = saved === null;
        }
    }

    save.addEventListener('click', () => {
        if (saved === null) {
            return;
        }
        if (savedUrl !== null) {
            URL.revokeObjectURL(savedUrl);
        }
        savedUrl = URL.createObjectURL(saved.blob);
        const link = document.createElement('a');
        link.href = savedUrl;
        link.download = saved.name;
        link.click();
    });

    printSheets.addEventListener('click', async () => {
        const calculator = await KorvelCalculator.ready;
        if (calculator === null || saved === null) {
            return;
        }
        KorvelPage.adoptSheetStyle(calculator);
        const sheets = calculator.sheet(KorvelPage.sheetOptions(), {list: true, part: 'body'});
        if (sheets.fault) {
            status.textContent = sheets.fault;
            return;
        }
        KorvelPage.printSheets(sheets.text);
    });

    fileInput.addEventListener('change', () => {
        if (fileInput.files.length > 0) {
            readList(fileInput.files[0]);
        }
    });

    // A file dropped anywhere on the page is a plant list; text dropped into a field stays the
    // field's.
    const carriesFile = (event) => Array.from(event.dataTransfer?.types ?? []).includes('Files');
    document.addEventListener('dragover', (event) => {
        if (carriesFile(event)) {
            event.preventDefault();
            event.dataTransfer.dropEffect = 'copy';
            section.classList.add('dropping');
        }
    });
    document.addEventListener('dragleave', () => section.classList.remove('dropping'));
    document.addEventListener('drop', (event) => {
        if (!carriesFile(event)) {
            return;
        }
        event.preventDefault();
        section.classList.remove('dropping');
        if (event.dataTransfer.files.length > 0) {
            readList(event.dataTransfer.files[0]);
        }
    });
})();
