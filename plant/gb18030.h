// GB18030 to UTF-8, one decoder for every front end: the table in plant/gb18030_table.h is
// the browser's own decoder written out, so korvel-calc, korvel-calc.exe and the page read a
// Chinese spreadsheet's list to the same characters, whatever the platform's converter says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::plant {

// The code point of the GB18030 character at the start of `bytes` and its length in bytes;
// length 0 when the bytes begin no character, or (`complete` false) when they may begin one
// that is cut off at their end.
struct Gb18030Character {
    std::uint32_t code = 0;
    std::size_t length = 0;
    bool complete = true;
};
Gb18030Character ReadGb18030(std::string_view bytes);

struct Gb18030Decoded {
    std::size_t consumed = 0;  // bytes of the input taken
    bool invalid = false;      // the bytes at `consumed` are no GB18030 character
};
// Appends the UTF-8 of the whole characters at the start of `bytes` to `utf8`. Stops at a
// byte sequence that is no GB18030 character (`invalid`), or before a character cut off at
// the end of `bytes` unless `last` (then the cut-off character is invalid).
Gb18030Decoded DecodeGb18030(std::string_view bytes, bool last, std::string& utf8);

}  // namespace korvel::plant
