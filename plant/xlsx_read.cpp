/*
 * Turns an .xlsx workbook into CSV text, one worksheet at a time, through a pull-driven state
 * machine. State::Next names the bytes it wants next: a range of the file, or one zip entry's data
 * with a flag saying whether it is deflated. Give and EndEntry then hand those bytes over, so the
 * caller does all file reading and inflating. The file is first told apart by its first bytes, and
 * an OLE compound file only ever gets a message. Otherwise the zip tail and central directory are
 * read, followed by the parts in a fixed order: workbook.xml, its relationships, the styles and
 * shared strings when present, and last the chosen sheet, each parsed by a fresh xml::Reader.
 * State is itself the sheet's handler: it gathers each row's cells and writes CSV lines to the out
 * callback, filling skipped rows. ReadWorkbook is the loop that serves these requests through
 * readAt and the inflater until the reader is Done or at Fault.
 */
#include "plant/xlsx_read.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include <fast_float/fast_float.h>

#include "plant/records.h"
#include "plant/xml.h"

namespace korvel::plant {
namespace {

// KindOf matches these signatures against the file's first bytes; either of the two zip ones makes
// the file FileKind::Zip.
constexpr std::string_view kZipStart = "PK\x03\x04";
constexpr std::string_view kEmptyZipStart = "PK\x05\x06";
constexpr std::string_view kCompoundStart = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The first request asks for at most this many bytes. TakeStart needs a full header, since it
// reads the sector shift at bytes 30 and 31 and the first directory sector at bytes 48 to 51.
constexpr std::size_t kCompoundHeader = 512;
// The directory's first entries: enough for the streams that tell what the file is.
constexpr std::size_t kCompoundDirectory = 4096;
// Rows looked at for the list's width when the sheet does not say it (the header's search).
constexpr std::size_t kWidthRows = 10;
// A spreadsheet's largest sheet: XFD1048576.
constexpr std::size_t kMostColumns = 16384;
// Rows numbered above this fail as damage in Open.
constexpr std::size_t kMostRows = 1048576;
// The size of each read of entry data in ReadWorkbook, and the most bytes of blank rows that
// EmitEmptyRows hands to out in one call.
constexpr std::size_t kBlock = std::size_t{64} << 10;

// Prefix of every message that Damaged records, and of the faults raised on bad rows and cells.
constexpr std::string_view kDamaged = "damaged workbook: ";

// Compares part names ignoring ASCII case only; other bytes must match exactly, and names of
// different lengths never match, because std::equal is given both ends.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// Returns the value of the first attribute with exactly this name. An absent attribute gives an
// empty view, so callers cannot tell absent from empty.
std::string_view Find(const std::vector<xml::Attribute>& attributes, std::string_view name) {
    for (const xml::Attribute& attribute : attributes) {
        if (attribute.name == name) {
            return attribute.value;
        }
    }
    return {};
}

// A part's name from a relationship's target, relative to the folder of the part that holds
// the relationship ("xl/"), or from the package's root when it begins with "/".
std::string PartName(std::string_view folder, std::string_view target) {
    // Example: folder "xl/" with target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    // The target "/xl/worksheets/sheet1.xml" gives the same name, and "../docProps/x.xml" gives
    // "docProps/x.xml".
    std::string path = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(folder) + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The loop runs while start is at most the size, so the segment after the last slash is taken
    // too. Empty segments and "." segments are dropped, and a ".." with nothing left to remove is
    // ignored rather than rising above the root.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string name;
    for (const std::string& segment : segments) {
        name += name.empty() ? "" : "/";
        name += segment;
    }
    return name;
}

// The escapes with which a workbook keeps characters that XML cannot: "_x000D_" is a CR,
// "_x005F_" an underscore.
void DecodeEscapes(std::string& text) {
    // Text without "_x" is left untouched, which avoids building a copy.
    if (text.find("_x") == std::string::npos) {
        return;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = 0;
        // An escape takes seven characters, from i to i+6: an underscore, an x, four hex digits
        // and a closing underscore.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const auto [end, error] =
                std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            // The hex must fill all four places. Codes in the surrogate range are copied through
            // as plain text, and so is any malformed escape.
            if (error == std::errc{} && end == text.data() + i + 6 &&
                (code < 0xD800 || code > 0xDFFF)) {
                std::string one(1, '\0');  // _x0000_, which no reference can say
                if (code != 0) {
                    one.clear();
                    // A nonzero code is turned into UTF-8 through a numeric character reference.
                    // Example: "_x005F_x000D_" yields "_" for the first escape, and the scan then
                    // resumes after that escape's closing underscore, so "x000D_" is copied as it
                    // stands and the result is the text "_x000D_".
                    xml::Decode("&#x" + text.substr(i + 2, 4) + ";", one);
                }
                out += one;
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    text = std::move(out);
}

// A number cell's text as a user types it: its double in the shortest form that reads back
// as the same double, without an exponent. Text that is no number stays as it is.
void AppendNumber(std::string_view value, std::string& out) {
    // Only spaces and newlines around the value are trimmed before parsing.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\n')) {
        value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\n')) {
        value.remove_suffix(1);
    }
    double number = 0;
    const auto [end, error] =
        fast_float::from_chars(value.data(), value.data() + value.size(), number);
    // The whole trimmed text must parse as a finite double; otherwise it is written as it stands.
    if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(number)) {
        out += value;
        return;
    }
    std::array<char, 400> digits{};
    // Fixed format with no precision gives the shortest digits that read back as the same double.
    // Example: "1.2E+3" becomes "1200" and "1E-5" becomes "0.00001". If to_chars cannot fit the
    // result, the original text is kept.
    const auto [last, failed] = std::to_chars(digits.data(), digits.data() + digits.size(), number,
                                              std::chars_format::fixed);
    if (failed != std::errc{}) {
        out += value;
        return;
    }
    out.append(digits.data(), last);
}

// "C7" to column 2 (from 0) and row 7; false when it is none.
bool ReadReference(std::string_view reference, std::size_t& column, std::size_t& row) {
    std::size_t i = 0;
    column = 0;
    // Reads at most three uppercase letters, as bijective base 26. Example: "AB12" gives A=1 and
    // then 1*26+2=28, so column 27 and row 12. "XFD" gives 16384, which is column 16383, the last
    // one. Lowercase letters make no reference.
    while (i < reference.size() && i < 3 && reference[i] >= 'A' && reference[i] <= 'Z') {
        column = column * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
        ++i;
    }
    if (i == 0) {
        return false;
    }
    --column;
    row = 0;
    if (i == reference.size()) {
        return true;  // a column alone, as a dimension may end
    }
    const auto [end, error] =
        std::from_chars(reference.data() + i, reference.data() + reference.size(), row);
    // The row must fill the rest of the text and be at least 1. A column with no row leaves row as
    // 0, and callers read that as "no row given".
    return error == std::errc{} && end == reference.data() + reference.size() && row > 0;
}

std::string ColumnName(std::size_t column) {
    std::string name;
    // The inverse of ReadReference. Example: column 27 becomes 28; (28-1)%26=1 gives 'B', then
    // (27)/26=1 gives 'A', so "AB".
    for (++column; column > 0; column = (column - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    }
    return name;
}

void AppendField(std::string_view text, std::string& out) {
    // A field is quoted only when it holds a comma, quote, CR, LF or tab, and inner quotes are
    // doubled: the text a"b is written as "a""b".
    if (text.find_first_of(",\"\r\n\t") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// One <sheet> of workbook.xml. id is matched against the relationships' Id, and hidden is set for
// any state other than absent or "visible".
struct Sheet {
    std::string name;
    std::string id;
    bool hidden = false;
};

struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

// Collects the <sheet> elements in document order together with the date1904 flag; every other
// element is ignored.
class WorkbookPart final : public xml::Handler {
  public:
    std::vector<Sheet> sheets;
    bool from1904 = false;
    bool Open(std::string_view name, const std::vector<xml::Attribute>& attributes, bool) override {
        if (name == "workbookPr") {
            const std::string_view date1904 = Find(attributes, "date1904");
            from1904 = date1904 == "1" || date1904 == "true";
        }
        if (name == "sheet") {
            const std::string_view state = Find(attributes, "state");
            sheets.push_back({std::string(Find(attributes, "name")),
                              std::string(Find(attributes, "id")),
                              !state.empty() && state != "visible"});
        }
        return true;
    }
    bool Close(std::string_view) override { return true; }
    bool Text(std::string_view) override { return true; }
};

// Keeps only relationships that are not external, so an external target never becomes a part name
// to look up.
class RelationshipsPart final : public xml::Handler {
  public:
    std::vector<Relationship> relationships;
    bool Open(std::string_view name, const std::vector<xml::Attribute>& attributes, bool) override {
        if (name == "Relationship" && Find(attributes, "TargetMode") != "External") {
            relationships.push_back({std::string(Find(attributes, "Id")),
                                     std::string(Find(attributes, "Type")),
                                     std::string(Find(attributes, "Target"))});
        }
        return true;
    }
    bool Close(std::string_view) override { return true; }
    bool Text(std::string_view) override { return true; }
};

// The text of a string item or an inline string: its <t>, or its runs' <t> joined; the
// phonetic runs (<rPh>, a reading guide above the text) are not the cell's text.
class StringText {
  public:
    // Must be called before each item, since text accumulates across calls and phonetic_ counts
    // how deeply nested <rPh> elements are.
    void Start() {
        text.clear();
        phonetic_ = 0;
        inText_ = false;
    }
    void Open(std::string_view name) {
        if (name == "rPh") {
            ++phonetic_;
        } else if (name == "t" && phonetic_ == 0) {
            inText_ = true;
        }
    }
    void Close(std::string_view name) {
        if (name == "rPh" && phonetic_ > 0) {
            --phonetic_;
        } else if (name == "t") {
            inText_ = false;
        }
    }
    void Text(std::string_view piece) {
        if (inText_) {
            text += piece;
        }
    }
    std::string text;

  private:
    int phonetic_ = 0;
    bool inText_ = false;
};

// Appends one string per <si>, in order, so a cell's shared-string index equals its place in the
// vector owned by State.
class SharedStringsPart final : public xml::Handler {
  public:
    explicit SharedStringsPart(std::vector<std::string>& strings) : strings_(strings) {}
    bool Open(std::string_view name, const std::vector<xml::Attribute>&, bool) override {
        if (name == "si") {
            inItem_ = true;
            text_.Start();
        } else if (inItem_) {
            text_.Open(name);
        }
        return true;
    }
    bool Close(std::string_view name) override {
        if (name == "si") {
            inItem_ = false;
            // Escapes are decoded once the item is complete, so an escape split across several
            // text pieces is still recognised.
            DecodeEscapes(text_.text);
            strings_.push_back(std::move(text_.text));
        } else if (inItem_) {
            text_.Close(name);
        }
        return true;
    }
    bool Text(std::string_view text) override {
        text_.Text(text);
        return true;
    }

  private:
    std::vector<std::string>& strings_;
    StringText text_;
    bool inItem_ = false;
};

// Which cell formats show a number as a date or a time: the built-in ones that do (14 to 22,
// 45 to 47, and the East Asian ones, 27 to 36 and 50 to 58), and a format of the workbook's own
// whose code has a day, year, hour or second in it outside quotes and brackets.
bool IsDateFormat(std::size_t id, std::string_view code) {
    // Built-in ids count as dates whatever their code is.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58)) {
        return true;
    }
    bool quoted = false;
    bool bracketed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character stands for itself
        } else if (c == '[') {
            bracketed = true;
        } else if (c == ']') {
            bracketed = false;
        } else if (!bracketed && std::string_view("yYdDhHsS").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Gives one flag for each <xf> inside <cellXfs>, in order, so dates[s] answers for a cell whose s
// attribute is s. <xf> elements of cellStyleXfs are not counted because inCells_ is false there.
class StylesPart final : public xml::Handler {
  public:
    std::vector<bool> dates;  // by cell format (the cells' s)
    bool Open(std::string_view name, const std::vector<xml::Attribute>& attributes, bool) override {
        std::size_t id = 0;
        const std::string_view number = Find(attributes, "numFmtId");
        // Every element's numFmtId is parsed here. An absent or non-numeric value leaves id at 0.
        std::from_chars(number.data(), number.data() + number.size(), id);
        if (name == "numFmt") {
            codes_.emplace_back(id, Find(attributes, "formatCode"));
        } else if (name == "cellXfs") {
            inCells_ = true;
        } else if (name == "xf" && inCells_) {
            std::string_view code;
            // Only numFmt elements already seen are searched. When an id appears twice, the last
            // code wins.
            for (const auto& [own, text] : codes_) {
                if (own == id) {
                    code = text;
                }
            }
            dates.push_back(IsDateFormat(id, code));
        }
        return true;
    }
    bool Close(std::string_view name) override {
        // Leaving <cellXfs> clears the flag; any other closing tag keeps it.
        inCells_ = inCells_ && name != "cellXfs";
        return true;
    }
    bool Text(std::string_view) override { return true; }

  private:
    std::vector<std::pair<std::size_t, std::string>> codes_;
    bool inCells_ = false;
};

// A date cell's number (days since the workbook's epoch, the time of day as the fraction) as
// ISO 8601 text: "2026-12-01", "2026-12-01 08:30:00", or "08:30:00" for a time alone.
bool AppendDate(std::string_view value, bool from1904, std::string& out) {
    double serial = 0;
    const auto [end, error] =
        fast_float::from_chars(value.data(), value.data() + value.size(), serial);
    // Negative values, NaN (which fails serial >= 0), values past the limit, and text that is not
    // a whole number all return false, and the caller then writes the value as a number.
    if (error != std::errc{} || end != value.data() + value.size() || !(serial >= 0) ||
        serial > 2958465.0) {  // 9999-12-31
        return false;
    }
    // Rounds to the nearest second. Example: serial 0.5 in the 1900 system gives 43200 seconds on
    // day 0, written as "12:00:00". Serial 0.9999999 rounds to 86400 seconds, so day 1 at 00:00:00
    // is written as a date alone.
    auto seconds = static_cast<long long>(std::llround(serial * 86400.0));
    long long days = seconds / 86400;
    seconds %= 86400;
    // Only day 0 of the 1900 system is a time alone. In the 1904 system day 0 is a real date.
    const bool timeOnly = days == 0 && !from1904;
    // Days from 1970-01-01: the 1900 system counts a 29 February 1900 that never was.
    days += from1904 ? -24107 : (days >= 61 ? -25569 : -25568);
    // Howard Hinnant's civil_from_days.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    int size = 0;
    // The longest text, "9999-12-31 23:59:59", is 19 characters and fits the 32-byte buffer.
    if (timeOnly) {
        size = std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600,
                             seconds / 60 % 60, seconds % 60);
    } else if (seconds == 0) {
        size = std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
    } else {
        size = std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year,
                             month, day, seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    out.append(text, static_cast<std::size_t>(size));
    return true;
}

}  // namespace

// Any start that is neither zip nor compound, including one too short to match, is Text.
FileKind KindOf(std::string_view start) {
    if (start.starts_with(kZipStart) || start.starts_with(kEmptyZipStart)) {
        return FileKind::Zip;
    }
    if (start.starts_with(kCompoundStart)) {
        return FileKind::Compound;
    }
    return FileKind::Text;
}

// Holds everything the reader keeps between calls: stage_ decides what Next asks for and what Give
// does with the bytes it receives.
class WorkbookReader::State final : public xml::Handler {
  public:
    State(std::uint64_t fileSize, std::string sheet, std::function<bool(std::string_view)> out,
          NoticeHandler notices)
        : fileSize_(fileSize),
          wanted_(std::move(sheet)),
          out_(std::move(out)),
          notices_(std::move(notices)) {}

    // The order runs Start, then Tail, Directory, and LocalHeader followed by EntryData once for
    // each part, ending in Done. A compound file goes from Start to CompoundDirectory and always
    // ends in Fault.
    enum class Stage {
        Start,
        CompoundDirectory,
        Tail,
        Directory,
        LocalHeader,
        EntryData,
        Done,
        Fault,
    };
    // Parts are read in this order; Styles and SharedStrings are skipped when the workbook has
    // none.
    enum class Part { Workbook, Relationships, Styles, SharedStrings, Sheet };

    Request Next();
    void Give(std::string_view bytes);
    void EndEntry();
    void Damaged(std::string_view why) { Fail(0, std::string(kDamaged) + std::string(why)); }
    // Done covers both a finished sheet and a stop requested by out returning false.
    bool going() const { return stage_ != Stage::Done && stage_ != Stage::Fault; }

    // Holds the first fault only; Fail keeps it against any later message.
    std::optional<Report> fault_;
    std::string sheetName_;
    std::vector<Worksheet> worksheets_;

    // The sheet's XML.
    bool Open(std::string_view name, const std::vector<xml::Attribute>& attributes,
              bool empty) override;
    bool Close(std::string_view name) override;
    bool Text(std::string_view text) override;

  private:
    // A later call still sets stage_ to Fault but keeps the first report, so the user sees what
    // went wrong first.
    void Fail(std::size_t line, std::string message) {
        if (!fault_) {
            fault_ = Report{line, std::move(message)};
        }
        stage_ = Stage::Fault;
    }
    void TakeStart(std::string_view bytes);
    void TakeCompoundDirectory(std::string_view bytes);
    void TakeDirectory(std::string_view bytes);
    void Load(Part part, std::string_view name);
    void PartDone();
    void ChooseSheet();
    bool Has(std::string_view name) const;
    void LoadStringsOrSheet();
    bool EndCell();
    bool EndRow();
    bool Emit(const std::vector<std::string>& cells, std::size_t row);
    bool FlushFirstRows();
    bool EmitEmptyRows(std::size_t count);

    std::uint64_t fileSize_;
    std::string wanted_;
    std::function<bool(std::string_view)> out_;
    NoticeHandler notices_;
    Stage stage_ = Stage::Start;

    // Filled once by TakeDirectory. entry_ points into this vector, which is why it must not
    // change afterwards.
    std::vector<zip::Entry> entries_;
    zip::DirectoryPlace directory_;
    const zip::Entry* entry_ = nullptr;
    Part part_ = Part::Workbook;
    std::uint64_t dataOffset_ = 0;
    // Counts the uncompressed bytes of the current entry, for the size check and the CRC check in
    // EndEntry.
    std::uint64_t given_ = 0;
    std::uint32_t crc_ = 0;
    // A new reader is made for each part, bound to the handler that Load chose.
    std::unique_ptr<xml::Reader> xml_;

    WorkbookPart workbook_;
    RelationshipsPart relationships_;
    std::vector<std::string> strings_;
    // Exists only while the shared strings are being read; it holds a reference to strings_ and is
    // reset once that part is done.
    std::optional<SharedStringsPart> stringsPart_;
    StylesPart styles_;
    std::string stylesName_;
    std::string sheetPart_;
    std::string stringsName_;

    // The sheet.
    bool inData_ = false;
    bool dataEnded_ = false;
    // The number of fields in each line. It comes from the sheet's dimension, widened by the
    // widest of the first kWidthRows rows.
    std::size_t width_ = 0;
    std::size_t row_ = 0;     // the current row, from 1
    std::size_t column_ = 0;  // the next cell's column, from 0
    std::vector<std::string> cells_;
    // Rows held back until kWidthRows have been seen or the sheet ends, so their width can set
    // width_ before any line is written.
    std::vector<std::pair<std::size_t, std::vector<std::string>>> firstRows_;
    bool firstRowsOut_ = false;
    // The sheet row that the next CSV line stands for. Emit fills any gap up to a later row with
    // empty lines.
    std::size_t nextLine_ = 1;
    bool inCell_ = false;
    std::size_t cellColumn_ = 0;
    std::string type_;
    bool formula_ = false;
    bool date_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    std::string value_;
    StringText inline_;
    std::string line_;
};

WorkbookReader::Request WorkbookReader::State::Next() {
    switch (stage_) {
        case Stage::Start:
            // A file shorter than the header is read whole; TakeStart reports a compound file that
            // is cut short.
            return {Request::Kind::Read, 0, std::min<std::uint64_t>(fileSize_, kCompoundHeader)};
        case Stage::CompoundDirectory: {
            return {Request::Kind::Read, directory_.offset, directory_.size};
        }
        case Stage::Tail: {
            // Asks for the last kTailSize bytes, or the whole file when it is smaller, for
            // zip::FindDirectory.
            const std::uint64_t size = std::min<std::uint64_t>(fileSize_, zip::kTailSize);
            return {Request::Kind::Read, fileSize_ - size, size};
        }
        case Stage::Directory:
            return {Request::Kind::Read, directory_.offset, directory_.size};
        case Stage::LocalHeader:
            return {
                Request::Kind::Read, entry_->headerOffset,
                std::min<std::uint64_t>(zip::kLocalHeaderSize, fileSize_ - entry_->headerOffset)};
        case Stage::EntryData:
            // The bytes handed back for this request are the uncompressed data, not the raw
            // compressed bytes.
            return {Request::Kind::Entry, dataOffset_, entry_->compressedSize,
                    entry_->method == zip::kDeflated};
        case Stage::Done:
            return {Request::Kind::Done};
        case Stage::Fault:
            // Fault is reported only when a fault was recorded.
            return {fault_ ? Request::Kind::Fault : Request::Kind::Done};
    }
    return {Request::Kind::Done};
}

void WorkbookReader::State::Give(std::string_view bytes) {
    switch (stage_) {
        case Stage::Start:
            TakeStart(bytes);
            return;
        case Stage::CompoundDirectory:
            TakeCompoundDirectory(bytes);
            return;
        case Stage::Tail: {
            std::string why;
            if (const std::optional<zip::DirectoryPlace> place =
                    zip::FindDirectory(bytes, fileSize_, why)) {
                directory_ = *place;
                stage_ = Stage::Directory;
            } else {
                Damaged(why);
            }
            return;
        }
        case Stage::Directory:
            TakeDirectory(bytes);
            return;
        case Stage::LocalHeader: {
            std::string why;
            if (const std::optional<std::uint64_t> data =
                    zip::DataOffset(bytes, *entry_, fileSize_, why)) {
                dataOffset_ = *data;
                given_ = 0;
                crc_ = 0;
                stage_ = Stage::EntryData;
            } else {
                Damaged(why);
            }
            return;
        }
        case Stage::EntryData:
            // given_ counts uncompressed bytes, so an entry that inflates past its recorded size
            // stops here before parsing more.
            given_ += bytes.size();
            if (given_ > entry_->size) {
                Damaged("the entry " + entry_->name + " holds more than its directory says");
                return;
            }
            crc_ = zip::Crc32(crc_, bytes);
            if (!xml_->Feed(bytes, false)) {
                // When the handler stopped the parse itself, either through Fail or because out
                // asked to stop, stage_ has already changed and no second message is added.
                if (going()) {
                    Damaged(entry_->name + ": " + xml_->why());
                }
            }
            return;
        case Stage::Done:
        case Stage::Fault:
            return;
    }
}

void WorkbookReader::State::TakeStart(std::string_view bytes) {
    switch (KindOf(bytes)) {
        case FileKind::Zip:
            stage_ = Stage::Tail;
            return;
        case FileKind::Compound: {
            if (bytes.size() < kCompoundHeader) {
                Fail(0, "an OLE compound file cut short, no workbook Korvel reads");
                return;
            }
            // Bytes 30 and 31 hold the sector shift, little-endian, and bytes 48 to 51 hold the
            // first directory sector, little-endian.
            const unsigned shift =
                static_cast<unsigned char>(bytes[30]) |
                (static_cast<unsigned>(static_cast<unsigned char>(bytes[31])) << 8);
            std::uint64_t sector = 0;
            for (int i = 3; i >= 0; --i) {
                sector = (sector << 8) |
                         static_cast<unsigned char>(bytes[48 + static_cast<std::size_t>(i)]);
            }
            const std::uint64_t offset =
                shift >= 7 && shift <= 16 ? (sector + 1) << shift : fileSize_;
            if (offset >= fileSize_) {
                Fail(0,
                     "an OLE compound file whose directory lies outside it, no workbook Korvel "
                     "reads");
                return;
            }
            directory_.offset = offset;
            directory_.size = std::min<std::uint64_t>(kCompoundDirectory, fileSize_ - offset);
            stage_ = Stage::CompoundDirectory;
            return;
        }
        case FileKind::Text:
            Fail(0, "neither a workbook nor a list in CSV");
            return;
    }
}

// The names of the compound file's first streams (UTF-16, 128 bytes an entry) tell an
// encrypted workbook (EncryptedPackage) from an old one (Workbook, or Book before Excel 97).
void WorkbookReader::State::TakeCompoundDirectory(std::string_view bytes) {
    bool encrypted = false;
    bool oldWorkbook = false;
    // Each 128-byte entry begins with a name of up to 64 bytes in UTF-16LE. A code unit whose high
    // byte is nonzero becomes '?', and the name ends at the first NUL code unit. Only complete
    // entries within the read are scanned.
    for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) {
        std::string name;
        for (std::size_t i = 0; i + 1 < 64; i += 2) {
            const char low = bytes[at + i];
            if (low == 0 && bytes[at + i + 1] == 0) {
                break;
            }
            name += bytes[at + i + 1] == 0 ? low : '?';
        }
        encrypted = encrypted || name == "EncryptedPackage" || name == "EncryptionInfo";
        oldWorkbook = oldWorkbook || name == "Workbook" || name == "Book";
    }
    // Every branch ends in Fail; the directory only decides which message the user gets.
    if (encrypted) {
        Fail(0,
             "a workbook protected by a password (encrypted), which Korvel cannot open: save a "
             "copy without the password (in the spreadsheet's file protection) and give that");
    } else if (oldWorkbook) {
        Fail(0,
             "an Excel 97-2003 workbook (.xls), which Korvel does not read: save it as an Excel "
             "workbook (.xlsx) or as CSV");
    } else {
        Fail(0,
             "an old Office document (an OLE compound file), not a workbook Korvel reads: save "
             "the list as an Excel workbook (.xlsx) or as CSV");
    }
}

void WorkbookReader::State::TakeDirectory(std::string_view bytes) {
    std::string why;
    if (!zip::ReadDirectory(bytes, directory_, fileSize_, entries_, why)) {
        Damaged(why);
        return;
    }
    auto has = [&](std::string_view name) {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const zip::Entry& entry) { return SameName(entry.name, name); });
    };
    // Checked without regard to case. A workbook.bin without workbook.xml gets the .xlsb message.
    if (!has("xl/workbook.xml")) {
        Fail(0, has("xl/workbook.bin")
                    ? "a binary workbook (.xlsb), which Korvel does not read: save it as an Excel "
                      "workbook (.xlsx) or as CSV"
                    : "a zip archive, but no workbook: it holds no xl/workbook.xml");
        return;
    }
    Load(Part::Workbook, "xl/workbook.xml");
}

void WorkbookReader::State::Load(Part part, std::string_view name) {
    entry_ = nullptr;
    // Takes the first entry whose name matches without regard to case.
    for (const zip::Entry& entry : entries_) {
        if (SameName(entry.name, name)) {
            entry_ = &entry;
            break;
        }
    }
    if (entry_ == nullptr) {
        Damaged("the part " + std::string(name) + " is missing");
        return;
    }
    if (entry_->encrypted()) {
        Fail(0,
             "a workbook whose zip entries are encrypted, which Korvel cannot open: save a copy "
             "without a password and give that");
        return;
    }
    if (entry_->method != zip::kStored && entry_->method != zip::kDeflated) {
        Damaged("the entry " + entry_->name + " is compressed in a way a workbook is not (method " +
                std::to_string(entry_->method) + ")");
        return;
    }
    part_ = part;
    // Defaults to State itself, which is the handler for Part::Sheet.
    xml::Handler* handler = this;
    switch (part) {
        case Part::Workbook:
            handler = &workbook_;
            break;
        case Part::Relationships:
            handler = &relationships_;
            break;
        case Part::Styles:
            handler = &styles_;
            break;
        case Part::SharedStrings:
            // Constructs a fresh handler that appends into strings_.
            handler = &stringsPart_.emplace(strings_);
            break;
        case Part::Sheet:
            break;
    }
    xml_ = std::make_unique<xml::Reader>(*handler);
    // Next then asks for the entry's local header, which gives where its data begins.
    stage_ = Stage::LocalHeader;
}

void WorkbookReader::State::EndEntry() {
    // Ignored unless entry data is being read, for example after a fault or a stop requested by
    // out.
    if (stage_ != Stage::EntryData) {
        return;
    }
    // Both the length and the CRC of the uncompressed bytes must match the central directory
    // before the XML is finished.
    if (given_ != entry_->size || crc_ != entry_->crc) {
        Damaged("the entry " + entry_->name +
                (given_ != entry_->size ? " is cut short" : " fails its checksum"));
        return;
    }
    // The empty feed with its end flag lets the reader detect a document that ends too early.
    if (!xml_->Feed({}, true)) {
        if (going()) {
            Damaged(entry_->name + ": " + xml_->why());
        }
        return;
    }
    PartDone();
}

void WorkbookReader::State::PartDone() {
    switch (part_) {
        case Part::Workbook:
            if (workbook_.sheets.empty()) {
                Damaged("xl/workbook.xml names no sheet");
                return;
            }
            Load(Part::Relationships, "xl/_rels/workbook.xml.rels");
            return;
        case Part::Relationships:
            ChooseSheet();
            return;
        case Part::Styles:
            LoadStringsOrSheet();
            return;
        case Part::SharedStrings:
            stringsPart_.reset();
            Load(Part::Sheet, sheetPart_);
            return;
        case Part::Sheet:
            // A sheet that never opened <sheetData> is damaged.
            if (!inData_ && !dataEnded_) {
                Damaged(sheetPart_ + " holds no sheetData");
                return;
            }
            // Writes any rows still held back: the sheet may have fewer than kWidthRows rows, and
            // flushing twice is harmless.
            if (!FlushFirstRows()) {
                return;
            }
            stage_ = Stage::Done;
            return;
    }
}

void WorkbookReader::State::ChooseSheet() {
    auto relationship = [&](std::string_view id) -> const Relationship* {
        for (const Relationship& r : relationships_.relationships) {
            if (r.id == id) {
                return &r;
            }
        }
        return nullptr;
    };
    // Only relationships whose type ends in "/worksheet" count, so sheets of other kinds are
    // neither listed nor chosen.
    auto isWorksheet = [&](const Sheet& sheet) {
        const Relationship* r = relationship(sheet.id);
        return r != nullptr && r->type.ends_with("/worksheet");
    };
    const Sheet* chosen = nullptr;
    for (const Sheet& sheet : workbook_.sheets) {
        if (!isWorksheet(sheet)) {
            continue;
        }
        // Every worksheet is listed in workbook order, including those after the chosen one, so
        // the fault message can name them all.
        worksheets_.push_back({sheet.name, sheet.hidden});
        if (chosen != nullptr) {
            continue;
        }
        // With no name given, the first sheet that is not hidden is chosen. A given name must
        // match exactly, and may choose a hidden sheet.
        if (wanted_.empty() ? !sheet.hidden : sheet.name == wanted_) {
            chosen = &sheet;
        }
    }
    if (chosen == nullptr) {
        if (wanted_.empty()) {
            Fail(0, "the workbook has no worksheet that is shown");
            return;
        }
        std::string names;
        for (const Worksheet& sheet : worksheets_) {
            names += names.empty() ? "\"" : ", \"";
            names += sheet.name + "\"";
        }
        Fail(0, "no sheet named \"" + wanted_ + "\" in the workbook (its sheets: " + names + ")");
        return;
    }
    sheetName_ = chosen->name;
    if (wanted_.empty() && worksheets_.size() > 1 && notices_) {
        notices_(NoticeKind::FieldNote,
                 {0, "the workbook has " + std::to_string(worksheets_.size()) +
                         " sheets: reading the first shown, \"" + sheetName_ +
                         "\" (--sheet NAME reads another)"});
    }
    // The relationship exists here, because isWorksheet found it for the chosen sheet.
    sheetPart_ = PartName("xl/", relationship(chosen->id)->target);
    // Shared strings and styles are found by relationship type; when a type appears more than
    // once, the last one wins.
    for (const Relationship& r : relationships_.relationships) {
        if (r.type.ends_with("/sharedStrings")) {
            stringsName_ = PartName("xl/", r.target);
        } else if (r.type.ends_with("/styles")) {
            stylesName_ = PartName("xl/", r.target);
        }
    }
    // Styles come before the sheet so that styles_.dates is filled when cells are read, and shared
    // strings come before it so that indices resolve.
    if (Has(stylesName_)) {
        Load(Part::Styles, stylesName_);
    } else {
        LoadStringsOrSheet();
    }
}

bool WorkbookReader::State::Has(std::string_view name) const {
    // An empty name is never present, so a part that no relationship names is skipped.
    return !name.empty() &&
           std::any_of(entries_.begin(), entries_.end(),
                       [&](const zip::Entry& entry) { return SameName(entry.name, name); });
}

void WorkbookReader::State::LoadStringsOrSheet() {
    if (Has(stringsName_)) {
        Load(Part::SharedStrings, stringsName_);
    } else {
        Load(Part::Sheet, sheetPart_);
    }
}

bool WorkbookReader::State::Open(std::string_view name,
                                 const std::vector<xml::Attribute>& attributes, bool) {
    if (!inData_) {
        // A second <sheetData> after the first has closed is not read.
        if (name == "sheetData" && !dataEnded_) {
            inData_ = true;
        } else if (name == "dimension") {
            const std::string_view reference = Find(attributes, "ref");
            // With no ':' the find gives npos, and npos+1 wraps to 0, so the whole reference is
            // used. Example: "A1:D20" gives "D20" and a width of 4; "A1" gives a width of 1.
            const std::string_view last = reference.substr(reference.find(':') + 1);
            std::size_t column = 0;
            std::size_t row = 0;
            // A dimension that cannot be read, or lies past the last column, leaves width_ as it
            // was.
            if (ReadReference(last, column, row) && column < kMostColumns) {
                width_ = column + 1;
            }
        }
        return true;
    }
    if (name == "row") {
        const std::string_view number = Find(attributes, "r");
        // A row without r follows the previous row.
        std::size_t row = row_ + 1;
        if (!number.empty()) {
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), row);
            if (error != std::errc{} || end != number.data() + number.size()) {
                Damaged("a row numbered \"" + std::string(number) + "\"");
                return false;
            }
        }
        // Rows must rise strictly. The fault is given at row_, the last good row.
        if (row <= row_ || row > kMostRows) {
            Fail(row_, std::string(kDamaged) + "row " + std::to_string(row) +
                           (row > kMostRows ? " is beyond a sheet's last row"
                                            : " comes after row " + std::to_string(row_)));
            return false;
        }
        row_ = row;
        column_ = 0;
        cells_.clear();
        return true;
    }
    if (name == "c") {
        const std::string_view reference = Find(attributes, "r");
        std::size_t column = column_;
        if (!reference.empty()) {
            std::size_t row = 0;
            // A reference that is a column alone is accepted; one that carries a row must name the
            // current row.
            if (!ReadReference(reference, column, row) || (row != 0 && row != row_)) {
                Fail(row_, std::string(kDamaged) + "a cell \"" + std::string(reference) +
                               "\" in row " + std::to_string(row_));
                return false;
            }
        }
        // Cells must move right. Example: after a cell in B, column_ is 2, so a second B (1) fails
        // as well as an A. A cell without r takes column_.
        if (column < column_ || column >= kMostColumns) {
            Fail(row_, std::string(kDamaged) + "cell " + std::string(reference) +
                           (column >= kMostColumns ? " is beyond a sheet's last column"
                                                   : " comes after a cell to its right"));
            return false;
        }
        inCell_ = true;
        cellColumn_ = column;
        column_ = column + 1;
        type_ = Find(attributes, "t");
        const std::string_view style = Find(attributes, "s");
        std::size_t format = 0;
        // An absent or unreadable s gives format 0, and a format with no flag counts as no date.
        std::from_chars(style.data(), style.data() + style.size(), format);
        date_ = format < styles_.dates.size() && styles_.dates[format];
        formula_ = false;
        inInline_ = false;
        value_.clear();
        inline_.Start();
        return true;
    }
    // Elements inside <sheetData> but outside a cell are ignored.
    if (!inCell_) {
        return true;
    }
    if (name == "v") {
        inValue_ = true;
    } else if (name == "f") {
        formula_ = true;
    } else if (name == "is") {
        inInline_ = true;
    } else if (inInline_) {
        inline_.Open(name);
    }
    return true;
}

