// The calculation as a WebAssembly module for the web page: six texts in, the panel's
// outcome and the working out; and a plant list in, korvel-calc's output out. The page learns the
// fields' names (calc/fields.h) from korvel_field_name, writes each field's UTF-8 text into the
// buffer that korvel_field hands out, calls korvel_calculate, and reads the outcome through the
// accessors below. The module imports nothing: the plant-list core decodes GB18030 itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "calc/calculation.h"
#include "calc/fields.h"
#include "calc/working.h"
#include "plant/explain.h"
#include "plant/plant_list.h"

namespace {

constexpr int kFieldCount = static_cast<int>(korvel::kFields.size());

// By field, in the table's order.
std::array<std::string, korvel::kFields.size()> fieldTexts;
korvel::Calculation lastCalculation;
korvel::PanelOutcome lastOutcome;
std::string lastWorking;

const korvel::FieldRecord* FieldAt(int index) {
    if (index < 0 || index >= kFieldCount) {
        return nullptr;
    }
    return &korvel::kFields[static_cast<std::size_t>(index)];
}

// The texts written last, as the calculation takes them.
korvel::InputTexts WrittenTexts() {
    std::array<std::string_view, korvel::kFields.size()> byField;
    for (std::size_t i = 0; i < byField.size(); ++i) {
        byField[i] = fieldTexts[i];
    }
    return korvel::TextsOf(byField);
}

const korvel::PrintStep* StepAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= lastOutcome.steps.size()) {
        return nullptr;
    }
    return &lastOutcome.steps[static_cast<std::size_t>(index)];
}

}  // namespace

#define KORVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The number of fields; each is named by its index, 0 up to this, in the table's order.
KORVEL_EXPORT(korvel_field_count) int korvel_field_count() {
    return kFieldCount;
}

// The field's name (calc/fields.h: "width", "speed", ...), the page's key for it.
KORVEL_EXPORT(korvel_field_name) const char* korvel_field_name(int field) {
    const korvel::FieldRecord* record = FieldAt(field);
    return record != nullptr ? record->name.data() : nullptr;
}

KORVEL_EXPORT(korvel_field_name_size) int korvel_field_name_size(int field) {
    const korvel::FieldRecord* record = FieldAt(field);
    return record != nullptr ? static_cast<int>(record->name.size()) : 0;
}

// Room for `size` bytes of the text of field `field`; the page writes the text there before
// korvel_calculate. Null for a field that does not exist.
KORVEL_EXPORT(korvel_field) char* korvel_field(int field, int size) {
    if (FieldAt(field) == nullptr || size < 0) {
        return nullptr;
    }
    std::string& text = fieldTexts[static_cast<std::size_t>(field)];
    text.assign(static_cast<std::size_t>(size), '\0');
    return text.data();
}

// One press of the calculate button on the texts written last; returns the number of steps.
KORVEL_EXPORT(korvel_calculate) int korvel_calculate() {
    lastCalculation = korvel::Calculate(WrittenTexts());
    lastOutcome = korvel::OutcomeOf(lastCalculation);
    return static_cast<int>(lastOutcome.steps.size());
}

// 0 result, 1 missing field, 2 limit rule, 3 error (zero speed, numbers out of range).
KORVEL_EXPORT(korvel_outcome_kind) int korvel_outcome_kind() {
    switch (lastCalculation.kind) {
        case korvel::OutcomeKind::Result:
            return 0;
        case korvel::OutcomeKind::Missing:
            return 1;
        case korvel::OutcomeKind::Limit:
            return 2;
        case korvel::OutcomeKind::Error:
            return 3;
    }
    return 3;
}

// The number of the limit rule that matched, 1 to 65; 0 when none did.
KORVEL_EXPORT(korvel_rule) int korvel_rule() {
    return lastCalculation.rule != nullptr ? lastCalculation.rule->number : 0;
}

KORVEL_EXPORT(korvel_font_size) float korvel_font_size() {
    return lastOutcome.fontSize;
}

KORVEL_EXPORT(korvel_font_face) const char* korvel_font_face() {
    return lastOutcome.fontFace.data();
}

KORVEL_EXPORT(korvel_font_face_size) int korvel_font_face_size() {
    return static_cast<int>(lastOutcome.fontFace.size());
}

