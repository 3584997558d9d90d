// Workbooks in the page: the plant-list core's workbook reader and writer, driven by the
// page's script. The module inflates and deflates nothing: the reader asks for bytes of the
// file and for an entry's inflated data (which the page gets from the browser's
// DecompressionStream), and its CSV goes to the page, which feeds it to the plant list as it
// feeds a CSV file's bytes. The writer keeps the entries in stored deflate blocks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plant/xlsx_read.h"
#include "plant/xlsx_write.h"

#define KORVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

struct Reading {
    std::unique_ptr<korvel::plant::WorkbookReader> reader;
    korvel::plant::WorkbookReader::Request request;
    std::string input;
    std::string csv;
    std::string text;  // a fault's text, the sheet's name
};
std::unique_ptr<Reading> reading;

struct Writing {
    std::unique_ptr<korvel::plant::WorkbookWriter> writer;
    std::string input;
    std::string output;
    std::string fault;
};
std::unique_ptr<Writing> writing;

}  // namespace

// What a file's first bytes (written to korvel_workbook_input) say: 0 text, 1 zip, 2 an OLE
// compound file.
KORVEL_EXPORT(korvel_workbook_kind) int korvel_workbook_kind(int size) {
    if (reading == nullptr) {
        return 0;
    }
    return static_cast<int>(korvel::plant::KindOf(
        std::string_view(reading->input).substr(0, static_cast<std::size_t>(size))));
}

// Starts reading a workbook of `size` bytes: with `named`, the sheet named as written to
// korvel_workbook_input, else its first worksheet that is shown.
KORVEL_EXPORT(korvel_workbook_start) void korvel_workbook_start(double size, int named) {
    std::string sheet = named != 0 && reading != nullptr ? reading->input : std::string();
    reading = std::make_unique<Reading>();
    Reading& r = *reading;
    r.reader = std::make_unique<korvel::plant::WorkbookReader>(
        static_cast<std::uint64_t>(size), std::move(sheet),
        [&r](std::string_view csv) {
            r.csv += csv;
            return true;
        },
        [](korvel::plant::NoticeKind, const korvel::plant::Report&) {});
}

// What the reader needs next: 0 bytes of the file, 1 an entry's data, 2 nothing more (the
// sheet is read), 3 a fault; then korvel_workbook_offset, _size and _deflated.
KORVEL_EXPORT(korvel_workbook_next) int korvel_workbook_next() {
    if (reading == nullptr || reading->reader == nullptr) {
        return 3;
    }
    reading->request = reading->reader->Next();
    return static_cast<int>(reading->request.kind);
}

KORVEL_EXPORT(korvel_workbook_offset) double korvel_workbook_offset() {
    return reading != nullptr ? static_cast<double>(reading->request.offset) : 0;
}

KORVEL_EXPORT(korvel_workbook_size) double korvel_workbook_size() {
    return reading != nullptr ? static_cast<double>(reading->request.size) : 0;
}

KORVEL_EXPORT(korvel_workbook_deflated) int korvel_workbook_deflated() {
    return reading != nullptr && reading->request.deflated ? 1 : 0;
}

// Room for `size` bytes: the file's bytes asked for, or a piece of an entry's data.
KORVEL_EXPORT(korvel_workbook_input) char* korvel_workbook_input(int size) {
    if (size < 0) {
        return nullptr;
    }
    if (reading == nullptr) {
        reading = std::make_unique<Reading>();
    }
    reading->input.assign(static_cast<std::size_t>(size), '\0');
    return reading->input.data();
}

// Hands the reader the bytes written to korvel_workbook_input.
KORVEL_EXPORT(korvel_workbook_give) void korvel_workbook_give() {
    if (reading != nullptr && reading->reader != nullptr) {
        reading->reader->Give(reading->input);
    }
}

KORVEL_EXPORT(korvel_workbook_end_entry) void korvel_workbook_end_entry() {
    if (reading != nullptr && reading->reader != nullptr) {
        reading->reader->EndEntry();
    }
}

// The browser's inflater failed: the reason is in korvel_workbook_input.
KORVEL_EXPORT(korvel_workbook_damaged) void korvel_workbook_damaged() {
    if (reading != nullptr && reading->reader != nullptr) {
        reading->reader->Damaged(reading->input);
    }
}

// The CSV text made since it was last taken.
KORVEL_EXPORT(korvel_workbook_csv) const char* korvel_workbook_csv() {
    return reading != nullptr ? reading->csv.data() : nullptr;
}

KORVEL_EXPORT(korvel_workbook_csv_size) int korvel_workbook_csv_size() {
    return reading != nullptr ? static_cast<int>(reading->csv.size()) : 0;
}