bool WorkbookReader::State::Text(std::string_view text) {
    if (inValue_) {
        // Values can arrive in several pieces, so they are appended together.
        value_ += text;
    } else if (inInline_) {
        inline_.Text(text);
    }
    return true;
}

bool WorkbookReader::State::Close(std::string_view name) {
    if (!inData_) {
        return true;
    }
    if (name == "sheetData") {
        inData_ = false;
        dataEnded_ = true;
        return FlushFirstRows();
    }
    if (name == "row") {
        return EndRow();
    }
    if (!inCell_) {
        return true;
    }
    if (name == "c") {
        inCell_ = false;
        return EndCell();
    }
    if (name == "v") {
        inValue_ = false;
    } else if (name == "is") {
        inInline_ = false;
    } else if (inInline_) {
        inline_.Close(name);
    }
    return true;
}

bool WorkbookReader::State::EndCell() {
    std::string text;
    // Shared strings were already decoded when they were read, so they are not decoded again here.
    if (type_ == "s") {
        std::size_t index = 0;
        const auto [end, error] =
            std::from_chars(value_.data(), value_.data() + value_.size(), index);
        if (error != std::errc{} || end != value_.data() + value_.size() ||
            index >= strings_.size()) {
            Fail(row_, std::string(kDamaged) + "cell " + ColumnName(cellColumn_) +
                           std::to_string(row_) + " names shared string \"" + value_ +
                           "\", which the workbook lacks");
            return false;
        }
        text = strings_[index];
    } else if (type_ == "inlineStr") {
        text = std::move(inline_.text);
        DecodeEscapes(text);
    } else if (type_ == "b") {
        // An empty value stays empty, "1" or "true" gives TRUE, and any other value gives FALSE.
        text = value_.empty() ? "" : value_ == "1" || value_ == "true" ? "TRUE" : "FALSE";
    } else if (type_ == "str" || type_ == "e" || type_ == "d") {
        text = std::move(value_);
        DecodeEscapes(text);
    } else if (!date_ || !AppendDate(value_, workbook_.from1904, text)) {
        AppendNumber(value_, text);
    }
    // A str formula that gives empty text is a real value, so it gets no notice. The notice
    // carries the cell's own row.
    if (formula_ && text.empty() && type_ != "str" && notices_) {
        notices_(NoticeKind::FieldNote,
                 {row_, "cell " + ColumnName(cellColumn_) + std::to_string(row_) +
                            " holds a formula without a saved value, read as empty (open the "
                            "workbook in a spreadsheet and save it, so that it keeps its "
                            "values)"});
    }
    // Every cell's final text is checked, whatever its type.
    if (FirstInvalidUtf8(text) != std::string::npos) {
        Fail(row_, std::string(kDamaged) + "cell " + ColumnName(cellColumn_) +
                       std::to_string(row_) + " is not UTF-8 text");
        return false;
    }
    // Empty cells are not stored, so cells_ reaches only to the last cell that holds text.
    if (!text.empty()) {
        if (cells_.size() <= cellColumn_) {
            cells_.resize(cellColumn_ + 1);
        }
        cells_[cellColumn_] = std::move(text);
    }
    return true;
}

