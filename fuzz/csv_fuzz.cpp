// libFuzzer harness for the batch tool's plant lists: any bytes go into RunCsv (through
// in-memory files, as the program hands it its files), and either a clean error comes back
// with no output at all, or the output is a CSV with one row per input row, every input
// field intact, and the seven outcome columns after them (a row of another width than the
// header's with the outcome "fault"). The same bytes under --strict give the same output
// when no field was noted as read only in part, and no output when one was.
//
// The input and the output are read back with a parser of its own here, written from the
// format the tool accepts (RFC 4180 as spreadsheets write it, with commas or tabs, plus: LF,
// CR LF and a lone CR all end a line, empty lines are no records, and a quote inside an
// unquoted field is taken as written), after decoding the input as the tool is documented to
// (a byte-order mark of UTF-8 or UTF-16, else UTF-8 where it is, a fault where UTF-8 with a
// stray byte is likelier, else GB18030 by the core's table, which the page's tests hold to
// the browser's own decoder), and with a model of its own of the header names: a fault in
// the tool's reader cannot hide itself.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "calc/calculation.h"
#include "calc/fields.h"
#include "calc/numbers.h"
#include "cli/batch.h"
#include "fuzz/require.h"
#include "plant/columns.h"
#include "plant/gb18030.h"
#include "plant/notes.h"
#include "plant/xlsx_read.h"

namespace {

using korvel::fuzz::Fail;
using korvel::fuzz::Require;

struct Record {
    std::vector<std::string> fields;
    std::string_view ending;  // "\n", "\r\n", "\r", or "" at the end of the text
};

bool LineEndAt(std::string_view s, std::size_t i) {
    return i < s.size() && (s[i] == '\n' || s[i] == '\r');
}

// The line end at i: "\r\n", "\n" or "\r".
std::string_view LineEnd(std::string_view s, std::size_t i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        return "\r\n";
    }
    return s[i] == '\n' ? "\n" : "\r";
}

// The records of a text, or nothing when a quoted field is never closed or text follows
// its closing quote.
std::optional<std::vector<Record>> Parse(std::string_view s, char separator) {
    std::vector<Record> records;
    std::size_t i = 0;
    while (i < s.size()) {
        if (LineEndAt(s, i)) {
            i += LineEnd(s, i).size();
            continue;
        }
        Record& record = records.emplace_back();
        for (;;) {
            std::string field;
            if (i < s.size() && s[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= s.size()) {
                        return std::nullopt;
                    }
                    if (s[i] == '"') {
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            field.push_back('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field.push_back(s[i++]);
                }
                if (i < s.size() && s[i] != separator && !LineEndAt(s, i)) {
                    return std::nullopt;
                }
            } else {
                while (i < s.size() && s[i] != separator && !LineEndAt(s, i)) {
                    field.push_back(s[i++]);
                }
            }
            record.fields.push_back(std::move(field));
            if (i >= s.size()) {
                record.ending = "";
                break;
            }
            if (s[i] == separator) {
                ++i;
                continue;
            }
            record.ending = LineEnd(s, i);
            i += record.ending.size();
            break;
        }
    }
    return records;
}

// Well-formed UTF-8 by decoding: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0U) == 0xC0U) {
            length = 2;
            code = lead & 0x1FU;
        } else if ((lead & 0xF0U) == 0xE0U) {
            length = 3;
            code = lead & 0x0FU;
        } else if ((lead & 0xF8U) == 0xF0U) {
            length = 4;
            code = lead & 0x07U;
        } else {
            return false;
        }
        if (i + length > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0U) != 0x80U) {
                return false;
            }
            code = (code << 6U) | (next & 0x3FU);
        }
        constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

constexpr std::array<std::string_view, 7> kOutputNames = {
    "outcome", "rule", "message", "power_kw", "torque_nm", "force_n", "notes"};

// What the model makes of a header field: an input column with the power of ten of its unit
// (3 for metres in a millimetre field), a field of the user's own, a unit the column does
// not take, or a name beyond the model (blanks other than ASCII ones, full-width letters):
// then the model asks nothing of the tool.
struct ModelColumn {
    enum class Kind { Input, Other, BadUnit, Unsure } kind = Kind::Other;
    std::size_t field = 0;
    int scale = 0;
};

