#include "plant/decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "plant/gb18030.h"
#include "plant/utf8.h"

namespace korvel::plant {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes the encoding is told from: a list whose first 64 KiB are UTF-8 is UTF-8. The
// character that the 64 KiB cut, if any, is taken whole: up to three bytes more.
constexpr std::size_t kLookahead = std::size_t{64} << 10;
constexpr std::size_t kLongestCharacter = 4;
constexpr std::size_t kDecidingBytes = kLookahead + kLongestCharacter - 1;

struct Utf8Tally {
    std::size_t multiByte = 0;  // well-formed characters of two to four bytes
    std::size_t stray = 0;      // bytes that begin no well-formed character
    std::size_t firstStray = std::string_view::npos;
};

// Counts the UTF-8 characters of more than one byte that begin in a text's first `limit`
// bytes, and the bytes there that begin none, each stray byte passed on its own. A character
// may run on past `limit` into the rest of `text`.
Utf8Tally TallyUtf8(std::string_view text, std::size_t limit) {
    Utf8Tally tally;
    for (std::size_t at = 0; at < text.size() && at < limit;) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        bool cutOff = false;
        const std::size_t length = Utf8CharacterLength(text.substr(at), cutOff);
        if (length > 0) {
            ++tally.multiByte;
            at += length;
            continue;
        }
        tally.firstStray = std::min(tally.firstStray, at);
        ++tally.stray;
        ++at;
    }
    return tally;
}

}  // namespace

std::string Hex(unsigned char byte) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", byte);
    return text.data();
}

Decoder::Decoder(Records& records) : records_(records) {}

bool Decoder::Stop(std::size_t line, std::string message) {
    fault_ = Report{line, std::move(message)};
    return false;
}

bool Decoder::Feed(std::string_view bytes, bool last) {
    if (fault_) {
        return false;
    }
    if (!decided_) {
        if (lookahead_.empty()) {
            lookahead_.reserve(kLookahead);  // grown once, not block by block
        }
        lookahead_.append(bytes);
        if (lookahead_.size() < kDecidingBytes && !last) {
            return true;
        }
        Decide();
        std::string lookahead = std::move(lookahead_);
        lookahead_ = std::string();
        return Decode(lookahead, last);
    }
    return Decode(bytes, last);
}

// Tells the encoding from the byte-order mark, else from the first 64 KiB (the whole list when
// shorter, the character they cut taken whole), whatever sizes the list came in: UTF-8 when
// they are, or when their well-formed
// multi-byte characters outnumber the bytes that are not (a stray byte in a UTF-8 list, which
// the records then report with its line); GB18030 otherwise. The mark is taken off.
void Decoder::Decide() {
    decided_ = true;
    const std::string_view head = std::string_view(lookahead_).substr(0, kDecidingBytes);
    std::size_t mark = 0;
    if (head.starts_with(kByteOrderMark)) {
        encoding_ = Encoding::Utf8WithMark;
        mark = kByteOrderMark.size();
    } else if (head.starts_with("\xFF\xFE")) {
        encoding_ = Encoding::Utf16Le;
        mark = 2;
    } else if (head.starts_with("\xFE\xFF")) {
        encoding_ = Encoding::Utf16Be;
        mark = 2;
    } else {
        const Utf8Tally tally = TallyUtf8(head, kLookahead);
        if (tally.stray > 0 && tally.multiByte <= tally.stray) {
            encoding_ = Encoding::Gb18030;
            const std::string_view before = head.substr(0, tally.firstStray);
            const std::size_t lineStart = before.find_last_of("\r\n") + 1;  // npos + 1 == 0
            choice_ =
                Report{1 + CountLineEnds(before),
                       "read as GB18030: the first 64 KiB are not UTF-8 (" +
                           Hex(static_cast<unsigned char>(head[tally.firstStray])) + " at byte " +
                           std::to_string(tally.firstStray - lineStart + 1) + " of the line)"};
        }
    }
    lookahead_.erase(0, mark);
    const bool utf8 = encoding_ == Encoding::Utf8 || encoding_ == Encoding::Utf8WithMark;
    records_.CheckUtf8(utf8, mark);
    rawLineBytes_ = mark;
}

bool Decoder::Decode(std::string_view bytes, bool last) {
    switch (encoding_) {
        case Encoding::Utf8:
        case Encoding::Utf8WithMark:
            return TakeText(bytes);
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return DecodeUtf16(bytes, last);
        case Encoding::Gb18030:
            return DecodeGb18030(bytes, last);
    }
    return false;
}

// Text for the records: a second byte-order mark at the very start is a fault of its own, as
// it would otherwise hide in the first column's name.
bool Decoder::TakeText(std::string_view text) {
    if (firstText_ && !text.empty()) {
        firstText_ = false;
        if (text.starts_with(kByteOrderMark)) {
            return Stop(1,
                        "the file begins with two byte-order marks (U+FEFF twice): a tool added "
                        "its own to one already there; save the list again as CSV UTF-8");
        }
    }
    if (!records_.Append(text)) {
        fault_ = records_.fault();
        return false;
    }
    return true;
}

