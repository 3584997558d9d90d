// Texts between the calculation (UTF-8) and Windows (UTF-16), and a text box's length limit
// in characters as the user sees them. The edit control's own limit (EM_LIMITTEXT) counts
// UTF-16 units and would cut a pasted emoji in half.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::win {

// UTF-8 to UTF-16 and back. An invalid sequence (a lone surrogate) becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The characters of a text: a surrogate pair is one character, so is a lone surrogate.
std::size_t CharacterCount(std::wstring_view text);

// A text cut to `limit` characters, and the caret where it belongs afterwards. The excess
// is taken off just before the caret, which is the end of what was just typed or pasted, so
// a paste that is too long keeps its first whole characters and a key pressed in a full
// field is refused; what is still too long after that loses its end. A surrogate pair is
// never split.
struct LimitedText {
    std::wstring text;
    std::size_t caret = 0;
};
LimitedText LimitCharacters(std::wstring text, std::size_t caret, std::size_t limit);

}  // namespace korvel::win
