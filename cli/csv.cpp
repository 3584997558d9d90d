#include "cli/csv.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace korvel::csv {
namespace {

// The reader's first buffer, and the writer's.
constexpr std::size_t kBlockSize = std::size_t{64} << 10;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Line ends in a text: LF, CR LF and a lone CR count one each.
std::size_t CountLineEnds(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) {
            ++count;
        }
    }
    return count;
}

// The bytes at which the record scan has something to decide: a quote, a comma, CR, LF.
constexpr std::array<bool, 256> MakeScanStops() {
    std::array<bool, 256> stops{};
    for (const char c : {'"', ',', '\r', '\n'}) {
        stops[static_cast<unsigned char>(c)] = true;
    }
    return stops;
}
constexpr std::array<bool, 256> kScanStops = MakeScanStops();
static_assert(kScanStops['"'] && kScanStops[','] && kScanStops['\r'] && kScanStops['\n'] &&
              !kScanStops['a'] && !kScanStops[0xE4]);

bool IsScanStop(char c) {
    return kScanStops[static_cast<unsigned char>(c)];
}

std::string Mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

Reader::Reader(int fd) : fd_(fd) {}

Reader::~Reader() {
    std::free(buffer_);
}

bool Reader::Fail(std::size_t line, std::string message) {
    fault_ = Fault{line, std::move(message)};
    return false;
}

// Whether the byte at scan_ + ahead has been read, reading more when it has not. False at
// the end of the input or at a fault.
bool Reader::Available(std::size_t ahead) {
    while (scan_ + ahead >= size_) {
        if (endOfInput_ || fault_ || !Refill()) {
            return false;
        }
    }
    return true;
}

// Reads one more block behind what the buffer holds. Bytes before the current record are
// dropped first; only a record longer than the buffer makes it grow.
bool Reader::Refill() {
    if (size_ == capacity_ && recordStart_ > 0) {
        std::memmove(buffer_, buffer_ + recordStart_, size_ - recordStart_);
        size_ -= recordStart_;
        scan_ -= recordStart_;
        recordStart_ = 0;
    }
    if (size_ == capacity_) {
        const std::size_t grown = capacity_ == 0 ? kBlockSize : capacity_ * 2;
        void* moved = std::realloc(buffer_, grown);
        if (moved == nullptr) {
            std::string message = "this row does not fit in memory (more than " +
                                  Mebibytes(capacity_) + " read without its end)";
            if (state_ == Scan::Quoted) {
                message += "; the quoted field opened on line " + std::to_string(quoteLine_) +
                           " may never be closed";
            }
            return Fail(recordLine_ > 0 ? recordLine_ : line_, std::move(message));
        }
        buffer_ = static_cast<char*>(moved);
        capacity_ = grown;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_ + size_, capacity_ - size_);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Fail(0, std::string("cannot read: ") + std::strerror(errno));
        }
        if (got == 0) {
            endOfInput_ = true;
        }
        size_ += static_cast<std::size_t>(got);
        return true;
    }
}

// Scans from scan_ to the line end that closes the current record: one outside quotes.
bool Reader::FindRecordEnd() {
    for (;;) {
        // The bytes read so far, walked with locals: the members would be stored and loaded
        // again on every byte.
        Scan state = state_;
        std::size_t at = scan_;
        std::size_t line = line_;
        bool afterCr = afterCr_;
        for (; at < size_; ++at) {
            const char c = buffer_[at];
            if (!IsScanStop(c)) {
                // Most bytes: one look in a table, for the speed goal of make bench-cli.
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
            } else if (c == ',') {
                state = Scan::FieldStart;
            } else if (c == '\n' || c == '\r') {
                break;
            } else {
                // Text after a closing quote scans on as unquoted; NextField reports it.
                state = Scan::Unquoted;
            }
        }
        state_ = state;
        scan_ = at;
        line_ = line;
        afterCr_ = afterCr;
        if (at < size_) {
            const char c = buffer_[scan_];
            const bool crLf = c == '\r' && Available(1) && buffer_[scan_ + 1] == '\n';
            if (fault_) {
                return false;
            }
            recordEnd_ = scan_;
            lineEnd_ = c == '\n' ? "\n" : crLf ? "\r\n" : "\r";
            scan_ += lineEnd_.size();
            ++line_;
            return true;
        }
        if (!Available(0)) {
            if (fault_) {
                return false;
            }
            recordEnd_ = scan_;
            lineEnd_ = "";
            return true;
        }
    }
}