bool WorkbookReader::State::EndRow() {
    if (!firstRowsOut_) {
        // Example: if the dimension says A1:C5 but row 2 has a cell in E, width_ becomes 5 and
        // every line has five fields. A row wider than this after the first kWidthRows keeps all
        // its fields in its own line only.
        width_ = std::max(width_, cells_.size());
        firstRows_.emplace_back(row_, std::move(cells_));
        cells_.clear();
        // The row that brings the buffer to kWidthRows flushes it; from then on rows are written
        // as they end.
        return firstRows_.size() < kWidthRows || FlushFirstRows();
    }
    return Emit(cells_, row_);
}

bool WorkbookReader::State::FlushFirstRows() {
    if (firstRowsOut_) {
        return true;
    }
    // Set first, so that a later call returns at once and each row held back is written only once.
    firstRowsOut_ = true;
    for (const auto& [row, cells] : firstRows_) {
        if (!Emit(cells, row)) {
            return false;
        }
    }
    firstRows_.clear();
    firstRows_.shrink_to_fit();
    return true;
}

// Rows the sheet leaves out, as a spreadsheet's CSV has them: each a line of empty fields.
bool WorkbookReader::State::EmitEmptyRows(std::size_t count) {
    // A line of width_-1 commas. Example: width 4 gives ",,,\n", and width 0 gives an empty line.
    std::string row(width_ > 0 ? width_ - 1 : 0, ',');
    row += '\n';
    std::string block;
    while (count > 0) {
        block.clear();
        // Lines are gathered into blocks of about kBlock bytes, so a large gap costs few calls to
        // out.
        for (; count > 0 && block.size() < kBlock; --count) {
            block += row;
        }
        if (!out_(block)) {
            // out returning false ends the read as Done with no fault, and the XML handler returns
            // false so that parsing stops.
            stage_ = Stage::Done;
            return false;
        }
    }
    return true;
}

