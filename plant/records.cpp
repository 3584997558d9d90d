#include "plant/records.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace korvel::plant {
namespace {

// The buffer's first size.
constexpr std::size_t kBlockSize = std::size_t{16} << 10;

std::string Mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

Records::~Records() {
    std::free(buffer_);
}

void Records::SetSeparator(char separator) {
    separator_ = separator;
    stops_ = {};
    for (const char c : {'"', separator, '\r', '\n'}) {
        stops_[static_cast<unsigned char>(c)] = true;
    }
}

void Records::CheckUtf8(bool check, std::size_t markBytes) {
    checkUtf8_ = check;
    markBytes_ = markBytes;
}

bool Records::Fail(std::size_t line, std::string message) {
    fault_ = Report{line, std::move(message)};
    return false;
}

bool Records::Append(std::string_view text) {
    if (fault_) {
        return false;
    }
    // Text already handed out goes first; only a record longer than the buffer makes it grow.
    const std::size_t keep = inRecord_ ? recordStart_ : consumed_;
    if (size_ + text.size() > capacity_ && keep > 0) {
        std::memmove(buffer_, buffer_ + keep, size_ - keep);
        size_ -= keep;
        scan_ -= keep;
        recordStart_ -= keep;
        consumed_ -= keep;
        recordEnd_ = recordStart_;
    }
    if (size_ + text.size() > capacity_) {
        std::size_t grown = capacity_ == 0 ? kBlockSize : capacity_ * 2;
        while (grown < size_ + text.size()) {
            grown *= 2;
        }
        // realloc moves a large block without copying it, so that the longest record costs
        // its own size once, never twice.
        void* moved = std::realloc(buffer_, grown);
        if (moved == nullptr) {
            std::string message = "this row does not fit in memory (more than " +
                                  Mebibytes(capacity_) + " read without its end)";
            if (inRecord_ && state_ == Scan::Quoted) {
                message += "; the quoted field opened on line " + std::to_string(quoteLine_) +
                           " may never be closed";
            }
            return Fail(inRecord_ ? recordLine_ : line_, std::move(message));
        }
        buffer_ = static_cast<char*>(moved);
        capacity_ = grown;
    }
    if (!text.empty()) {
        std::memcpy(buffer_ + size_, text.data(), text.size());
        size_ += text.size();
    }
    return true;
}

std::optional<std::string_view> Records::FirstLine() const {
    std::size_t start = 0;
    while (start < size_ && (buffer_[start] == '\n' || buffer_[start] == '\r')) {
        ++start;
    }
    for (std::size_t at = start; at < size_; ++at) {
        if (buffer_[at] == '\n' || buffer_[at] == '\r') {
            return std::string_view(buffer_ + start, at - start);
        }
    }
    // A first line longer than this is told from its start: the rest may never come.
    constexpr std::size_t kLongestToWaitFor = std::size_t{1} << 20;
    if (ended_ || size_ - start >= kLongestToWaitFor) {
        return std::string_view(buffer_ + start, size_ - start);
    }
    return std::nullopt;
}

std::vector<std::string_view> Records::FirstLines(std::size_t most, bool& complete) const {
    constexpr std::size_t kLongestToWaitFor = std::size_t{1} << 20;
    std::vector<std::string_view> lines;
    complete = false;
    std::size_t start = 0;
    while (lines.size() < most) {
        while (start < size_ && (buffer_[start] == '\n' || buffer_[start] == '\r')) {
            ++start;
        }
        std::size_t at = start;
        while (at < size_ && buffer_[at] != '\n' && buffer_[at] != '\r') {
            ++at;
        }
        if (at == size_) {
            // The last line so far: whole only at the end; one this long is taken as it is.
            if (at > start && (ended_ || at - start >= kLongestToWaitFor)) {
                lines.emplace_back(buffer_ + start, at - start);
                complete = true;
            }
            complete = complete || ended_;
            return lines;
        }
        lines.emplace_back(buffer_ + start, at - start);
        start = at;
    }
    complete = true;
    return lines;
}

// Scans from scan_ to the line end that closes the current record: one outside quotes.
// False when the text so far ends first.
bool Records::FindRecordEnd() {
    // Walked with locals: members would be stored and loaded again on every byte.
    Scan state = state_;
    std::size_t at = scan_;
    std::size_t line = line_;
    bool afterCr = afterCr_;
    const char separator = separator_;
    for (; at < size_; ++at) {
        const char c = buffer_[at];
        if (!stops_[static_cast<unsigned char>(c)]) {
            state = state == Scan::Quoted ? Scan::Quoted : Scan::Unquoted;
            afterCr = false;
            continue;
        }
        if (state == Scan::Quoted) {
            if (c == '"') {
                state = Scan::QuoteInQuoted;
            } else if (c == '\r' || (c == '\n' && !afterCr)) {
                ++line;
            }
            afterCr = c == '\r';
        } else if (c == '"' && state == Scan::FieldStart) {
            state = Scan::Quoted;
            quoteLine_ = line;
            afterCr = false;
        } else if (c == '"' && state == Scan::QuoteInQuoted) {
            state = Scan::Quoted;  // a doubled quote
        } else if (c == separator) {
            state = Scan::FieldStart;
        } else if (c == '\n' || c == '\r') {
            break;
        } else {
            // Text after a closing quote scans on as unquoted; NextField reports it.
            state = Scan::Unquoted;
        }
    }
    if (at < size_ && buffer_[at] == '\r' && at + 1 == size_ && !ended_) {
        // CR at the end of the text so far: whether LF follows is yet to come.
        state_ = state;
        scan_ = at;
        line_ = line;
        afterCr_ = afterCr;
        return false;
    }
    state_ = state;
    scan_ = at;
    line_ = line;
    afterCr_ = afterCr;
    if (at < size_) {
        const char c = buffer_[at];
        const bool crLf = c == '\r' && at + 1 < size_ && buffer_[at + 1] == '\n';
        recordEnd_ = at;
        lineEnd_ = c == '\n' ? "\n" : crLf ? "\r\n" : "\r";
        scan_ = at + lineEnd_.size();
        ++line_;
        return true;
    }
    if (!ended_) {
        return false;
    }
    recordEnd_ = at;
    lineEnd_ = "";
    return true;
}

bool Records::Next() {
    fieldsLeft_ = false;
    if (fault_) {
        return false;
    }
    if (!inRecord_) {
        // Empty lines are no records; users leave them at the end of a list, or between blocks.
        for (;;) {
            if (scan_ >= size_) {
                consumed_ = recordStart_ = scan_;
                return false;
            }
            const char c = buffer_[scan_];
            if (c != '\n' && c != '\r') {
                break;
            }
            if (c == '\r' && scan_ + 1 == size_ && !ended_) {
                consumed_ = recordStart_ = scan_;
                return false;
            }
            const bool crLf = c == '\r' && scan_ + 1 < size_ && buffer_[scan_ + 1] == '\n';
            scan_ += crLf ? 2 : 1;
            ++line_;
        }
        consumed_ = recordStart_ = scan_;
        recordLine_ = line_;
        state_ = Scan::FieldStart;
        afterCr_ = false;
        inRecord_ = true;
    }
    if (!FindRecordEnd()) {
        return false;
    }
    inRecord_ = false;
    consumed_ = scan_;
    const bool unclosed = state_ == Scan::Quoted;
    const std::string_view text = record();

    // Bytes of another encoding come first: they are the likelier cause of a header that
    // names no known column, or of a row that splits wrongly. Only a quote left open on an
    // earlier line comes before them, since it swallows the rest of the file.
    const std::size_t bad = checkUtf8_ ? FirstInvalidUtf8(text) : std::string_view::npos;
    if (bad != std::string_view::npos) {
        const std::string_view before = text.substr(0, bad);
        const std::size_t line = recordLine_ + CountLineEnds(before);
        if (!unclosed || line <= quoteLine_) {
            const std::size_t lineStart = before.find_last_of("\r\n") + 1;  // npos + 1 == 0
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "0x%02X", static_cast<unsigned char>(text[bad]));
            // The first line's bytes are counted from the start of the file, mark included.
            const std::size_t markBytes = recordLine_ == 1 && lineStart == 0 ? markBytes_ : 0;
            const std::size_t byteOfLine = markBytes + bad - lineStart + 1;
            return Fail(line, "bytes that are not UTF-8 (" + std::string(hex.data()) + " at byte " +
                                  std::to_string(byteOfLine) +
                                  " of the line); save the list as CSV UTF-8");
        }
    }
    if (unclosed) {
        return Fail(quoteLine_, "a quoted field is never closed");
    }
    field_ = recordStart_;
    fieldLine_ = recordLine_;
    fieldsLeft_ = true;
    return true;
}

