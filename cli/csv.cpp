#include "cli/csv.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace korvel::csv {
namespace {

// The bytes at which the scan of an unquoted field stops to look: comma and LF end it, CR
// ends it when LF follows, and a quote is kept but marks the record as not plain.
constexpr std::array<bool, 256> MakeStopTable() {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(',')] = true;
    table[static_cast<unsigned char>('\n')] = true;
    table[static_cast<unsigned char>('\r')] = true;
    table[static_cast<unsigned char>('"')] = true;
    return table;
}
constexpr std::array<bool, 256> kStop = MakeStopTable();
static_assert(kStop.size() == 256 && kStop[','] && kStop['\n'] && kStop['\r'] && kStop['"']);

bool IsStop(char c) {
    return kStop[static_cast<unsigned char>(c)];
}

// 0x80 in each byte of `word` that is zero, 0 in every other byte (exact, no borrows).
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}
static_assert(ZeroBytes(0x2C00FF0100000080ULL) == 0x0080000080808000ULL);

constexpr std::uint64_t Repeat(char c) {
    return 0x0101010101010101ULL * static_cast<unsigned char>(c);
}

}  // namespace

std::string Content(const Field& field) {
    std::string buffer;
    return std::string(ContentInto(field, buffer));
}

std::string_view Unescape(std::string_view raw, std::string& buffer) {
    buffer.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        buffer.push_back(raw[i]);
        if (raw[i] == '"') {
            ++i;  // the reader only lets doubled quotes stand inside a quoted field
        }
    }
    return buffer;
}

bool Reader::Fail(std::size_t offset, std::size_t line, std::string message) {
    failed_ = true;
    fault_ = Fault{offset, line, std::move(message)};
    return false;
}

template <class OnField>
bool Reader::Scan(OnField&& onField) {
    if (failed_) {
        return false;
    }
    const char* const d = text_.data();
    const std::size_t n = text_.size();
    // Empty lines are no records; users leave them at the end of a list, or between blocks.
    for (;;) {
        if (pos_ >= n) {
            return false;
        }
        if (d[pos_] == '\n') {
            ++pos_;
            ++line_;
        } else if (d[pos_] == '\r' && pos_ + 1 < n && d[pos_ + 1] == '\n') {
            pos_ += 2;
            ++line_;
        } else {
            break;
        }
    }
    recordLine_ = line_;
    recordOffset_ = pos_;
    endedWithCrLf_ = false;
    plain_ = true;

    // Most records are one line without quotes: split it at its commas in one sweep.
    const void* lineFeed = std::memchr(d + pos_, '\n', n - pos_);
    const std::size_t lineEnd =
        lineFeed == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - d);
    std::size_t contentEnd = lineEnd;
    if (lineFeed != nullptr && d[lineEnd - 1] == '\r') {  // the line is not empty
        endedWithCrLf_ = true;
        --contentEnd;
    }
    if (std::memchr(d + pos_, '"', contentEnd - pos_) == nullptr) {
        if constexpr (requires { onField.AddCommas(std::size_t{}); }) {
            // Only the number of fields is wanted: count the commas without a branch per byte.
            onField.AddCommas(static_cast<std::size_t>(std::count(d + pos_, d + contentEnd, ',')));
        } else {
            SplitAtCommas(pos_, contentEnd, onField);
        }
        if (lineFeed != nullptr) {
            ++line_;
            pos_ = lineEnd + 1;
        } else {
            pos_ = n;
        }
        return true;
    }
    endedWithCrLf_ = false;

    for (;;) {
        std::size_t next = pos_;  // the byte after the field
        if (pos_ < n && d[pos_] == '"') {
            const std::size_t open = pos_;
            const std::size_t openLine = line_;
            plain_ = false;
            std::size_t i = pos_ + 1;
            for (;;) {
                const void* quote = std::memchr(d + i, '"', n - i);
                if (quote == nullptr) {
                    return Fail(open, openLine, "a quoted field is never closed");
                }
                const auto at = static_cast<std::size_t>(static_cast<const char*>(quote) - d);
                line_ += static_cast<std::size_t>(std::count(d + i, d + at, '\n'));
                if (at + 1 < n && d[at + 1] == '"') {
                    i = at + 2;
                    continue;
                }
                onField(Field{text_.substr(open + 1, at - open - 1), true});
                next = at + 1;
                break;
            }
            if (next < n && d[next] != ',' && d[next] != '\n' &&
                !(d[next] == '\r' && next + 1 < n && d[next + 1] == '\n')) {
                return Fail(next, line_,
                            "text after the closing quote of a field (a quote inside a quoted "
                            "field must be doubled)");
            }
        } else {
            // A quote inside an unquoted field is taken as written, as spreadsheets read it.
            for (;;) {
                while (next < n && !IsStop(d[next])) {
                    ++next;
                }
                if (next < n && (d[next] == '"' ||
                                 (d[next] == '\r' && (next + 1 == n || d[next + 1] != '\n')))) {
                    plain_ = false;
                    ++next;
                    continue;
                }
                break;
            }
            onField(Field{text_.substr(pos_, next - pos_), false});
        }
        if (next >= n) {
            pos_ = n;
            return true;
        }
        if (d[next] == ',') {
            pos_ = next + 1;
            continue;
        }
        if (d[next] == '\r') {
            endedWithCrLf_ = true;
            ++next;
        }
        pos_ = next + 1;
        ++line_;
        return true;
    }
}