bool WorkbookReader::State::Emit(const std::vector<std::string>& cells, std::size_t row) {
    // Example: with nextLine_ at 1 and the first row numbered 3, two empty lines are written
    // first, then row 3's line, and nextLine_ becomes 4.
    if (row > nextLine_ && !EmitEmptyRows(row - nextLine_)) {
        return false;
    }
    nextLine_ = row + 1;
    line_.clear();
    // Short rows are padded with empty fields to width_; wider rows keep every field.
    const std::size_t count = std::max(width_, cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            line_ += ',';
        }
        if (i < cells.size()) {
            AppendField(cells[i], line_);
        }
    }
    line_ += '\n';
    if (!out_(line_)) {
        stage_ = Stage::Done;
        return false;
    }
    return true;
}

WorkbookReader::WorkbookReader(std::uint64_t fileSize, std::string sheet,
                               std::function<bool(std::string_view csv)> out, NoticeHandler notices)
    : state_(std::make_unique<State>(fileSize, std::move(sheet), std::move(out),
                                     std::move(notices))) {}

WorkbookReader::~WorkbookReader() = default;

WorkbookReader::Request WorkbookReader::Next() {
    return state_->Next();
}

void WorkbookReader::Give(std::string_view bytes) {
    state_->Give(bytes);
}