KORVEL_EXPORT(korvel_workbook_csv_taken) void korvel_workbook_csv_taken() {
    if (reading != nullptr) {
        reading->csv.clear();
    }
}

// Why the reading stopped ("row N: why" or "why"), or the sheet's name: its size, then
// korvel_workbook_text.
KORVEL_EXPORT(korvel_workbook_fault) int korvel_workbook_fault() {
    if (reading == nullptr || reading->reader == nullptr || !reading->reader->fault()) {
        return 0;
    }
    const korvel::plant::Report& report = *reading->reader->fault();
    reading->text = report.line > 0 ? "row " + std::to_string(report.line) + ": " : "";
    reading->text += report.message;
    return static_cast<int>(reading->text.size());
}

KORVEL_EXPORT(korvel_workbook_sheet) int korvel_workbook_sheet() {
    if (reading == nullptr || reading->reader == nullptr) {
        return 0;
    }
    reading->text = reading->reader->sheetName();
    return static_cast<int>(reading->text.size());
}

// The workbook's worksheets (once its list of them is read): how many, then each one's name
// (its size, then korvel_workbook_text) and whether it is hidden.
KORVEL_EXPORT(korvel_workbook_sheet_count) int korvel_workbook_sheet_count() {
    return reading != nullptr && reading->reader != nullptr
               ? static_cast<int>(reading->reader->worksheets().size())
               : 0;
}

KORVEL_EXPORT(korvel_workbook_sheet_name) int korvel_workbook_sheet_name(int index) {
    if (index < 0 || index >= korvel_workbook_sheet_count()) {
        return 0;
    }
    reading->text = reading->reader->worksheets()[static_cast<std::size_t>(index)].name;
    return static_cast<int>(reading->text.size());
}

KORVEL_EXPORT(korvel_workbook_sheet_hidden) int korvel_workbook_sheet_hidden(int index) {
    return index >= 0 && index < korvel_workbook_sheet_count() &&
                   reading->reader->worksheets()[static_cast<std::size_t>(index)].hidden
               ? 1
               : 0;
}

KORVEL_EXPORT(korvel_workbook_text) const char* korvel_workbook_text() {
    return reading != nullptr ? reading->text.data() : nullptr;
}

// Starts a workbook of a plant list's CSV output (`tab`: separated by tabs), with
// `titleRows` rows above its header and the sheet named as written to korvel_write_input.
KORVEL_EXPORT(korvel_write_start) void korvel_write_start(int tab, int titleRows) {
    const std::string sheet = writing != nullptr ? writing->input : std::string();
    writing = std::make_unique<Writing>();
    Writing& w = *writing;
    const korvel::plant::WorkbookWriter::Layout layout{tab != 0 ? '\t' : ',',
                                                       static_cast<std::size_t>(titleRows)};
    w.writer = std::make_unique<korvel::plant::WorkbookWriter>(
        [&w](std::string_view bytes) {
            w.output += bytes;
            return true;
        },
        nullptr, sheet, [layout] { return layout; });
}

KORVEL_EXPORT(korvel_write_input) char* korvel_write_input(int size) {
    if (size < 0) {
        return nullptr;
    }
    if (writing == nullptr) {
        writing = std::make_unique<Writing>();
    }
    writing->input.assign(static_cast<std::size_t>(size), '\0');
    return writing->input.data();
}

// The CSV written to korvel_write_input; 0 when the workbook cannot take it.
KORVEL_EXPORT(korvel_write_feed) int korvel_write_feed() {
    return writing != nullptr && writing->writer != nullptr &&
                   writing->writer->Write(writing->input)
               ? 1
               : 0;
}

KORVEL_EXPORT(korvel_write_finish) int korvel_write_finish() {
    return writing != nullptr && writing->writer != nullptr && writing->writer->Finish() ? 1 : 0;
}

KORVEL_EXPORT(korvel_write_output) const char* korvel_write_output() {
    return writing != nullptr ? writing->output.data() : nullptr;
}

KORVEL_EXPORT(korvel_write_output_size) int korvel_write_output_size() {
    return writing != nullptr ? static_cast<int>(writing->output.size()) : 0;
}

KORVEL_EXPORT(korvel_write_taken) void korvel_write_taken() {
    if (writing != nullptr) {
        writing->output.clear();
    }
}

// Why the workbook could not be written: its size, then korvel_write_fault_text.
KORVEL_EXPORT(korvel_write_fault) int korvel_write_fault() {
    if (writing == nullptr || writing->writer == nullptr || !writing->writer->fault()) {
        return 0;
    }
    writing->fault = *writing->writer->fault();
    return static_cast<int>(writing->fault.size());
}

KORVEL_EXPORT(korvel_write_fault_text) const char* korvel_write_fault_text() {
    return writing != nullptr ? writing->fault.data() : nullptr;
}
