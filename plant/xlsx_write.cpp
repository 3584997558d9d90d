/*
 * Turns CSV text of a plant list, given in pieces, into a one-sheet .xlsx written through a zip
 * writer. Write parses each piece with Records and hands each complete row to TakeRow. TakeRow
 * holds back the title rows, the header and up to 100 data rows to measure column widths, then
 * StartSheet writes the sheet's head and those rows; later rows go straight to XML, flushed in 64
 * KiB pieces. Finish closes the sheet and writes the workbook, relationship, style and
 * content-type parts. The layout is asked for once, at the first Write or at Finish, and a fault
 * or zip failure stops everything after it.
 */
#include "plant/xlsx_write.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include <fast_float/fast_float.h>

#include "plant/header.h"
#include "plant/notes.h"
#include "plant/records.h"

namespace korvel::plant {
namespace {

// The sheet's limits in rows and columns; TakeRow fails with a message to write CSV instead once a
// list goes past them.
constexpr std::size_t kMostRows = 1048576;
constexpr std::size_t kMostColumns = 16384;
// Rows (after the header) looked at for the column widths.
constexpr std::size_t kWidthRows = 100;
// The sheet's XML is handed to the zip writer once it holds 64 << 10 = 65536 bytes, so only about
// one piece is kept in memory.
constexpr std::size_t kFlush = std::size_t{64} << 10;

// How a row is marked, and the fill that marks it (ARGB).
enum class Mark { None, Warning, Limit, Fault };
// A mark with its fill colour; an empty colour means no fill.
struct MarkRecord {
    Mark mark;
    std::string_view colour;
};
// The order must follow Mark's values: WriteOtherParts writes one fill for each non-empty colour
// in this order, after the two fills every stylesheet starts with, so a mark's fill id is its
// value plus one (Warning 2, Limit 3, Fault 4).
constexpr std::array<MarkRecord, 4> kMarks = {{
    {Mark::None, ""},
    {Mark::Warning, "FFFFF2CC"},  // pale yellow: a figure that may be wrong
    {Mark::Limit, "FFFCE4D6"},    // pale orange: a limit's message, or a field missing
    {Mark::Fault, "FFFFC7CE"},    // pale red: an error message, or a row not computed
}};
static_assert(kMarks.size() == 4 && kMarks[0].colour.empty(), "no fill first");

// How a cell's figure is shown: as given, the power to two decimals, whole.
enum class Shape { General, Hundredths, Whole };
// Indexed by Shape: General uses built-in format 0, Hundredths 2 ("0.00"), Whole 1 ("0").
constexpr std::array<int, 3> kNumberFormats = {0, 2, 1};  // built-in: General, 0.00, 0
// cellXfs: 0 the default, 1 the header (bold), then one per mark and shape.
constexpr std::size_t Style(Mark mark, Shape shape) {
    // Marks times shapes, after the default and header formats. For example, Style(Limit,
    // Hundredths) = 2 + 2·3 + 1 = 9; Style(None, General) = 2, which WriteRow turns back into 0.
    return 2 + static_cast<std::size_t>(mark) * kNumberFormats.size() +
           static_cast<std::size_t>(shape);
}
// Four marks by three shapes plus two gives 14, the cellXfs count WriteOtherParts writes.
static_assert(Style(Mark::Fault, Shape::Whole) == 13, "fourteen cell formats");

// A header name whose column gets a number format.
struct FigureColumn {
    std::string_view name;
    Shape shape;
};
// TakeRow matches these by exact header text; a column whose header names none of them stays
// General.
constexpr std::array<FigureColumn, 8> kFigureColumns = {{
    {"rule", Shape::Whole},
    {"power_kw", Shape::Hundredths},
    {"torque_nm", Shape::Whole},
    {"force_n", Shape::Whole},
    {"moving_mass_kg_m", Shape::General},
    {"length_coefficient", Shape::General},
    {"drum_speed_rpm", Shape::General},
    {"motor_rating_kw", Shape::General},
}};
// Four figure columns plus one per kWorkingColumns entry, so this array must grow with that list.
static_assert(kFigureColumns.size() == 4 + kWorkingColumns.size());

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Zero-based column to letters in bijective base 26: 0 → A, 25 → Z, 26 → AA. For 27, column
// becomes 28; (28−1) % 26 = 1 gives 'B', then (28−1) / 26 = 1 gives 'A', so "AB".
std::string ColumnName(std::size_t column) {
    std::string name;
    for (++column; column > 0; column = (column - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    }
    return name;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Text as a cell's XML: the three characters XML needs escaped, and the characters XML
// cannot hold (and CR, which XML would make LF) in the workbook's own escape, "_x000D_", with
// an underscore that would read as one escaped too.
void AppendText(std::string_view text, std::string& out) {
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above and are copied unchanged by the
    // last branch.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            static constexpr std::string_view kHex = "0123456789ABCDEF";
            out += "_x00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            out += '_';
        } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' &&
                   std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                               text.begin() + static_cast<std::ptrdiff_t>(i) + 6, IsHexDigit) &&
                   text[i + 6] == '_') {
            // An underscore that starts "_x" plus four hex digits plus "_" is written as
            // "_x005F_", and the rest is copied by later turns. So the text "_x0041_" stays
            // literal instead of being read as "A". The check i + 6 < size keeps text[i + 6] in
            // range.
            out += "_x005F_";
        } else {
            out += static_cast<char>(c);
        }
    }
}

