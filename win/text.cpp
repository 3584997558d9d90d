#include "win/text.h"

#include <usp10.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

namespace korvel::win {
namespace {

bool IsHigh(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The invisible format characters a field drops: all in the Basic Multilingual Plane.
struct UnitRange {
    wchar_t first;
    wchar_t last;
};
constexpr std::array<UnitRange, 4> kInvisible{{
    // zero-width space, non-joiner, joiner; left-to-right and right-to-left marks
    {0x200B, 0x200F},
    {0x202A, 0x202E},  // bidirectional embeddings and overrides
    {0x2060, 0x2064},  // word joiner and the invisible operators
    {0xFEFF, 0xFEFF},  // zero-width no-break space (byte order mark)
}};
static_assert(std::all_of(kInvisible.begin(), kInvisible.end(),
                          [](UnitRange range) { return range.first <= range.last; }));
constexpr wchar_t kZeroWidthJoiner = 0x200D;

bool IsInvisible(wchar_t unit) {
    return std::any_of(kInvisible.begin(), kInvisible.end(), [unit](UnitRange range) {
        return unit >= range.first && unit <= range.last;
    });
}

// Where the characters (grapheme clusters) of a text start, in UTF-16 units, as Uniscribe
// finds them, ending with the text's size. Should Uniscribe fail, each code point is one.
std::vector<std::size_t> ClusterBoundaries(std::wstring_view text) {
    const std::size_t size = text.size();
    std::vector<char> starts(size, 1);
    if (size > 0 && size < static_cast<std::size_t>(INT_MAX) - 2) {
        const int length = static_cast<int>(size);
        std::vector<SCRIPT_ITEM> items(size + 2);
        int count = 0;
        if (SUCCEEDED(ScriptItemize(text.data(), length, length + 1, nullptr, nullptr, items.data(),
                                    &count))) {
            std::vector<SCRIPT_LOGATTR> attributes(size);
            for (int k = 0; k < count; ++k) {
                const int from = items[static_cast<std::size_t>(k)].iCharPos;
                const int to = items[static_cast<std::size_t>(k) + 1].iCharPos;
                if (to > from && SUCCEEDED(ScriptBreak(text.data() + from, to - from,
                                                       &items[static_cast<std::size_t>(k)].a,
                                                       attributes.data() + from))) {
                    for (int i = from; i < to; ++i) {
                        const auto at = static_cast<std::size_t>(i);
                        starts[at] = i == from || attributes[at].fCharStop ? 1 : 0;
                    }
                }
            }
        }
    }
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < size; ++i) {
        // A surrogate pair is one code point whatever the breaker says.
        if (starts[i] != 0 && !(i > 0 && IsLow(text[i]) && IsHigh(text[i - 1]))) {
            boundaries.push_back(i);
        }
    }
    boundaries.push_back(size);
    return boundaries;
}

}  // namespace

std::size_t CharacterCount(std::wstring_view text) {
    return ClusterBoundaries(text).size() - 1;
}

EditedText VisibleText(std::wstring text, std::size_t caret) {
    const std::size_t start = std::min(caret, text.size());
    if (std::none_of(text.begin(), text.end(), IsInvisible)) {
        return {std::move(text), start};
    }
    const std::vector<std::size_t> boundaries = ClusterBoundaries(text);
    const auto joinsWithinACharacter = [&boundaries](std::size_t i) {
        return !std::binary_search(boundaries.begin(), boundaries.end(), i + 1);
    };
    std::size_t cursor = start;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        if (IsInvisible(unit) && !(unit == kZeroWidthJoiner && joinsWithinACharacter(i))) {
            cursor -= i < start ? 1 : 0;
        } else {
            text[kept++] = unit;
        }
    }
    const bool removed = kept != text.size();
    text.resize(kept);
    // What was taken out may leave a joiner kept so far at the edge of a character.
    if (removed && text.find(kZeroWidthJoiner) != std::wstring::npos) {
        return VisibleText(std::move(text), cursor);
    }
    return {std::move(text), cursor};
}

EditedText LimitCharacters(std::wstring text, std::size_t caret, std::size_t limit) {
    std::vector<std::size_t> boundaries = ClusterBoundaries(text);
    const std::size_t count = boundaries.size() - 1;
    if (count <= limit) {
        const std::size_t at = std::min(caret, text.size());
        return {std::move(text), at};
    }
    const std::size_t excess = count - limit;
    // The characters just before the caret go; a caret inside a character takes that whole
    // character along.
    const auto at = static_cast<std::size_t>(
        std::lower_bound(boundaries.begin(), boundaries.end(), std::min(caret, text.size())) -
        boundaries.begin());
    const std::size_t from = boundaries[at - std::min(excess, at)];
    text.erase(from, boundaries[at] - from);
    // Only a text set from outside, with the caret at its start, still has too many: its end
    // goes.
    boundaries = ClusterBoundaries(text);
    if (boundaries.size() - 1 > limit) {
        text.resize(boundaries[limit]);
    }
    const std::size_t cursor = std::min(from, text.size());
    return {std::move(text), cursor};
}

}  // namespace korvel::win