// The names of a field: korvel-calc's own, the window's caption, the engineers' synonyms.
std::vector<std::string_view> NamesOf(const korvel::FieldRecord& field) {
    std::vector<std::string_view> names = {field.name, field.caption};
    for (const korvel::plant::Synonym& synonym : korvel::plant::kSynonyms) {
        if (synonym.field == field.field) {
            names.push_back(synonym.name);
        }
    }
    return names;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// A header field by the documented grammar: blanks and Latin letter case aside, a base name,
// then nothing, a unit in brackets "()" "（）" "[]", or a unit after "/" or "_" (only a
// unit of length, speed or mass flow there: "length_note" is a column of the user's own).
ModelColumn ReadName(std::string_view raw) {
    std::string name;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == ' ' || raw[i] == '\t') {
            continue;
        }
        name += raw[i];
    }
    // Full-width brackets made ASCII; any other full-width form or odd blank is beyond the
    // model.
    for (const auto& [wide, narrow] :
         {std::pair<std::string_view, std::string_view>{"（", "("}, {"）", ")"}}) {
        for (std::size_t at = name.find(wide); at != std::string::npos; at = name.find(wide)) {
            name.replace(at, wide.size(), narrow);
        }
    }
    for (const std::string_view odd : {"\xEF\xBC", "\xEF\xBD", "\xE3\x80", "\xC2\xA0"}) {
        if (name.find(odd) != std::string::npos) {
            return {ModelColumn::Kind::Unsure};
        }
    }
    name = Lower(name);
    constexpr std::array<std::string_view, 16> kUnits = {
        "mm",  "cm",    "dm",   "m",      "km",  "in",   "inch", "ft",
        "m/s", "m/min", "km/h", "ft/min", "t/h", "kg/s", "kg/h", "t/d"};
    for (const korvel::FieldRecord& field : korvel::kFields) {
        for (const std::string_view base : NamesOf(field)) {
            const std::string lowerBase = Lower(base);
            if (!name.starts_with(lowerBase)) {
                continue;
            }
            std::string rest = name.substr(lowerBase.size());
            std::string unit;
            if (rest.empty()) {
            } else if (rest.size() >= 2 && ((rest.front() == '(' && rest.back() == ')') ||
                                            (rest.front() == '[' && rest.back() == ']'))) {
                unit = rest.substr(1, rest.size() - 2);
            } else if (rest.front() == '/' || rest.front() == '_') {
                unit = rest.substr(1);
                std::replace(unit.begin(), unit.end(), '_', '/');
                if (std::find(kUnits.begin(), kUnits.end(), unit) == kUnits.end()) {
                    continue;
                }
            } else {
                continue;
            }
            std::replace(unit.begin(), unit.end(), '_', '/');
            const std::size_t index = korvel::Index(field.field);
            if (unit.empty() || unit == field.typedUnit) {
                return {ModelColumn::Kind::Input, index, 0};
            }
            if (field.typedUnit == "mm" && unit == "m") {
                return {ModelColumn::Kind::Input, index, 3};
            }
            return {ModelColumn::Kind::BadUnit};
        }
    }
    return {ModelColumn::Kind::Other};
}

struct Columns {
    std::array<std::size_t, 6> at{};
    std::array<int, 6> scale{};
};

// The header's field index of each input column, or nothing unless each appears exactly
// once, no unit is refused and no name is beyond the model.
std::optional<Columns> InputColumns(const std::vector<std::string>& header) {
    Columns columns;
    std::array<std::size_t, 6> found{};
    for (std::size_t i = 0; i < header.size(); ++i) {
        const ModelColumn column = ReadName(header[i]);
        if (column.kind == ModelColumn::Kind::BadUnit || column.kind == ModelColumn::Kind::Unsure) {
            return std::nullopt;
        }
        if (column.kind == ModelColumn::Kind::Input) {
            ++found[column.field];
            columns.at[column.field] = i;
            columns.scale[column.field] = column.scale;
        }
    }
    for (const std::size_t count : found) {
        if (count != 1) {
            return std::nullopt;
        }
    }
    return columns;
}

// Whether a header holds two or more of the names of Korvel's own columns: a list worked out
// before, whose columns the tool replaces (or refuses, when they are not whole and in order);
// the model asks nothing of such a list.
bool HoldsKorvelColumns(const std::vector<std::string>& header) {
    constexpr std::array<std::string_view, 11> kKorvels = {"outcome",
                                                           "rule",
                                                           "message",
                                                           "power_kw",
                                                           "torque_nm",
                                                           "force_n",
                                                           "moving_mass_kg_m",
                                                           "length_coefficient",
                                                           "drum_speed_rpm",
                                                           "motor_rating_kw",
                                                           "notes"};
    std::size_t count = 0;
    for (const std::string& name : header) {
        count += std::find(kKorvels.begin(), kKorvels.end(), name) != kKorvels.end() ? 1U : 0U;
    }
    return count >= 2;
}

