// Texts between the calculation (UTF-8) and Windows (UTF-16), and what a field keeps of what
// is typed: no invisible format characters, and a length limit in characters as the user
// sees them (grapheme clusters, as Uniscribe finds them). The edit control's own limit
// (EM_LIMITTEXT) counts UTF-16 units and would cut a pasted emoji in half.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win/utf16.h"

namespace korvel::win {

// The characters of a text as the user sees them: a letter with its combining accents, a
// flag of two regional indicators, an emoji joined by zero-width joiners is one character; a
// surrogate pair is never split, a lone surrogate is one character.
std::size_t CharacterCount(std::wstring_view text);

// A field's text after a change, and the caret where it belongs afterwards.
struct EditedText {
    std::wstring text;
    std::size_t caret = 0;
};

// The text without its invisible format characters (zero-width spaces and marks, bidirectional
// embeddings, word joiners, the byte order mark), so that what a field shows is what is
// read. A zero-width joiner between two parts of one character (a family emoji) stays; one
// anywhere else goes. The caret stays where it was among the characters kept.
EditedText VisibleText(std::wstring text, std::size_t caret);

// A text cut to `limit` characters. The excess is taken off just before the caret, which is
// the end of what was just typed or pasted, so a paste that is too long keeps its first
// whole characters and a key pressed in a full field is refused; what is still too long
// after that loses its end. A character is never split.
EditedText LimitCharacters(std::wstring text, std::size_t caret, std::size_t limit);

}  // namespace korvel::win