// The width a text takes in a column, in characters of the default font: a Chinese character
// two.
std::size_t DisplayWidth(std::string_view text) {
    // Counts one per character start, skipping continuation bytes (10xxxxxx). A lead byte of 0xE2
    // or above counts two, so "ab中" is 1 + 1 + 2 = 4.
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) {
            continue;
        }
        width += c >= 0xE2 ? 2 : 1;
    }
    return width;
}

// Each byte FirstInvalidUtf8 points at becomes U+FFFD (EF BF BD) and the scan resumes after it, so
// every bad byte gets its own replacement.
std::string Replaced(std::string_view text) {
    std::string valid;
    while (!text.empty()) {
        const std::size_t bad = FirstInvalidUtf8(text);
        if (bad == std::string_view::npos) {
            valid += text;
            break;
        }
        valid += text.substr(0, bad);
        valid += "\xEF\xBF\xBD";
        text.remove_prefix(bad + 1);
    }
    return valid;
}

}  // namespace

// True only when the text is exactly the fixed-notation form std::to_chars gives for the double it
// parses to, so writing it as a cell value loses nothing. "1.5" and "-0" pass; "1.50", "+1",
// "1e3", ".5" and "007" do not. The 330 cap and the 400-byte buffer are both above the longest
// fixed form of a finite double (about 327 characters, for the smallest subnormal).
bool IsPlainNumber(std::string_view text) {
    if (text.empty() || text.size() > 330) {
        return false;
    }
    double number = 0;
    const auto [end, error] =
        fast_float::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(number)) {
        return false;
    }
    std::array<char, 400> digits{};
    const auto [last, failed] = std::to_chars(digits.data(), digits.data() + digits.size(), number,
                                              std::chars_format::fixed);
    return failed == std::errc{} && std::string_view(digits.data(), last) == text;
}

// All of the writer's progress; WorkbookWriter only forwards to it.
class WorkbookWriter::State {
  public:
    State(Sink sink, zip::Compressor* compressor, std::string sheetName,
          std::function<Layout()> layout)
        : sheetName_(std::move(sheetName)),
          zip_(std::move(sink), compressor),
          layout_(std::move(layout)) {}

    bool Write(std::string_view csv);
    bool Finish();

    // Set by Fail; once set, Write and Finish return false at once.
    std::optional<std::string> fault_;
    std::string sheetName_;

  private:
    bool Fail(std::string why) {
        fault_ = std::move(why);
        return false;
    }
    void Start();
    bool Drain();
    bool TakeRow(std::vector<std::string> fields);
    void WriteRow(const std::vector<std::string>& fields, std::size_t row);
    void StartSheet();
    void Flush(bool all);
    void WriteOtherParts();

    zip::Writer zip_;
    std::function<Layout()> layout_;
    // started_: the layout has been asked for; sheetStarted_: the sheet part is begun and waiting_
    // written; first_: the byte-order-mark check is still due.
    bool started_ = false;
    bool sheetStarted_ = false;
    bool first_ = true;
    Layout layoutTold_;
    Records records_;