bool Reader::NextRecord() {
    fieldsLeft_ = false;
    if (fault_) {
        return false;
    }
    if (!started_) {
        started_ = true;
        Available(kByteOrderMark.size() - 1);
        if (fault_) {
            return false;
        }
        if (std::string_view(buffer_, size_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            byteOrderMark_ = true;
            scan_ = recordStart_ = kByteOrderMark.size();
        }
    }
    // Empty lines are no records; users leave them at the end of a list, or between blocks.
    for (;;) {
        recordStart_ = scan_;
        if (!Available(0)) {
            return false;
        }
        const char c = buffer_[scan_];
        if (c != '\n' && c != '\r') {
            break;
        }
        const bool crLf = c == '\r' && Available(1) && buffer_[scan_ + 1] == '\n';
        if (fault_) {
            return false;
        }
        scan_ += crLf ? 2 : 1;
        ++line_;
    }
    recordLine_ = line_;
    state_ = Scan::FieldStart;
    if (!FindRecordEnd()) {
        return false;
    }
    const bool unclosed = state_ == Scan::Quoted;
    const std::string_view text(buffer_ + recordStart_, recordEnd_ - recordStart_);

    // Bytes of another encoding come first: they are the likelier cause of a header that
    // names no known column, or of a row that splits wrongly. Only a quote left open on an
    // earlier line comes before them, since it swallows the rest of the file.
    const std::size_t bad = FirstInvalidUtf8(text);
    if (bad != std::string_view::npos) {
        const std::string_view before = text.substr(0, bad);
        const std::size_t line = recordLine_ + CountLineEnds(before);
        if (!unclosed || line <= quoteLine_) {
            const std::size_t lineStart = before.find_last_of("\r\n") + 1;  // npos + 1 == 0
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "0x%02X", static_cast<unsigned char>(text[bad]));
            // The first line's bytes are counted from the start of the file, mark included.
            const std::size_t markBytes =
                recordLine_ == 1 && lineStart == 0 && byteOrderMark_ ? kByteOrderMark.size() : 0;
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

bool Reader::NextField(std::string_view& content) {
    if (!fieldsLeft_) {
        return false;
    }
    std::size_t next = field_;  // the byte after the field
    if (field_ < recordEnd_ && buffer_[field_] == '"') {
        // NextRecord saw the closing quote; the content moves up over each doubled quote.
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
        if (next < recordEnd_ && buffer_[next] != ',') {
            fieldsLeft_ = false;
            return Fail(fieldLine_,
                        "text after the closing quote of a field (a quote inside a quoted field "
                        "must be doubled)");
        }
    } else {
        // A quote inside an unquoted field is taken as written, as spreadsheets read it.
        while (next < recordEnd_ && buffer_[next] != ',') {
            ++next;
        }
        content = std::string_view(buffer_ + field_, next - field_);
    }
    fieldsLeft_ = next < recordEnd_;  // at a comma, another field follows, if only an empty one
    field_ = next + 1;
    return true;
}

std::size_t FirstInvalidUtf8(std::string_view text) {
    const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Most plant lists are ASCII throughout. A loop without an early exit, which the
    // compiler turns into wide instructions, settles such a record at once: the speed goal
    // of make bench-cli.
    unsigned char highBits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        highBits |= s[i];
    }
    if (highBits < 0x80) {
        return std::string_view::npos;
    }
    std::size_t i = 0;
    while (i < n) {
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
    // A loop of its own: find_first_of would search the four bytes once per byte of content.
    return std::any_of(content.begin(), content.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

Writer::Writer(int fd) : fd_(fd), buffer_(kBlockSize) {}

void Writer::RawBeyondBuffer(std::string_view bytes) {
    if (!Flush()) {
        return;
    }
    if (bytes.size() >= buffer_.size()) {
        error_ = WriteAll(fd_, bytes);
        return;
    }
    std::memcpy(buffer_.data(), bytes.data(), bytes.size());
    used_ = bytes.size();
}

void Writer::Field(std::string_view content) {
    if (!NeedsQuotes(content)) {
        Raw(content);
        return;
    }
    Raw("\"");
    for (std::size_t quote = content.find('"'); quote != std::string_view::npos;
         quote = content.find('"')) {
        Raw(content.substr(0, quote + 1));
        Raw("\"");
        content.remove_prefix(quote + 1);
    }
    Raw(content);
    Raw("\"");
}

bool Writer::Flush() {
    if (error_ == 0 && used_ > 0) {
        error_ = WriteAll(fd_, std::string_view(buffer_.data(), used_));
        used_ = 0;
    }
    return error_ == 0;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace korvel::csv
