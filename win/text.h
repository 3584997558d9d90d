// What a field keeps of what is typed (form/field_text.h), with Windows' characters: where a
// text's characters begin, as Uniscribe finds them (grapheme clusters). The edit control's
// own limit (EM_LIMITTEXT) counts UTF-16 units and would cut a pasted emoji in half, or a
// long paste before its invisible characters are gone; the window sets it out of reach.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/windows/utf16.h"

namespace korvel::win {

using platform::Narrow;
using platform::Widen;

// The characters of a text as the user sees them: a letter with its combining accents, a
// flag of two regional indicators, an emoji joined by zero-width joiners is one character; a
// surrogate pair is never split, a lone surrogate is one character.
std::size_t CharacterCount(std::wstring_view text);

// A field's text after a change, and the caret where it belongs afterwards.
struct EditedText {
    std::wstring text;
    std::size_t caret = 0;
};

// form::DropInvisible with Uniscribe's characters.
EditedText VisibleText(std::wstring text, std::size_t caret);

// form::LimitCharacters with Uniscribe's characters.
EditedText LimitCharacters(std::wstring text, std::size_t caret, std::size_t limit);

// form::KeepInField with Uniscribe's characters: drop, then limit (0: none). `limited` says
// that characters past the limit went.
EditedText KeepInField(std::wstring text, std::size_t caret, std::size_t limit, bool& limited);

}  // namespace korvel::win