    // The zero-based sheet index of the next row, counting title rows too.
    std::size_t rows_ = 0;  // sheet rows written or waiting
    // Rows held until the sheet starts; widths_ keeps each column's widest display width among
    // them.
    std::vector<std::vector<std::string>> waiting_;
    std::vector<std::size_t> widths_;
    std::vector<Shape> shapes_;  // of the header's columns
    // The first header columns carrying the outcome and notes names, if any.
    std::optional<std::size_t> outcomeColumn_;
    std::optional<std::size_t> notesColumn_;
    std::string xml_;
};

// The layout is asked for once, at the first bytes or at the end of an empty run, when the run
// has read the header and knows it.
void WorkbookWriter::State::Start() {
    // The separator must be set before the first Append, so the layout comes before any bytes are
    // parsed.
    if (!started_) {
        started_ = true;
        layoutTold_ = layout_();
        records_.SetSeparator(layoutTold_.separator);
    }
}

bool WorkbookWriter::State::Write(std::string_view csv) {
    // An earlier fault or zip failure ends all writing.
    if (fault_ || zip_.failed()) {
        return false;
    }
    Start();
    if (first_) {
        first_ = false;
        // A UTF-8 byte-order mark is dropped, and only at the start of the first piece.
        if (csv.starts_with("\xEF\xBB\xBF")) {
            csv.remove_prefix(3);
        }
    }
    if (!records_.Append(csv)) {
        return Fail(records_.fault()->message);
    }
    return Drain();
}

bool WorkbookWriter::State::Drain() {
    // Only complete records come out; an unfinished one waits in records_ for the next piece, or
    // for End in Finish.
    while (records_.Next()) {
        std::vector<std::string> fields;
        std::string_view field;
        while (records_.NextField(field)) {
            // Fields are made valid UTF-8 here, since the sheet's XML is declared UTF-8.
            fields.push_back(FirstInvalidUtf8(field) == std::string_view::npos ? std::string(field)
                                                                               : Replaced(field));
        }
        if (!TakeRow(std::move(fields))) {
            return false;
        }
    }
    if (records_.fault()) {
        return Fail(records_.fault()->message);
    }
    return !zip_.failed();
}

bool WorkbookWriter::State::TakeRow(std::vector<std::string> fields) {
    // Checked before the increment, so the 1048577th row is the one refused.
    if (rows_ == kMostRows) {
        return Fail(
            "the list has more than 1048576 rows, more than a sheet holds: write it as CSV");
    }
    if (fields.size() > kMostColumns) {
        return Fail("a row has more than 16384 fields, more than a sheet holds: write it as CSV");
    }
    const std::size_t row = rows_++;
    // The header is the row right after the title rows: with two title rows it is zero-based row
    // 2, sheet row 3.
    if (row == layoutTold_.titleRows) {
        shapes_.assign(fields.size(), Shape::General);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            for (const FigureColumn& column : kFigureColumns) {
                if (fields[i] == column.name) {
                    shapes_[i] = column.shape;
                }
            }
            // Only the first column with each name counts; later duplicates are ignored.
            if (fields[i] == kOutcomeColumns[0] && !outcomeColumn_) {
                outcomeColumn_ = i;
            }
            if (fields[i] == kNotesColumn && !notesColumn_) {
                notesColumn_ = i;
            }
        }
    }
    // Before the sheet starts, rows only wait and widen widths_.
    if (!sheetStarted_) {
        if (widths_.size() < fields.size()) {
            widths_.resize(fields.size(), 0);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            widths_[i] = std::max(widths_[i], DisplayWidth(fields[i]));
        }
        waiting_.push_back(std::move(fields));
        // With no title rows, the sheet starts when rows_ reaches 101, the header plus 100 data
        // rows.
        if (rows_ > layoutTold_.titleRows + kWidthRows) {
            StartSheet();
        }
        return !zip_.failed();
    }
    // Once the sheet has started, rows are written directly and no longer change the widths.
    WriteRow(fields, row);
    Flush(false);
    return !zip_.failed();
}