void WorkbookReader::EndEntry() {
    state_->EndEntry();
}

// Lets the caller report its own read failures as damage, with the same prefix as other damage.
void WorkbookReader::Damaged(std::string_view why) {
    state_->Damaged(why);
}

const std::optional<Report>& WorkbookReader::fault() const {
    return state_->fault_;
}

const std::string& WorkbookReader::sheetName() const {
    return state_->sheetName_;
}

const std::vector<Worksheet>& WorkbookReader::worksheets() const {
    return state_->worksheets_;
}

bool ReadWorkbook(WorkbookReader& reader,
                  const std::function<bool(std::uint64_t offset, std::size_t size,
                                           std::string& bytes, std::string& why)>& readAt,
                  zip::Inflater& inflater) {
    std::string bytes;
    std::string why;
    for (;;) {
        const WorkbookReader::Request request = reader.Next();
        switch (request.kind) {
            case WorkbookReader::Request::Kind::Done:
                // Returns true both for a finished sheet and for a stop requested by out; it
                // returns false only when a fault was recorded.
                return !reader.fault();
            case WorkbookReader::Request::Kind::Fault:
                return false;
            case WorkbookReader::Request::Kind::Read:
                if (!readAt(request.offset, static_cast<std::size_t>(request.size), bytes, why)) {
                    // The failure turns the reader to Fault, so the next request ends the loop.
                    reader.Damaged(why);
                    continue;
                }
                reader.Give(bytes);
                continue;
            case WorkbookReader::Request::Kind::Entry:
                break;
        }
        // An entry's data, a block at a time, inflated unless stored.
        inflater.Reset();
        // Stored data needs no end marker from the inflater, so it counts as complete once all of
        // its bytes are given.
        bool done = !request.deflated;
        bool going = true;
        const std::function<bool(std::string_view)> give = [&](std::string_view piece) {
            reader.Give(piece);
            // After each piece the reader is asked again, so reading stops as soon as a fault or a
            // stop requested by out takes it out of EntryData.
            going = reader.Next().kind == WorkbookReader::Request::Kind::Entry;
            return going;
        };
        // Compressed data is read in kBlock pieces. Stored pieces go straight to the reader, and
        // deflated ones go through the inflater, which calls give with each piece of output.
        for (std::uint64_t at = 0; at < request.size && going;) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, request.size - at));
            if (!readAt(request.offset + at, size, bytes, why)) {
                reader.Damaged(why);
                going = false;
                break;
            }
            // A read that returns fewer bytes than asked means the file ends inside the entry.
            if (bytes.size() < size) {
                reader.Damaged("the file ends inside a zip entry");
                going = false;
                break;
            }
            at += size;
            if (!request.deflated) {
                give(bytes);
            } else if (!inflater.Inflate(bytes, give, done, why)) {
                reader.Damaged(why);
                going = false;
            }
        }
        // When reading has stopped early, the reader's stage already explains why, so nothing more
        // is done and the loop's next request ends it.
        if (going) {
            if (!done) {
                reader.Damaged("the compressed data of a zip entry is cut short");
            } else {
                reader.EndEntry();
            }
        }
    }
}

}  // namespace korvel::plant