// The first line of a text that is not empty, without its line end.
std::string_view FirstLine(std::string_view text) {
    const std::size_t start = std::min(text.find_first_not_of("\r\n"), text.size());
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// Whether the model is sure that a record names each of the six input columns (then it is
// the header, never a title above it).
bool SurelyNamesEveryInput(const std::vector<std::string>& fields) {
    std::array<bool, 6> named{};
    for (const std::string& field : fields) {
        const ModelColumn column = ReadName(field);
        if (column.kind == ModelColumn::Kind::Unsure) {
            return false;
        }
        if (column.kind == ModelColumn::Kind::Input) {
            named[column.field] = true;
        }
    }
    return std::all_of(named.begin(), named.end(), [](bool n) { return n; });
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool StartsWithBom(std::string_view s) {
    return s.substr(0, kBom.size()) == kBom;
}

// The input as text, as the tool is documented to decode it, and whether it was plain UTF-8;
// nothing when it does not decode.
struct Decoded {
    std::string text;
    bool plainUtf8 = false;
};

std::optional<std::string> FromUtf16(std::string_view bytes, bool little) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        auto unit = [&](std::size_t at) {
            const auto a = static_cast<unsigned char>(bytes[at]);
            const auto b = static_cast<unsigned char>(bytes[at + 1]);
            return static_cast<std::uint32_t>(little ? a | (b << 8U) : (a << 8U) | b);
        };
        std::uint32_t code = unit(i);
        if (code >= 0xDC00 && code <= 0xDFFF) {
            return std::nullopt;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 4 > bytes.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) {
                return std::nullopt;
            }
            code = 0x10000 + ((code - 0xD800) << 10U) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6U));
            out += static_cast<char>(0x80 | (code & 0x3FU));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12U));
            out += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
            out += static_cast<char>(0x80 | (code & 0x3FU));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18U));
            out += static_cast<char>(0x80 | ((code >> 12U) & 0x3FU));
            out += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
            out += static_cast<char>(0x80 | (code & 0x3FU));
        }
    }
    return out;
}

std::optional<std::string> FromGb18030(std::string_view bytes) {
    std::string out;
    const korvel::plant::Gb18030Decoded decoded = korvel::plant::DecodeGb18030(bytes, true, out);
    if (decoded.invalid || decoded.consumed != bytes.size()) {
        return std::nullopt;
    }
    return out;
}

// Whether bytes that are not UTF-8 look like UTF-8 with stray bytes all the same: more
// characters of two to four bytes than bytes that begin none, among those that begin in the
// first 64 KiB. Such a list is refused, never read as GB18030.
bool LooksLikeUtf8(std::string_view bytes) {
    constexpr std::size_t kWindow = std::size_t{64} << 10;
    std::size_t wellFormed = 0;
    std::size_t stray = 0;
    for (std::size_t i = 0; i < bytes.size() && i < kWindow;) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length > 1 && i + length <= bytes.size() && IsUtf8(bytes.substr(i, length))) {
            ++wellFormed;
            i += length;
        } else {
            stray += length == 1 ? 0 : 1;
            ++i;
        }
    }
    return wellFormed > stray;
}

std::optional<Decoded> Decode(std::string_view input) {
    std::optional<std::string> text;
    bool plain = false;
    if (StartsWithBom(input)) {
        if (IsUtf8(input.substr(kBom.size()))) {
            text = std::string(input.substr(kBom.size()));
        }
    } else if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) {
        text = FromUtf16(input.substr(2), input[0] == '\xFF');
    } else if (IsUtf8(input)) {
        text = std::string(input);
        plain = true;
    } else if (!LooksLikeUtf8(input)) {
        text = FromGb18030(input);
    }
    if (!text || StartsWithBom(*text)) {
        return std::nullopt;  // undecodable, or a second byte-order mark
    }
    return Decoded{std::move(*text), plain};
}

// The separator of a header line the model is sure of: the only one of comma and tab in it.
std::optional<char> SeparatorOf(std::string_view text) {
    std::size_t start = text.find_first_not_of("\r\n");
    start = start == std::string_view::npos ? text.size() : start;
    const std::string_view line = text.substr(start, text.find_first_of("\r\n", start) - start);
    const bool tabs = line.find('\t') != std::string_view::npos;
    const bool commas = line.find(',') != std::string_view::npos;
    if (tabs && commas) {
        return std::nullopt;
    }
    return tabs ? '\t' : ',';
}

