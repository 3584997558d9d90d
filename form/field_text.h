// What an input field keeps of every change to its text, whatever made it (a key, a paste,
// an input method, a drop, undo), written once for the Qt window, the Win32 window and the
// page: first the invisible format characters go (calc/characters.h), then a text box is cut
// to its limit in characters as the user sees them. In that order: a paste of 300,000
// zero-width spaces and "800" is "800", whatever the toolkit's own limit of UTF-16 units
// would have kept of it.
//
// Each toolkit brings one thing only: where the characters of a text begin (grapheme
// clusters, from Qt's QTextBoundaryFinder, Uniscribe or Intl.Segmenter), so that an accented
// letter, a flag or a family emoji is one character and is never cut in half.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::form {

// Where the characters of a UTF-16 text begin, ascending, the first 0 (for a text that is not
// empty), followed by the text's size: one more entry than the text has characters.
using CharacterStarts = std::function<std::vector<std::size_t>(std::u16string_view)>;

// A field's text after a change, and the caret where it belongs afterwards.
struct EditedText {
    std::u16string text;
    std::size_t caret = 0;
};

// The text without its invisible format characters. A zero-width joiner inside a character
// stays; one anywhere else goes, also one that is left at a character's edge once the others
// are gone. The caret stays where it was among the characters kept.
EditedText DropInvisible(std::u16string text, std::size_t caret, const CharacterStarts& starts);

// The text cut to `limit` characters. The excess is taken off just before the caret, which is
// the end of what was just typed or pasted, so a paste that is too long keeps its first whole
// characters and a key pressed in a full field is refused; what is still too long after that
// (a text set with the caret at its start) loses its end. A character is never split.
EditedText LimitCharacters(std::u16string text, std::size_t caret, std::size_t limit,
                           const CharacterStarts& starts);

struct KeptText {
    EditedText edited;
    bool dropped = false;  // invisible characters went
    bool limited = false;  // characters past the limit went (a toolkit may beep)
};

// Both, in the one order every window follows: drop, then limit. `limit` 0 is no limit (the
// combo boxes).
KeptText KeepInField(std::u16string text, std::size_t caret, std::size_t limit,
                     const CharacterStarts& starts);

// Characters as `starts` finds them.
std::size_t CountCharacters(std::u16string_view text, const CharacterStarts& starts);

}  // namespace korvel::form