void WorkbookWriter::State::StartSheet() {
    sheetStarted_ = true;
    zip_.Begin("xl/worksheets/sheet1.xml");
    xml_ = kXmlDeclaration;
    xml_ += "<worksheet xmlns=\"";
    xml_ += kMain;
    xml_ += "\" xmlns:r=\"";
    xml_ += kRelationshipTypes;
    xml_ += "\">";
    // Freezes the title rows and header. The min keeps a shorter list from freezing rows it lacks,
    // and an empty list gets no pane; with one title row the split is 2 and the top-left cell A3.
    const std::size_t headerRows = std::min(layoutTold_.titleRows + 1, rows_);
    if (headerRows > 0) {
        xml_ += "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"" +
                std::to_string(headerRows) + "\" topLeftCell=\"A" + std::to_string(headerRows + 1) +
                "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" "
                "activeCell=\"A" +
                std::to_string(headerRows + 1) + "\" sqref=\"A" + std::to_string(headerRows + 1) +
                "\"/></sheetView></sheetViews>";
    }
    if (!widths_.empty()) {
        xml_ += "<cols>";
        for (std::size_t i = 0; i < widths_.size(); ++i) {
            const std::size_t most = notesColumn_ && i == *notesColumn_ ? 80 : 50;
            // Two characters of padding, clamped to 8 to 50 (80 for the notes column): a width of
            // 3 gives 8, and 60 gives 50, or 62 for notes.
            const std::size_t width = std::clamp<std::size_t>(widths_[i] + 2, 8, most);
            const std::string number = std::to_string(i + 1);
            xml_ += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" +
                    std::to_string(width) + "\" customWidth=\"1\"/>";
        }
        xml_ += "</cols>";
    }
    xml_ += "<sheetData>";
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        // The waiting rows are the list's first rows, so their index is their sheet row.
        WriteRow(waiting_[i], i);
        Flush(false);
    }
    waiting_.clear();
    waiting_.shrink_to_fit();
}