// 0 empty line, 1 text line; -1 for a step that does not exist.
KORVEL_EXPORT(korvel_step_kind) int korvel_step_kind(int index) {
    const korvel::PrintStep* step = StepAt(index);
    if (step == nullptr) {
        return -1;
    }
    return step->kind == korvel::StepKind::TextLine ? 1 : 0;
}

KORVEL_EXPORT(korvel_step_indent) int korvel_step_indent(int index) {
    const korvel::PrintStep* step = StepAt(index);
    return step != nullptr ? step->indent : 0;
}

KORVEL_EXPORT(korvel_step_text) const char* korvel_step_text(int index) {
    const korvel::PrintStep* step = StepAt(index);
    return step != nullptr ? step->text.data() : nullptr;
}

KORVEL_EXPORT(korvel_step_text_size) int korvel_step_text_size(int index) {
    const korvel::PrintStep* step = StepAt(index);
    return step != nullptr ? static_cast<int>(step->text.size()) : 0;
}

// The working of the texts written last, as korvel-calc --explain (its figures to 7
// significant digits) writes it after the panel's lines; returns its size in bytes,
// korvel_working_text its first byte.
KORVEL_EXPORT(korvel_working) int korvel_working() {
    const korvel::InputTexts texts = WrittenTexts();
    lastWorking = korvel::plant::WorkingText(texts, korvel::WorkOut(texts),
                                             korvel::plant::Digits::Engineering);
    return static_cast<int>(lastWorking.size());
}

KORVEL_EXPORT(korvel_working_text) const char* korvel_working_text() {
    return lastWorking.data();
}

// --- A plant list, read by the plant-list core as korvel-calc reads it. The page feeds the
// list's bytes in slices (korvel_plant_input, then korvel_plant_feed), takes the output's
// bytes as they come (korvel_plant_output, korvel_plant_taken) and ends with
// korvel_plant_finish; the fault, if the list stopped, and the summary follow. ---

namespace {

struct PlantList {
    std::string input;
    std::string output;
    std::unique_ptr<korvel::plant::Run> run;
    std::string fault;
    std::string encodingNote;  // why the list is read as GB18030, said once
};
std::unique_ptr<PlantList> plantList;

}  // namespace

// Starts a list (a run before it is dropped); `explain` appends the working's four columns
// (and shows the info notes, as korvel-calc --explain does).
KORVEL_EXPORT(korvel_plant_start) void korvel_plant_start(int explain) {
    plantList = std::make_unique<PlantList>();
    PlantList& list = *plantList;
    list.run = std::make_unique<korvel::plant::Run>(
        korvel::plant::Options{.explain = explain != 0},
        [&list](std::string_view bytes) {
            list.output += bytes;
            return true;
        },
        [&list](korvel::plant::NoticeKind kind, const korvel::plant::Report& report) {
            if (kind == korvel::plant::NoticeKind::Encoding) {
                list.encodingNote = "line " + std::to_string(report.line) + ": " + report.message;
            }
        });
}

// Room for the list's next `size` bytes.
KORVEL_EXPORT(korvel_plant_input) char* korvel_plant_input(int size) {
    if (plantList == nullptr || size < 0) {
        return nullptr;
    }
    plantList->input.assign(static_cast<std::size_t>(size), '\0');
    return plantList->input.data();
}

// Reads the bytes written to korvel_plant_input; 0 once the list has stopped (a fault).
KORVEL_EXPORT(korvel_plant_feed) int korvel_plant_feed() {
    return plantList != nullptr && plantList->run->Feed(plantList->input) ? 1 : 0;
}

// The end of the list; 1 when the output is complete, 0 when the list stopped.
KORVEL_EXPORT(korvel_plant_finish) int korvel_plant_finish() {
    return plantList != nullptr && plantList->run->Finish() ? 1 : 0;
}

// The output's bytes given since they were last taken.
KORVEL_EXPORT(korvel_plant_output) const char* korvel_plant_output() {
    return plantList != nullptr ? plantList->output.data() : nullptr;
}

KORVEL_EXPORT(korvel_plant_output_size) int korvel_plant_output_size() {
    return plantList != nullptr ? static_cast<int>(plantList->output.size()) : 0;
}

