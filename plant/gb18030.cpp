/*
 * Reads GB18030 bytes one character at a time and appends their UTF-8. A byte below 0x80 is ASCII
 * and 0x80 is the euro sign. A lead 0x81–0xFE with a trail 0x40–0xFE (but not 0x7F) indexes the
 * two-byte table. A lead, digit, lead, digit form a pointer that maps through the four-byte ranges
 * below U+10000, or linearly onto U+10000–U+10FFFF. Static asserts check the tables' shape at
 * build time. DecodeGb18030 stops at a fault, or before a cut-off character so the caller can
 * carry it on.
 */
#include "plant/gb18030.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "plant/gb18030_table.h"
#include "plant/utf8.h"

namespace korvel::plant {
namespace {

using gb18030::kBmpPointers;
using gb18030::kFourByteRanges;
using gb18030::kSupplementaryPointer;
using gb18030::kTrailCount;
using gb18030::kTwoByteSteps;

// The last pointer of U+10FFFF.
constexpr std::uint32_t kLastPointer = kSupplementaryPointer + 0x10FFFF - 0x10000;

// Holds when the ranges start at pointer 0, rise strictly, and each mapped range's codes stay
// below U+10000 up to the next range. Ranges with code 0 map nothing and are exempt.
constexpr bool RangesInOrder() {
    if (kFourByteRanges.front().pointer != 0 || kFourByteRanges.back().pointer >= kBmpPointers) {
        return false;
    }
    for (std::size_t i = 1; i < kFourByteRanges.size(); ++i) {
        const gb18030::FourByteRange& before = kFourByteRanges[i - 1];
        const gb18030::FourByteRange& range = kFourByteRanges[i];
        // Each range's code points stay below U+10000 up to the next range.
        if (range.pointer <= before.pointer ||
            (before.code != 0 && before.code + (range.pointer - before.pointer) > 0x10000)) {
            return false;
        }
    }
    return kFourByteRanges.back().code == 0 ||
           kFourByteRanges.back().code + (kBmpPointers - kFourByteRanges.back().pointer) <= 0x10000;
}
constexpr bool NoSurrogates() {
    std::uint16_t code = 0;
    // The steps are summed with the same 16-bit wrap as SumSteps, so this checks the very codes
    // that will be produced.
    for (const std::uint16_t step : kTwoByteSteps) {
        code = static_cast<std::uint16_t>(code + step);
        if (code >= 0xD800 && code <= 0xDFFF) {
            return false;
        }
    }
    for (std::size_t i = 0; i < kFourByteRanges.size(); ++i) {
        const std::uint32_t first = kFourByteRanges[i].code;
        const std::uint32_t next =
            i + 1 < kFourByteRanges.size() ? kFourByteRanges[i + 1].pointer : kBmpPointers;
        const std::uint32_t last = first + (next - kFourByteRanges[i].pointer) - 1;
        if (first != 0 && first <= 0xDFFF && last >= 0xD800) {
            return false;
        }
    }
    return true;
}
// 126 leads (0x81–0xFE) times 190 trails gives 23940 two-byte codes.
static_assert(kTwoByteSteps.size() == (0xFE - 0x81 + 1) * kTrailCount, "126 leads by 190 trails");
// 63 trails run from 0x40 to 0x7E and 127 from 0x80 to 0xFE.
static_assert(kTrailCount == (0x7E - 0x40 + 1) + (0xFE - 0x80 + 1), "trails skip 0x7F only");
static_assert(RangesInOrder(), "four-byte ranges in order, from pointer 0, below U+10000");
static_assert(NoSurrogates(), "no code decodes to half of a UTF-16 pair");
static_assert(kSupplementaryPointer > kBmpPointers, "the two four-byte areas do not overlap");

constexpr bool IsLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
constexpr bool IsDigit(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}

// The two-byte codes, from the table's steps (which it keeps so that it compresses well).
// Not constexpr: summed at build time, the whole table would be back in the program.
using TwoByteCodes = std::array<std::uint16_t, kTwoByteSteps.size()>;
TwoByteCodes SumSteps() {
    TwoByteCodes codes{};
    std::uint16_t code = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        code = static_cast<std::uint16_t>(code + kTwoByteSteps[i]);
        codes[i] = code;
    }
    return codes;
}

// The code point of the two-byte code at `index`; 0 for none. The sums are made once, at
// first use.
std::uint16_t TwoByteCode(std::size_t index) {
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe. `index` must be below 23940.
    static const TwoByteCodes codes = SumSteps();
    return codes[index];
}

// The code point of a four-byte code's pointer; 0 for none.
std::uint32_t FourByteCode(std::uint32_t pointer) {
    if (pointer < kBmpPointers) {
        // upper_bound finds the first range that starts after the pointer, and one back is the
        // range holding it. The front range starts at pointer 0, as asserted above, so the step
        // back stays inside the array.
        const auto* range =
            std::upper_bound(
                kFourByteRanges.begin(), kFourByteRanges.end(), pointer,
                [](std::uint32_t p, const gb18030::FourByteRange& r) { return p < r.pointer; }) -
            1;
        return range->code == 0 ? 0 : range->code + (pointer - range->pointer);
    }
    if (pointer >= kSupplementaryPointer && pointer <= kLastPointer) {
        // Pointers between the two areas, or past U+10FFFF's pointer, give 0.
        return 0x10000 + (pointer - kSupplementaryPointer);
    }
    return 0;
}

}  // namespace

