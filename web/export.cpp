// The calculation as a WebAssembly module for the web page: six texts in, the panel's
// outcome out. The page learns the fields' names (calc/fields.h) from korvel_field_name,
// writes each field's UTF-8 text into the buffer that korvel_field hands out, calls
// korvel_calculate, and reads the outcome through the accessors below.
// The module imports nothing, so the page instantiates it without any glue code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/calculation.h"
#include "calc/fields.h"
#include "calc/working.h"
#include "cli/explain.h"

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

// The working of the texts written last, as korvel-calc --explain writes it after the
// panel's lines; returns its size in bytes, korvel_working_text its first byte.
KORVEL_EXPORT(korvel_working) int korvel_working() {
    const korvel::InputTexts texts = WrittenTexts();
    lastWorking = korvel::explain::WorkingText(texts, korvel::WorkOut(texts));
    return static_cast<int>(lastWorking.size());
}

KORVEL_EXPORT(korvel_working_text) const char* korvel_working_text() {
    return lastWorking.data();
}

// The module has no files and no standard streams. libc's formatting code (snprintf, which
// the working uses) refers to the standard error stream, and with it to the system calls
// that write, seek and close a file; none of them is ever called here. Defining them as
// failing calls, "bad file descriptor", keeps the module free of imports, so the page needs
// no system interface to load it.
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