// Whether the tool must take this input: it decodes, is well-formed with a separator the
// model is sure of, and has a header naming the six columns once each.
bool MustBeAccepted(std::string_view input) {
    if (korvel::plant::KindOf(input) != korvel::plant::FileKind::Text) {
        return false;  // read as a workbook, which the workbook harness holds to its cells
    }
    const std::optional<Decoded> decoded = Decode(input);
    if (!decoded) {
        return false;
    }
    const std::optional<char> separator = SeparatorOf(decoded->text);
    if (!separator) {
        return false;
    }
    const std::optional<std::vector<Record>> records = Parse(decoded->text, *separator);
    return records && !records->empty() && InputColumns(records->front().fields) &&
           !HoldsKorvelColumns(records->front().fields);
}

void RequireFiniteNumber(std::string_view text, const char* what) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    Require(error == std::errc{} && end == text.data() + text.size() && std::isfinite(value), what,
            text);
}

// The appended columns of one row against a calculation of the row's own six texts.
void RequireOutcomeColumns(const std::vector<std::string>& row, std::size_t at,
                           const Columns& columns) {
    std::array<std::string, 6> scaled;
    std::array<std::string_view, 6> byField{};
    for (std::size_t f = 0; f < byField.size(); ++f) {
        const std::string& text = row[columns.at[f]];
        scaled[f] = columns.scale[f] == 3 && !text.empty()
                        ? korvel::plant::MetresToMillimetres(text)
                        : text;
        byField[f] = scaled[f];
    }
    const korvel::Calculation calculation = korvel::Calculate(korvel::TextsOf(byField));
    const std::string& outcome = row[at];
    const std::string& rule = row[at + 1];
    const std::string& message = row[at + 2];
    const std::string& power = row[at + 3];
    const std::string& torque = row[at + 4];
    const std::string& force = row[at + 5];
    if (calculation.kind == korvel::OutcomeKind::Result) {
        Require(outcome == "result" && rule.empty() && message.empty(), "result row", outcome);
        RequireFiniteNumber(power, "power_kw is no finite number");
        RequireFiniteNumber(torque, "torque_nm is no finite number");
        RequireFiniteNumber(force, "force_n is no finite number");
        Require(power == std::string_view(korvel::SingleToText(calculation.result.power)) &&
                    torque == std::string_view(korvel::Int32ToText(calculation.result.torque)) &&
                    force == std::string_view(korvel::Int32ToText(calculation.result.force)),
                "result numbers differ from the calculation of the row");
        return;
    }
    Require(power.empty() && torque.empty() && force.empty(), "numbers on a message row");
    Require(!message.empty() && message == std::string_view(korvel::MessageText(calculation)),
            "message column differs from the calculation of the row", message);
    switch (calculation.kind) {
        case korvel::OutcomeKind::Missing:
            Require(outcome == "missing" && rule.empty(), "missing row", outcome);
            break;
        case korvel::OutcomeKind::Error:
            Require(outcome == "error" && rule.empty(), "error row", outcome);
            break;
        case korvel::OutcomeKind::Limit:
            Require(outcome == "limit" && rule == std::to_string(calculation.rule->number),
                    "limit row", outcome);
            break;
        case korvel::OutcomeKind::Result:
            break;
    }
}

void RequireFaithfulOutput(std::string_view input, std::string_view output) {
    const std::optional<Decoded> decoded = Decode(input);
    Require(decoded.has_value(), "accepted an input that does not decode");
    Require(StartsWithBom(output) == !decoded->plainUtf8,
            "the output has a byte-order mark unless the input was plain UTF-8, and only then");
    const std::string_view text = std::string_view(output).substr(StartsWithBom(output) ? 3 : 0);
    Require(IsUtf8(text), "the output is not UTF-8");
    const std::optional<char> separator = SeparatorOf(decoded->text);
    if (!separator) {
        return;  // the model cannot tell the separator: it asks no more
    }
    const std::optional<std::vector<Record>> in = Parse(decoded->text, *separator);
    const std::optional<std::vector<Record>> out = Parse(text, *separator);
    // A title above the header comes out as it was: the first record the same (or, where the
    // model's separator, told from the title, cannot read the list, the first line).
    if (in && !in->empty() && HoldsKorvelColumns(in->front().fields)) {
        return;  // Korvel's columns of an earlier run, written afresh: the model asks no more
    }
    const bool title = in && out && !in->empty() && !out->empty()
                           ? (*out)[0].fields == (*in)[0].fields
                           : FirstLine(text) == FirstLine(decoded->text);
    if (title) {
        // The header below it may have another separator: the model asks no more.
        Require(!in || in->empty() || !SurelyNamesEveryInput(in->front().fields),
                "a header taken for a title");
        return;
    }
    Require(in.has_value(), "accepted an input that is not well-formed CSV");
    Require(out.has_value(), "the output is not well-formed CSV");
    Require(!in->empty(), "accepted an input without a header");
    Require(out->size() == in->size(), "the output has another number of rows than the input");

    const std::optional<Columns> columns = InputColumns(in->front().fields);
    const std::string_view lineEnd = in->front().ending.empty() ? "\n" : in->front().ending;
    const std::size_t width = in->front().fields.size();
    for (std::size_t r = 0; r < in->size(); ++r) {
        const std::vector<std::string>& given = (*in)[r].fields;
        const std::vector<std::string>& written = (*out)[r].fields;
        const std::size_t kept = std::max(width, given.size());
        Require(written.size() == kept + kOutputNames.size(), "output row of the wrong width");
        // The header's fields in place, then Korvel's columns, then the fields beyond.
        for (std::size_t f = 0; f < kept; ++f) {
            const std::size_t at = f < width ? f : f + kOutputNames.size();
            Require(written[at] == (f < given.size() ? given[f] : ""),
                    "an input field changed on its way out", f < given.size() ? given[f] : "");
        }
        Require((*out)[r].ending == lineEnd, "output row not ended by the header's line ending");
        if (r == 0) {
            for (std::size_t k = 0; k < kOutputNames.size(); ++k) {
                Require(written[width + k] == kOutputNames[k], "output header", written[width + k]);
            }
        } else if (given.size() != width) {
            Require(written[width] == "fault", "a row of another width without the outcome fault");
        } else if (columns) {
            RequireOutcomeColumns(written, width, *columns);
        }
    }
}