Gb18030Character ReadGb18030(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b1 = at(0);
    // `bytes` must not be empty, because the first byte is read without a check.
    if (b1 < 0x80) {
        return {.code = b1, .length = 1};
    }
    if (b1 == 0x80) {
        return {.code = 0x20AC, .length = 1};  // the euro sign of code page 936
    }
    if (!IsLead(b1)) {
        return {};
    }
    if (bytes.size() < 2) {
        return {.complete = false};
    }
    const unsigned char b2 = at(1);
    // A digit as second byte means the four-byte form. A missing byte gives complete = false only
    // while the bytes so far are valid: "81 30" alone may still begin a character, but "81 30 20"
    // cannot.
    if (IsDigit(b2)) {
        if (bytes.size() < 3) {
            return {.complete = false};
        }
        if (!IsLead(at(2))) {
            return {};
        }
        if (bytes.size() < 4) {
            return {.complete = false};
        }
        if (!IsDigit(at(3))) {
            return {};
        }
        // Each lead takes 126 values and each digit 10. So 81 30 81 30 is pointer 0, 81 30 81 31
        // is pointer 1, and 82 30 81 30 is pointer 12600.
        const std::uint32_t pointer =
            (b1 - 0x81U) * 12600 + (b2 - 0x30U) * 1260 + (at(2) - 0x81U) * 10 + (at(3) - 0x30U);
        const std::uint32_t code = FourByteCode(pointer);
        return code == 0 ? Gb18030Character{} : Gb18030Character{.code = code, .length = 4};
    }
    if (b2 < 0x40 || b2 == 0x7F || b2 == 0xFF) {
        return {};
    }
    const std::size_t index =
        static_cast<std::size_t>(b1 - 0x81) * kTrailCount + (b2 - (b2 < 0x7FU ? 0x40U : 0x41U));
    const std::uint32_t code = TwoByteCode(index);
    // A code of 0 is a hole in the table and begins no character.
    return code == 0 ? Gb18030Character{} : Gb18030Character{.code = code, .length = 2};
}

Gb18030Decoded DecodeGb18030(std::string_view bytes, bool last, std::string& utf8) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A run of ASCII is copied whole.
        std::size_t ascii = at;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) {
            ++ascii;
        }
        utf8.append(bytes.substr(at, ascii - at));
        at = ascii;
        if (at == bytes.size()) {
            break;
        }
        const Gb18030Character character = ReadGb18030(bytes.substr(at));
        if (character.length == 0) {
            // A character cut off at the block's end is invalid only when `last`. Otherwise
            // `consumed` stops before it, so its bytes are carried to the next block. The UTF-8 of
            // the characters before it has already been appended.
            return {.consumed = at, .invalid = character.complete || last};
        }
        AppendUtf8(utf8, character.code);
        at += character.length;
    }
    return {.consumed = at};
}

}  // namespace korvel::plant