bool Records::NextField(std::string_view& content) {
    if (!fieldsLeft_) {
        return false;
    }
    std::size_t next = field_;  // the byte after the field
    if (field_ < recordEnd_ && buffer_[field_] == '"') {
        // Next saw the closing quote; the content moves up over each doubled quote.
        std::size_t from = field_ + 1;
        std::size_t to = from;
        while (from < recordEnd_) {
            if (buffer_[from] == '"') {
                if (from + 1 < recordEnd_ && buffer_[from + 1] == '"') {
                    ++from;
                } else {
                    break;
                }
            }
            buffer_[to++] = buffer_[from++];
        }
        content = std::string_view(buffer_ + field_ + 1, to - field_ - 1);
        fieldLine_ += CountLineEnds(content);
        next = from + 1;
        if (next < recordEnd_ && buffer_[next] != separator_) {
            fieldsLeft_ = false;
            return Fail(fieldLine_,
                        "text after the closing quote of a field (a quote inside a quoted field "
                        "must be doubled)");
        }
    } else {
        // A quote inside an unquoted field is taken as written, as spreadsheets read it.
        const void* found = std::memchr(buffer_ + next, separator_, recordEnd_ - next);
        next = found == nullptr
                   ? recordEnd_
                   : static_cast<std::size_t>(static_cast<const char*>(found) - buffer_);
        content = std::string_view(buffer_ + field_, next - field_);
    }
    fieldsLeft_ = next < recordEnd_;  // at a separator, another field follows, if only empty
    field_ = next + 1;
    return true;
}

std::size_t CountLineEnds(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) {
            ++count;
        }
    }
    return count;
}

std::size_t Utf8CharacterLength(std::string_view text, bool& cutOff) {
    cutOff = false;
    const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (n == 0) {
        return 0;
    }
    const unsigned char c = s[0];
    if (c < 0x80) {
        return 1;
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
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= n) {
            cutOff = true;
            return 0;
        }
        if (k == 1 ? s[k] < low || s[k] > high : (s[k] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

std::size_t FirstInvalidUtf8(std::string_view text) {
    const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Most plant lists are ASCII throughout: a loop without an early exit, which the compiler
    // turns into wide instructions, settles such a record at once.
    unsigned char highBits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        highBits |= s[i];
    }
    if (highBits < 0x80) {
        return std::string_view::npos;
    }
    std::size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        bool cutOff = false;
        const std::size_t length = Utf8CharacterLength(text.substr(i), cutOff);
        if (length == 0) {
            return i;  // not UTF-8, or a character cut off by the end of the text
        }
        i += length;
    }
    return std::string_view::npos;
}

}  // namespace korvel::plant