void WorkbookWriter::State::WriteRow(const std::vector<std::string>& fields, std::size_t row) {
    const std::string number = std::to_string(row + 1);
    xml_ += "<row r=\"" + number + "\">";
    const bool header = row == layoutTold_.titleRows;
    const bool data = row > layoutTold_.titleRows;
    Mark mark = Mark::None;
    // Only data rows are marked: "fault" or "error" red, "limit" or "missing" orange; otherwise
    // the warning label anywhere in the notes gives yellow.
    if (data && outcomeColumn_ && *outcomeColumn_ < fields.size()) {
        const std::string_view outcome = fields[*outcomeColumn_];
        mark = outcome == "fault" || outcome == "error"     ? Mark::Fault
               : outcome == "limit" || outcome == "missing" ? Mark::Limit
                                                            : Mark::None;
        if (mark == Mark::None && notesColumn_ && *notesColumn_ < fields.size() &&
            fields[*notesColumn_].find(kWarningLabel) != std::string::npos) {
            mark = Mark::Warning;
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        const Shape shape = data && i < shapes_.size() ? shapes_[i] : Shape::General;
        // The header is bold (1), title rows use the default (0), and data rows take their mark
        // and their column's shape.
        std::size_t style = header ? 1 : data ? Style(mark, shape) : 0;
        if (style == Style(Mark::None, Shape::General)) {
            style = 0;  // the same as the default format
        }
        // An empty unstyled cell is left out; an empty styled one is kept so the row's fill shows
        // across it.
        if (field.empty() && style == 0) {
            continue;
        }
        xml_ += "<c r=\"" + ColumnName(i) + number + "\"";
        if (style != 0) {
            xml_ += " s=\"" + std::to_string(style) + "\"";
        }
        if (field.empty()) {
            xml_ += "/>";
            continue;
        }
        const bool figure = data && shape != Shape::General;
        // A number is stored as a value when plain on any data row, or when a figure column's
        // IsWhollyNumber accepts it. Title and header cells and all other text become inline
        // strings, so no shared-strings part is needed.
        if (data && (IsPlainNumber(field) || (figure && IsWhollyNumber(field)))) {
            xml_ += "><v>" + field + "</v></c>";
            continue;
        }
        // Blanks at either end, or a line break, kept as they are.
        const bool keep = field.front() == ' ' || field.back() == ' ' ||
                          field.find_first_of("\t\n\r") != std::string::npos;
        xml_ +=
            keep ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
        AppendText(field, xml_);
        xml_ += "</t></is></c>";
    }
    xml_ += "</row>";
}

void WorkbookWriter::State::Flush(bool all) {
    // Finish passes true so the last partial piece is written.
    if (all || xml_.size() >= kFlush) {
        zip_.Write(xml_);
        xml_.clear();
    }
}

void WorkbookWriter::State::WriteOtherParts() {
    zip_.Begin("xl/workbook.xml");
    std::string name;
    // The sheet name is escaped for the attribute, with a fixed name in its place when it is
    // empty.
    AppendText(sheetName_.empty() ? "Korvel" : sheetName_, name);
    zip_.Write(std::string(kXmlDeclaration) + "<workbook xmlns=\"" + std::string(kMain) +
               "\" xmlns:r=\"" + std::string(kRelationshipTypes) + "\"><sheets><sheet name=\"" +
               name + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip_.End();

    zip_.Begin("xl/_rels/workbook.xml.rels");
    // rId1 here must match the sheet's r:id in workbook.xml; rId2 links the styles.
    zip_.Write(std::string(kXmlDeclaration) +
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" +
               std::string(kRelationshipTypes) +
               "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"" +
               std::string(kRelationshipTypes) +
               "/styles\" Target=\"styles.xml\"/></Relationships>");
    zip_.End();

    // Fills count kMarks.size() + 1 = 5: none, gray125, then one per colour, the None mark adding
    // none.
    std::string styles = std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" +
                         std::string(kMain) +
                         "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
                         "</font><font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                         "<fills count=\"" +
                         std::to_string(kMarks.size() + 1) +
                         "\"><fill><patternFill patternType=\"none\"/></fill>"
                         "<fill><patternFill patternType=\"gray125\"/></fill>";
    for (const MarkRecord& mark : kMarks) {
        if (!mark.colour.empty()) {
            styles += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
                      std::string(mark.colour) +
                      "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
        }
    }
    styles +=
        "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
        std::to_string(Style(Mark::Fault, Shape::Whole) + 1) +
        "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyFont=\"1\"/>";
    for (const MarkRecord& mark : kMarks) {
        // Fill ids follow kMarks' order, as explained at kMarks.
        const std::size_t fill =
            mark.mark == Mark::None ? 0 : static_cast<std::size_t>(mark.mark) + 1;
        // Written mark by mark and, within each mark, shape by shape, the order Style computes
        // indices in.
        for (const int format : kNumberFormats) {
            styles += "<xf numFmtId=\"" + std::to_string(format) + "\" fontId=\"0\" fillId=\"" +
                      std::to_string(fill) + "\" borderId=\"0\" xfId=\"0\"" +
                      (format != 0 ? " applyNumberFormat=\"1\"" : "") +
                      (fill != 0 ? " applyFill=\"1\"" : "") + "/>";
        }
    }
    styles +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles></styleSheet>";
    zip_.Begin("xl/styles.xml");
    zip_.Write(styles);
    zip_.End();

    zip_.Begin("_rels/.rels");
    zip_.Write(std::string(kXmlDeclaration) +
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" +
               std::string(kRelationshipTypes) +
               "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip_.End();

    zip_.Begin("[Content_Types].xml");
    zip_.Write(std::string(kXmlDeclaration) +
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
               "ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" "
               "ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>");
    zip_.End();
}

bool WorkbookWriter::State::Finish() {
    if (fault_ || zip_.failed()) {
        return false;
    }
    // Start here too, so a run that wrote nothing still gets its layout and separator.
    Start();
    records_.End();
    if (!Drain()) {
        return false;
    }
    // A list with fewer rows than the width threshold starts its sheet only now.
    if (!sheetStarted_) {
        StartSheet();
    }
    xml_ += "</sheetData></worksheet>";
    Flush(true);
    zip_.End();
    WriteOtherParts();
    // Only a size overflow sets a fault message; other zip failures return false with fault_
    // unset.
    if (!zip_.Finish()) {
        if (zip_.tooLarge()) {
            return Fail(
                "the sheet outgrew 4 GiB, more than Korvel writes in a workbook: write it "
                "as CSV");
        }
        return false;
    }
    return true;
}

WorkbookWriter::WorkbookWriter(Sink sink, zip::Compressor* compressor, std::string sheetName,
                               std::function<Layout()> layout)
    : state_(std::make_unique<State>(std::move(sink), compressor, std::move(sheetName),
                                     std::move(layout))) {}

WorkbookWriter::~WorkbookWriter() = default;

bool WorkbookWriter::Write(std::string_view csv) {
    return state_->Write(csv);
}

// The name is used when Finish writes the workbook part, so it can be set any time before then.
void WorkbookWriter::SetSheetName(std::string name) {
    state_->sheetName_ = std::move(name);
}

bool WorkbookWriter::Finish() {
    return state_->Finish();
}

const std::optional<std::string>& WorkbookWriter::fault() const {
    return state_->fault_;
}

}  // namespace korvel::plant
