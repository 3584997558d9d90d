// Characters that are there without being seen, said once for the dialog's fields and for
// the plant list's notes. Two sets under two names, for two jobs:
//
// - kInvisibleFormatCharacters: format characters that draw nothing at all. Pasted from a web
//   page, a chat or a spreadsheet they would make "50000" look right in a field and read as
//   0, so no field holds them (form/field_text.h).
// - kBlankLookingCharacters: characters that a spreadsheet cell shows as a blank or as
//   nothing though they are no plain space (no-break and other spaces, the soft hyphen, the
//   line and paragraph separators, the ideographic space). A field keeps them, as it keeps
//   a plain space: they are seen. A plant list's cell that holds one of either set gets a
//   note, since the blank a spreadsheet shows hides which character it is.
//
// Kept with the calculation, which every front end links, rather than with the dialog: the
// plant-list core takes them too, and it must not depend on the dialog's description. The Qt
// window, the Win32 window, the page (through its layout data) and the plant-list core all
// take these tables.
#pragma once

#include <array>
#include <cstddef>

namespace korvel {

// A range of code points, both ends included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// clang-format off
inline constexpr std::array<CodePointRange, 4> kInvisibleFormatCharacters{{
    {0x200B, 0x200F},  // zero-width space, (non-)joiner, left-to-right and right-to-left marks
    {0x202A, 0x202E},  // bidirectional embeddings, pop and overrides
    {0x2060, 0x2064},  // word joiner and the invisible operators
    {0xFEFF, 0xFEFF},  // zero-width no-break space, the byte order mark
}};

inline constexpr std::array<CodePointRange, 6> kBlankLookingCharacters{{
    {0x00A0, 0x00A0},  // no-break space
    {0x00AD, 0x00AD},  // soft hyphen
    {0x2000, 0x200A},  // the typographic spaces, en quad to hair space
    {0x2028, 0x2029},  // line and paragraph separators
    {0x202F, 0x202F},  // narrow no-break space
    {0x3000, 0x3000},  // ideographic space
}};
// clang-format on

// The one character a field keeps from kInvisibleFormatCharacters, when it lies inside a
// character (between the people of a family emoji): there it is part of what is drawn.
inline constexpr char32_t kZeroWidthJoiner = 0x200D;

template <std::size_t N>
constexpr bool InRanges(const std::array<CodePointRange, N>& ranges, char32_t c) {
    for (const CodePointRange& range : ranges) {
        if (range.first <= c && c <= range.last) {
            return true;
        }
    }
    return false;
}

constexpr bool IsInvisibleFormatCharacter(char32_t c) {
    return InRanges(kInvisibleFormatCharacters, c);
}

// What a plant list's note warns of: drawn as nothing, or as a blank that is no space.
constexpr bool IsInvisibleOrBlankLooking(char32_t c) {
    return IsInvisibleFormatCharacter(c) || InRanges(kBlankLookingCharacters, c);
}

template <std::size_t N>
constexpr bool Ascending(const std::array<CodePointRange, N>& ranges) {
    for (std::size_t i = 0; i < N; ++i) {
        if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first)) {
            return false;
        }
    }
    return true;
}

template <std::size_t N, std::size_t M>
constexpr bool Disjoint(const std::array<CodePointRange, N>& a,
                        const std::array<CodePointRange, M>& b) {
    for (const CodePointRange& x : a) {
        for (const CodePointRange& y : b) {
            if (x.first <= y.last && y.first <= x.last) {
                return false;
            }
        }
    }
    return true;
}

static_assert(Ascending(kInvisibleFormatCharacters), "ranges ascend and do not overlap");
static_assert(Ascending(kBlankLookingCharacters), "ranges ascend and do not overlap");
static_assert(Disjoint(kInvisibleFormatCharacters, kBlankLookingCharacters));
// Each invisible character is one UTF-16 unit, so dropping one never splits a surrogate pair.
static_assert(kInvisibleFormatCharacters.back().last <= 0xFFFF);
static_assert(IsInvisibleFormatCharacter(kZeroWidthJoiner));

}  // namespace korvel
