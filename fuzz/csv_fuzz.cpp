// libFuzzer harness for the batch tool's plant lists: any bytes go into RunCsv (through
// in-memory files, as the program hands it its files), and either a clean error comes back
// with no output at all, or the output is a CSV with one row per input row, every input
// field intact, and the six outcome columns after them. The same bytes under --strict give
// the same output when no field was noted as read only in part, and no output when one was.
//
// The input and the output are read back with a parser of its own here, written from the
// format the tool accepts (RFC 4180 as spreadsheets write it, plus: LF, CR LF and a lone CR
// all end a line, empty lines are no records, and a quote inside an unquoted field is taken
// as written), so a fault in the tool's reader cannot hide itself.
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
#include "calc/numbers.h"
#include "cli/batch.h"
#include "cli/csv.h"
#include "fuzz/require.h"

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
std::optional<std::vector<Record>> Parse(std::string_view s) {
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
                if (i < s.size() && s[i] != ',' && !LineEndAt(s, i)) {
                    return std::nullopt;
                }
            } else {
                while (i < s.size() && s[i] != ',' && !LineEndAt(s, i)) {
                    field.push_back(s[i++]);
                }
            }
            record.fields.push_back(std::move(field));
            if (i >= s.size()) {
                record.ending = "";
                break;
            }
            if (s[i] == ',') {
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

constexpr std::array<std::string_view, 6> kInputNames = {"width",  "speed",    "diameter",
                                                         "length", "capacity", "lift"};
constexpr std::array<std::string_view, 6> kOutputNames = {"outcome",  "rule",      "message",
                                                          "power_kw", "torque_nm", "force_n"};

// The header's field index of each input column (blanks around a name and the letter case
// do not count), or nothing unless each appears exactly once.
std::optional<std::array<std::size_t, 6>> InputColumns(const std::vector<std::string>& header) {
    std::array<std::size_t, 6> column{};
    for (std::size_t c = 0; c < kInputNames.size(); ++c) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < header.size(); ++i) {
            std::string name = header[i];
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
                name.pop_back();
            }
            const std::size_t first = name.find_first_not_of(" \t");
            name.erase(0, first == std::string::npos ? name.size() : first);
            for (char& ch : name) {
                if (ch >= 'A' && ch <= 'Z') {
                    ch = static_cast<char>(ch - 'A' + 'a');
                }
            }
            if (name == kInputNames[c]) {
                ++found;
                column[c] = i;
            }
        }
        if (found != 1) {
            return std::nullopt;
        }
    }
    return column;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool StartsWithBom(std::string_view s) {
    return s.substr(0, kBom.size()) == kBom;
}

// Whether the tool must take this input: well-formed, UTF-8, a header naming the six
// columns once each, and every row as wide as the header.
bool MustBeAccepted(std::string_view input) {
    if (!IsUtf8(input)) {
        return false;
    }
    const std::optional<std::vector<Record>> records =
        Parse(input.substr(StartsWithBom(input) ? kBom.size() : 0));
    if (!records || records->empty() || !InputColumns(records->front().fields)) {
        return false;
    }
    for (const Record& record : *records) {
        if (record.fields.size() != records->front().fields.size()) {
            return false;
        }
    }
    return true;
}

void RequireFiniteNumber(std::string_view text, const char* what) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    Require(error == std::errc{} && end == text.data() + text.size() && std::isfinite(value), what,
            text);
}

// The appended columns of one row against a calculation of the row's own six texts.
void RequireOutcomeColumns(const std::vector<std::string>& row, std::size_t at,
                           const std::array<std::size_t, 6>& column) {
    const korvel::InputTexts texts{
        .width = row[column[0]],
        .speed = row[column[1]],
        .diameter = row[column[2]],
        .length = row[column[3]],
        .capacity = row[column[4]],
        .lift = row[column[5]],
    };
    const korvel::Calculation calculation = korvel::Calculate(texts);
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
    const bool bom = StartsWithBom(input);
    Require(StartsWithBom(output) == bom, "the output does not keep the byte-order mark");
    Require(IsUtf8(output), "the output is not UTF-8");
    const std::optional<std::vector<Record>> in = Parse(input.substr(bom ? kBom.size() : 0));
    Require(in.has_value(), "accepted an input that is not well-formed CSV");
    const std::optional<std::vector<Record>> out = Parse(output.substr(bom ? kBom.size() : 0));
    Require(out.has_value(), "the output is not well-formed CSV");
    Require(!in->empty(), "accepted an input without a header");
    Require(out->size() == in->size(), "the output has another number of rows than the input");

    const std::optional<std::array<std::size_t, 6>> column = InputColumns(in->front().fields);
    Require(column.has_value(), "accepted a header without the six columns once each");
    const std::string_view lineEnd = in->front().ending.empty() ? "\n" : in->front().ending;
    const std::size_t width = in->front().fields.size();
    for (std::size_t r = 0; r < in->size(); ++r) {
        const std::vector<std::string>& given = (*in)[r].fields;
        const std::vector<std::string>& written = (*out)[r].fields;
        Require(given.size() == width, "accepted a row whose width differs from the header's");
        Require(written.size() == width + kOutputNames.size(), "output row of the wrong width");
        for (std::size_t f = 0; f < width; ++f) {
            Require(written[f] == given[f], "an input field changed on its way out", given[f]);
        }
        Require((*out)[r].ending == lineEnd, "output row not ended by the header's line ending");
        if (r == 0) {
            for (std::size_t k = 0; k < kOutputNames.size(); ++k) {
                Require(written[width + k] == kOutputNames[k], "output header", written[width + k]);
            }
        } else {
            RequireOutcomeColumns(written, width, *column);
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
    Require(fd >= 0 && korvel::csv::WriteAll(fd, bytes) == 0 && ::lseek(fd, 0, SEEK_SET) == 0,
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
    std::optional<korvel::batch::BatchError> error;
    std::string output;
    std::size_t notes = 0;
};

Run RunCsv(std::string_view input, bool strict) {
    const int in = MemoryFile(input);
    const int out = MemoryFile({});
    Run run;
    run.error = korvel::batch::RunCsv({in, "plants.csv"}, {out, "<stdout>"}, {.strict = strict},
                                      [&](const korvel::batch::BatchError& note) {
                                          Require(note.file == "plants.csv" && note.line >= 1,
                                                  "a note without its place", note.message);
                                          ++run.notes;
                                      });
    run.output = Contents(out);
    ::close(in);
    ::close(out);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Run run = RunCsv(input, false);
    if (const std::optional<korvel::batch::BatchError>& error = run.error) {
        Require(run.output.empty(), "an error, and output all the same");
        Require(!error->message.empty(), "an error without a message");
        Require(error->file == "plants.csv", "an error that names another file", error->file);
        Require(error->line >= 1 && error->line <= CountLines(input),
                "an error on a line the input lacks", korvel::batch::Describe(*error));
        Require(!MustBeAccepted(input), "rejected a well-formed list",
                korvel::batch::Describe(*error));
        return 0;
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