// Counts the line ends of raw bytes taken (those of GB18030 and UTF-16 are the ASCII ones):
// CR and LF each, less the LF of each CR LF, in loops without a carried state that the
// compiler makes wide; then the bytes since the last of them.
void Decoder::NoteRawPosition(std::string_view consumed) {
    if (consumed.empty()) {
        return;
    }
    const std::size_t n = consumed.size();
    std::size_t ends = 0;
    std::size_t pairs = rawAfterCr_ && consumed.front() == '\n' ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        ends += static_cast<std::size_t>(consumed[i] == '\r') +
                static_cast<std::size_t>(consumed[i] == '\n');
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        pairs += static_cast<std::size_t>(consumed[i] == '\r') &
                 static_cast<std::size_t>(consumed[i + 1] == '\n');
    }
    rawLine_ += ends - pairs;
    const std::size_t last = consumed.find_last_of("\r\n");
    rawLineBytes_ = last == std::string_view::npos ? rawLineBytes_ + n : n - last - 1;
    rawAfterCr_ = consumed.back() == '\r';
}

bool Decoder::DecodeFault(std::string_view what, std::string_view consumedBefore,
                          unsigned char byte) {
    NoteRawPosition(consumedBefore);
    return Stop(rawLine_, "bytes that are " + std::string(what) + " (" + Hex(byte) + " at byte " +
                              std::to_string(rawLineBytes_ + 1) +
                              " of the line); save the list as CSV UTF-8");
}

bool Decoder::DecodeGb18030(std::string_view bytes, bool last) {
    std::string_view input = bytes;
    if (!carry_.empty()) {
        carry_.append(bytes);
        input = carry_;
    }
    decoded_.clear();
    const Gb18030Decoded converted = plant::DecodeGb18030(input, last, decoded_);
    if (converted.invalid) {
        return DecodeFault("neither UTF-8 nor GB18030", input.substr(0, converted.consumed),
                           static_cast<unsigned char>(input[converted.consumed]));
    }
    NoteRawPosition(input.substr(0, converted.consumed));
    std::string rest(input.substr(converted.consumed));
    carry_ = std::move(rest);
    return TakeText(decoded_);
}

bool Decoder::DecodeUtf16(std::string_view bytes, bool last) {
    std::string_view input = bytes;
    if (!carry_.empty()) {
        carry_.append(bytes);
        input = carry_;
    }
    const bool little = encoding_ == Encoding::Utf16Le;
    auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(input[at]);
        const auto b = static_cast<unsigned char>(input[at + 1]);
        return static_cast<std::uint32_t>(little ? a | (b << 8) : (a << 8) | b);
    };
    // The place of a later fault counts raw bytes, of which a line end is one unit: the bytes
    // of other units are never taken for line ends.
    auto advance = [this](std::size_t count) {
        if (count > 0) {
            rawLineBytes_ += count;
            rawAfterCr_ = false;
        }
    };
    auto lineEnd = [this](std::uint32_t code) {
        if (code == '\n' && rawAfterCr_) {
            rawAfterCr_ = false;  // the LF of a CR LF
            return;
        }
        ++rawLine_;
        rawLineBytes_ = 0;
        rawAfterCr_ = code == '\r';
    };
    decoded_.clear();
    std::size_t at = 0;
    std::size_t taken = 0;  // raw bytes whose place is counted
    while (at + 2 <= input.size()) {
        const std::uint32_t first = unit(at);
        std::uint32_t code = first;
        std::size_t length = 2;
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (at + 4 > input.size()) {
                break;  // the pair's second half is yet to come
            }
            const std::uint32_t second = unit(at + 2);
            if (second < 0xDC00 || second > 0xDFFF) {
                advance(at - taken);
                return Stop(rawLine_, "bytes that are not UTF-16 (a lone surrogate at byte " +
                                          std::to_string(rawLineBytes_ + 1) +
                                          " of the line); save the list as CSV UTF-8");
            }
            code = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
            length = 4;
        } else if (first >= 0xDC00 && first <= 0xDFFF) {
            advance(at - taken);
            return Stop(rawLine_, "bytes that are not UTF-16 (a lone surrogate at byte " +
                                      std::to_string(rawLineBytes_ + 1) +
                                      " of the line); save the list as CSV UTF-8");
        }
        AppendUtf8(decoded_, code);
        if (code == '\r' || code == '\n') {
            advance(at - taken);
            lineEnd(code);
            taken = at + length;
        }
        at += length;
    }
    if (at < input.size() && last) {
        advance(at - taken);
        return Stop(rawLine_, "the file ends within a UTF-16 character (at byte " +
                                  std::to_string(rawLineBytes_ + 1) + " of the line)");
    }
    advance(at - taken);
    std::string rest(input.substr(at));
    carry_ = std::move(rest);
    return TakeText(decoded_);
}

}  // namespace korvel::plant
