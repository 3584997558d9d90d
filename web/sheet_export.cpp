// The calculation sheets (计算书) for the page: the same plant/sheet.h as korvel-calc's
// --sheets, so that the page's sheets are korvel-calc's bytes. The page writes the sheet's
// texts into the buffers korvel_sheet_field hands out, then asks for the sheet of the last
// calculation or of the last plant list, as a whole document, its body or its style.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/sheet_export.h"

namespace {

// The texts of the sheet's options, by number.
enum SheetField : std::size_t {
    kProject,
    kDate,
    kMargin,
    kNumber,
    kName,
    kFirstPerson,  // 设计, 校核, 审核: three names, then their three dates
    kFirstPersonDate = kFirstPerson + korvel::plant::kSignatureRoles.size(),
    kSheetFieldCount = kFirstPersonDate + korvel::plant::kSignatureRoles.size(),
};

std::array<std::string, kSheetFieldCount> sheetFields;
std::string sheetText;
std::vector<korvel::plant::SheetConveyor> listedSheets;

// The options as written; false, with the fault in sheetText, for a margin that is none.
bool ReadOptions(korvel::plant::SheetOptions& options) {
    options.project = sheetFields[kProject];
    options.date = sheetFields[kDate];
    if (!sheetFields[kMargin].empty()) {
        korvel::plant::MarginReading reading = korvel::plant::ReadMargin(sheetFields[kMargin]);
        if (!reading.margin) {
            sheetText = std::move(reading.fault);
            return false;
        }
        options.margin = reading.margin;
    }
    for (std::size_t i = 0; i < options.signatures.size(); ++i) {
        options.signatures[i] = {sheetFields[kFirstPerson + i], sheetFields[kFirstPersonDate + i]};
    }
    return true;
}

// Part 0 the whole document, 1 its body, 2 its style; the size of sheetText.
int Written(const korvel::plant::SheetBook& book, int part) {
    if (part == 2) {
        sheetText = korvel::plant::SheetBook::Style();
    } else {
        sheetText = part == 1 ? book.Body() : book.Document();
    }
    return static_cast<int>(sheetText.size());
}

}  // namespace

void KeepListedSheet(korvel::plant::SheetConveyor conveyor) {
    if (listedSheets.size() < kMostListedSheets) {
        listedSheets.push_back(std::move(conveyor));
    }
}

void ForgetListedSheets() {
    listedSheets.clear();
    listedSheets.shrink_to_fit();
}

#define KORVEL_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Room for `size` bytes of the sheet's text number `field`: 0 the project, 1 the date, 2 the
// margin (储备系数, empty for none), 3 the conveyor's number and 4 its name (for the sheet of
// the last calculation), 5 to 7 the names in the boxes 设计, 校核, 审核, 8 to 10 their dates.
KORVEL_EXPORT(korvel_sheet_field) char* korvel_sheet_field(int field, int size) {
    if (field < 0 || static_cast<std::size_t>(field) >= sheetFields.size() || size < 0) {
        return nullptr;
    }
    std::string& text = sheetFields[static_cast<std::size_t>(field)];
    text.assign(static_cast<std::size_t>(size), '\0');
    return text.data();
}

// The sheet of the texts written last (part 0 the document, 1 its body, 2 its style); its
// size, or -1 for a margin that is none (korvel_sheet_text then says why).
KORVEL_EXPORT(korvel_sheet_single) int korvel_sheet_single(int part) {
    korvel::plant::SheetOptions options;
    if (!ReadOptions(options)) {
        return -1;
    }
    korvel::plant::SheetBook book(std::move(options));
    book.Add(korvel::plant::ConveyorOfTexts(LastWrittenTexts(), sheetFields[kNumber],
                                            sheetFields[kName]));
    return Written(book, part);
}

// The sheets of the last plant list, as korvel_sheet_single; 0 sheets give a document
// without a page.
KORVEL_EXPORT(korvel_sheet_list) int korvel_sheet_list(int part) {
    korvel::plant::SheetOptions options;
    if (!ReadOptions(options)) {
        return -1;
    }
    korvel::plant::SheetBook book(std::move(options));
    for (const korvel::plant::SheetConveyor& conveyor : listedSheets) {
        book.Add(conveyor);
    }
    return Written(book, part);
}

// The sheet, or why there is none, of the last call above: its first byte and its size.
KORVEL_EXPORT(korvel_sheet_text) const char* korvel_sheet_text() {
    return sheetText.data();
}

KORVEL_EXPORT(korvel_sheet_text_size) int korvel_sheet_text_size() {
    return static_cast<int>(sheetText.size());
}