// Line ends of a text, each of LF, CR LF and a lone CR counted once.
std::size_t CountLines(std::string_view s) {
    std::size_t lines = 1;
    for (std::size_t i = 0; i < s.size(); i += LineEndAt(s, i) ? LineEnd(s, i).size() : 1) {
        lines += LineEndAt(s, i) ? 1 : 0;
    }
    return lines;
}

// An in-memory file holding `bytes`, read from its start.
int MemoryFile(std::string_view bytes) {
    const int fd = ::memfd_create("csv_fuzz", MFD_CLOEXEC);
    Require(fd >= 0 && korvel::cli::WriteAll(fd, bytes) == 0 && ::lseek(fd, 0, SEEK_SET) == 0,
            "cannot make an in-memory file");
    return fd;
}

std::string Contents(int fd) {
    std::string bytes;
    std::array<char, 4096> block{};
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, block.data(), block.size(), at);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(block.data(), static_cast<std::size_t>(got));
        at += got;
    }
}

struct Run {
    std::optional<korvel::cli::BatchError> error;
    std::string output;
    std::size_t notes = 0;
};

Run RunCsv(std::string_view input, bool strict) {
    const int in = MemoryFile(input);
    const int out = MemoryFile({});
    Run run;
    run.error = korvel::cli::RunCsv(
                    {in, "plants.csv"}, {{out, "<stdout>"}, {}}, {.strict = strict},
                    [&](korvel::plant::NoticeKind kind, const korvel::cli::BatchError& note) {
                        Require(note.file == "plants.csv" && note.line >= 1,
                                "a note without its place", note.message);
                        run.notes += kind == korvel::plant::NoticeKind::FieldNote ||
                                     kind == korvel::plant::NoticeKind::StrictFault;
                    })
                    .error;
    run.output = Contents(out);
    ::close(in);
    ::close(out);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Run run = RunCsv(input, false);
    if (const std::optional<korvel::cli::BatchError>& error = run.error) {
        Require(run.output.empty(), "an error, and output all the same");
        Require(!error->message.empty(), "an error without a message");
        Require(error->file == "plants.csv", "an error that names another file", error->file);
        // A zip or a compound file is read as a workbook: a fault of the whole file names
        // no line (or a sheet's row, which the bytes as text need not have).
        const bool workbook = korvel::plant::KindOf(input) != korvel::plant::FileKind::Text;
        Require(workbook || (error->line >= 1 && error->line <= CountLines(input)),
                "an error on a line the input lacks", korvel::cli::Describe(*error));
        Require(!MustBeAccepted(input), "rejected a well-formed list",
                korvel::cli::Describe(*error));
        return 0;
    }
    if (korvel::plant::KindOf(input) != korvel::plant::FileKind::Text) {
        return 0;  // a workbook that reads: the workbook harness holds its output to its cells
    }
    RequireFaithfulOutput(input, run.output);
    const Run strict = RunCsv(input, true);
    if (run.notes == 0) {
        Require(!strict.error && strict.output == run.output, "--strict changed a list of numbers");
    } else {
        Require(strict.error && strict.output.empty(), "--strict took a field read only in part");
    }
    return 0;
}