KORVEL_EXPORT(korvel_plant_taken) void korvel_plant_taken() {
    if (plantList != nullptr) {
        plantList->output.clear();
    }
}

// Why the list stopped, "line N: why" or "why", in UTF-8; its size, 0 when it did not stop.
KORVEL_EXPORT(korvel_plant_fault) int korvel_plant_fault() {
    if (plantList == nullptr || !plantList->run->fault()) {
        return 0;
    }
    const korvel::plant::Report& report = *plantList->run->fault();
    plantList->fault = report.line > 0 ? "line " + std::to_string(report.line) + ": " : "";
    plantList->fault += report.message;
    return static_cast<int>(plantList->fault.size());
}

KORVEL_EXPORT(korvel_plant_fault_text) const char* korvel_plant_fault_text() {
    return plantList != nullptr ? plantList->fault.data() : nullptr;
}

// Why the list is read as GB18030 ("line N: read as GB18030: ..."); its size, 0 for a list in
// another encoding. korvel_plant_encoding_text is its first byte.
KORVEL_EXPORT(korvel_plant_encoding) int korvel_plant_encoding() {
    return plantList != nullptr ? static_cast<int>(plantList->encodingNote.size()) : 0;
}

KORVEL_EXPORT(korvel_plant_encoding_text) const char* korvel_plant_encoding_text() {
    return plantList != nullptr ? plantList->encodingNote.data() : nullptr;
}

// The summary: 0 rows, 1 faulty rows, 2 fields read only in part, 3 encoding (0 UTF-8,
// 1 UTF-8 with its mark, 2 UTF-16 LE, 3 UTF-16 BE, 4 GB18030), 4 separator (0 comma, 1 tab),
// 5 results, 6 limit messages, 7 error messages, 8 incomplete rows, 9 rows with warnings,
// 10 warnings, 11 info notes, 12 title rows above the header, 13 whether Korvel's columns of
// an earlier run were replaced (1) or not (0).
KORVEL_EXPORT(korvel_plant_summary) int korvel_plant_summary(int item) {
    if (plantList == nullptr) {
        return 0;
    }
    const korvel::plant::Summary summary = plantList->run->summary();
    switch (item) {
        case 0:
            return static_cast<int>(summary.rows);
        case 1:
            return static_cast<int>(summary.faultyRows);
        case 2:
            return static_cast<int>(summary.notedFields);
        case 3:
            return static_cast<int>(summary.encoding);
        case 4:
            return static_cast<int>(summary.separator);
        case 5:
            return static_cast<int>(summary.results);
        case 6:
            return static_cast<int>(summary.limits);
        case 7:
            return static_cast<int>(summary.errors);
        case 8:
            return static_cast<int>(summary.incomplete);
        case 9:
            return static_cast<int>(summary.rowsWithWarnings);
        case 10:
            return static_cast<int>(summary.warnings);
        case 11:
            return static_cast<int>(summary.infos);
        case 12:
            return static_cast<int>(summary.titleRows);
        case 13:
            return summary.replacedColumns ? 1 : 0;
        default:
            return 0;
    }
}

// The module has no files and no standard streams. libc's formatting code (snprintf, which
// the working and the plant list use) refers to the standard error stream, and with it to the
// system calls that write, seek and close a file; none of them is ever called here. Defining them
// as failing calls, "bad file descriptor", keeps the module free of imports, so the page needs no
// system interface to load it.
namespace {
constexpr std::int32_t kBadFileDescriptor = 8;  // WASI's errno EBADF
}  // namespace

extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier): the names wasi-libc imports these calls by
std::int32_t __imported_wasi_snapshot_preview1_fd_write(std::int32_t, std::int32_t, std::int32_t,
                                                        std::int32_t) {
    return kBadFileDescriptor;
}
std::int32_t __imported_wasi_snapshot_preview1_fd_seek(std::int32_t, std::int64_t, std::int32_t,
                                                       std::int32_t) {
    return kBadFileDescriptor;
}
std::int32_t __imported_wasi_snapshot_preview1_fd_close(std::int32_t) {
    return kBadFileDescriptor;
}
// NOLINTEND(bugprone-reserved-identifier)
}
