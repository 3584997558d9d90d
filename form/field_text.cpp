#include "form/field_text.h"

#include <algorithm>
#include <utility>

#include "calc/characters.h"

namespace korvel::form {
namespace {

bool IsInvisibleUnit(char16_t unit) {
    return IsInvisibleFormatCharacter(unit);
}

// Whether the joiner at `at` lies inside a character (between the people of a family emoji),
// decided from the text around it: the grapheme rules look no further than a character's own
// units, so a long paste costs no more per joiner than a short one, whatever the toolkit's
// breaker costs on a long text.
bool JoinsWithinACharacter(std::u16string_view text, std::size_t at,
                           const CharacterStarts& starts) {
    constexpr std::size_t kAround = 64;
    const std::size_t from = at > kAround ? at - kAround : 0;
    const std::size_t to = std::min(text.size(), at + 1 + kAround);
    const std::vector<std::size_t> local = starts(text.substr(from, to - from));
    return !std::binary_search(local.begin(), local.end(), at + 1 - from);
}

}  // namespace

std::size_t CountCharacters(std::u16string_view text, const CharacterStarts& starts) {
    return starts(text).size() - 1;
}

EditedText DropInvisible(std::u16string text, std::size_t caret, const CharacterStarts& starts) {
    std::size_t cursor = std::min(caret, text.size());
    // Each round can leave a joiner that was inside a character at the edge of one (its
    // neighbour was invisible too); rounds go on until nothing more goes.
    while (std::any_of(text.begin(), text.end(), IsInvisibleUnit)) {
        // Judged on the text as it stands at the start of the round.
        const std::u16string before = text;
        const std::size_t start = cursor;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const char16_t unit = before[i];
            if (IsInvisibleUnit(unit) &&
                !(unit == kZeroWidthJoiner && JoinsWithinACharacter(before, i, starts))) {
                cursor -= i < start ? 1 : 0;
            } else {
                text[kept++] = unit;
            }
        }
        if (kept == text.size()) {
            break;  // only joiners inside characters are left
        }
        text.resize(kept);
    }
    return {std::move(text), cursor};
}

EditedText LimitCharacters(std::u16string text, std::size_t caret, std::size_t limit,
                           const CharacterStarts& starts) {
    const std::size_t at = std::min(caret, text.size());
    if (text.size() <= limit) {
        return {std::move(text), at};  // no more characters than units
    }
    std::vector<std::size_t> boundaries = starts(text);
    const std::size_t count = boundaries.size() - 1;
    if (count <= limit) {
        return {std::move(text), at};
    }
    const std::size_t excess = count - limit;
    // The characters just before the caret go; a caret inside a character takes that whole
    // character along.
    const auto index = static_cast<std::size_t>(
        std::lower_bound(boundaries.begin(), boundaries.end(), at) - boundaries.begin());
    const std::size_t from = boundaries[index - std::min(excess, index)];
    text.erase(from, boundaries[index] - from);
    boundaries = starts(text);
    if (boundaries.size() - 1 > limit) {
        text.resize(boundaries[limit]);
    }
    const std::size_t cursor = std::min(from, text.size());
    return {std::move(text), cursor};
}

KeptText KeepInField(std::u16string text, std::size_t caret, std::size_t limit,
                     const CharacterStarts& starts) {
    KeptText kept;
    const std::size_t size = text.size();
    kept.edited = DropInvisible(std::move(text), caret, starts);
    kept.dropped = kept.edited.text.size() != size;
    if (limit != 0) {
        const std::size_t visible = kept.edited.text.size();
        kept.edited =
            LimitCharacters(std::move(kept.edited.text), kept.edited.caret, limit, starts);
        kept.limited = kept.edited.text.size() != visible;
    }
    return kept;
}

}  // namespace korvel::form