template <class OnField>
void Reader::SplitAtCommas(std::size_t begin, std::size_t end, OnField& onField) {
    const char* const d = text_.data();
    std::size_t start = begin;
    std::size_t i = begin;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time, so that the branches go by comma rather than by byte.
        for (; i + 8 <= end; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, d + i, 8);
            if (ZeroBytes(word ^ Repeat('\r')) != 0) {
                plain_ = false;  // a lone CR, kept as written
            }
            for (std::uint64_t commas = ZeroBytes(word ^ Repeat(',')); commas != 0;
                 commas &= commas - 1) {
                const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(commas) / 8);
                onField(Field{text_.substr(start, at - start), false});
                start = at + 1;
            }
        }
    }
    for (; i < end; ++i) {
        if (d[i] == ',') {
            onField(Field{text_.substr(start, i - start), false});
            start = i + 1;
        } else if (d[i] == '\r') {
            plain_ = false;
        }
    }
    onField(Field{text_.substr(start, end - start), false});
}

bool Reader::Next(std::vector<Field>& fields) {
    fields.clear();
    return Scan([&fields](const Field& field) { fields.push_back(field); });
}

namespace {

struct FieldCounter {
    std::size_t& count;
    void operator()(const Field&) { ++count; }
    void AddCommas(std::size_t commas) { count += commas + 1; }
};

}  // namespace

bool Reader::Skip(std::size_t& fieldCount) {
    fieldCount = 0;
    FieldCounter counter{fieldCount};
    return Scan(counter);
}

std::size_t FirstInvalidUtf8(std::string_view text) {
    const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Plain ASCII, eight bytes at a time: most plant lists hold nothing else.
        if (i + 8 <= n) {
            std::uint64_t block = 0;
            std::memcpy(&block, s + i, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;   // bounds of the second byte, which rule out overlong
        unsigned char high = 0xBF;  // forms, surrogates and code points above U+10FFFF
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (i + 1 >= n || s[i + 1] < low || s[i + 1] > high) {
            return i;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                return i;
            }
        }
        i += length;
    }
    return std::string_view::npos;
}

bool NeedsQuotes(std::string_view content) {
    return content.find_first_of(",\"\r\n") != std::string_view::npos;
}

void AppendField(std::string& out, std::string_view content) {
    if (!NeedsQuotes(content)) {
        out.append(content);
        return;
    }
    out.push_back('"');
    for (const char c : content) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

Table ReadAll(std::string_view text) {
    Table table;
    Reader reader(text);
    std::vector<Field> fields;
    while (reader.Next(fields)) {
        std::vector<std::string>& record = table.records.emplace_back();
        for (const Field& field : fields) {
            record.push_back(Content(field));
        }
    }
    if (reader.failed()) {
        table.ok = false;
        table.fault = reader.fault();
    }
    return table;
}

std::string WriteAll(const std::vector<std::vector<std::string>>& records, bool crlf) {
    std::string out;
    for (const std::vector<std::string>& record : records) {
        if (record.size() == 1 && record[0].empty()) {
            out.append("\"\"");  // an empty line would be no record at all
        }
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0) {
                out.push_back(',');
            }
            AppendField(out, record[i]);
        }
        out.append(crlf ? "\r\n" : "\n");
    }
    return out;
}

}  // namespace korvel::csv
