#include "win/text.h"

#include <usp10.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "calc/characters.h"
#include "form/field_text.h"

namespace korvel::win {
namespace {

bool IsHigh(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Where the characters (grapheme clusters) of a text start, in UTF-16 units, as Uniscribe
// finds them, ending with the text's size. Should Uniscribe fail, each code point is one.
std::vector<std::size_t> UniscribeBoundaries(std::wstring_view text) {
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

// Places where every text has a character boundary, whatever surrounds them: between two
// ASCII characters other than CR LF, and on both sides of an invisible format character
// that is a control to the grapheme rules (all but the joiner and the non-joiner).
bool AlwaysBreaksBefore(std::wstring_view text, std::size_t at) {
    const wchar_t before = text[at - 1];
    const wchar_t after = text[at];
    const auto control = [](wchar_t unit) {
        return korvel::IsInvisibleFormatCharacter(unit) && unit != 0x200C && unit != 0x200D;
    };
    return (before < 0x80 && after < 0x80 && !(before == L'\r' && after == L'\n')) ||
           control(before) || control(after);
}

// Uniscribe a piece at a time: wine's takes time that grows with the square of a text's
// length (a minute for a paste of 300,000 characters), so a long text goes in pieces of a
// few hundred units, cut where every text has a boundary.
std::vector<std::size_t> ClusterBoundaries(std::wstring_view text) {
    constexpr std::size_t kPiece = 256;
    std::vector<std::size_t> boundaries;
    std::size_t from = 0;
    for (std::size_t at = 1; at <= text.size(); ++at) {
        if (at == text.size() || (at - from >= kPiece && AlwaysBreaksBefore(text, at))) {
            const std::vector<std::size_t> piece =
                UniscribeBoundaries(text.substr(from, at - from));
            for (std::size_t k = 0; k + 1 < piece.size(); ++k) {
                boundaries.push_back(from + piece[k]);
            }
            from = at;
        }
    }
    boundaries.push_back(text.size());
    return boundaries;
}

std::u16string Units(std::wstring_view text) {
    return {text.begin(), text.end()};
}

std::wstring Wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

// Uniscribe's characters of a text in form's terms.
std::vector<std::size_t> Starts(std::u16string_view text) {
    return ClusterBoundaries(Wide(text));
}

EditedText FromForm(form::EditedText edited) {
    return {Wide(edited.text), edited.caret};
}

}  // namespace

std::size_t CharacterCount(std::wstring_view text) {
    return ClusterBoundaries(text).size() - 1;
}

EditedText VisibleText(std::wstring text, std::size_t caret) {
    return FromForm(form::DropInvisible(Units(text), caret, Starts));
}

EditedText LimitCharacters(std::wstring text, std::size_t caret, std::size_t limit) {
    return FromForm(form::LimitCharacters(Units(text), caret, limit, Starts));
}

EditedText KeepInField(std::wstring text, std::size_t caret, std::size_t limit, bool& limited) {
    form::KeptText kept = form::KeepInField(Units(text), caret, limit, Starts);
    limited = kept.limited;
    return FromForm(std::move(kept.edited));
}

}  // namespace korvel::win
