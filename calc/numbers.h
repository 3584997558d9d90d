// Conversions between texts and numbers that the calculation relies on. They never look
// at the user's locale: the decimal point is always ".", and no digit grouping is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/arithmetic.h"

namespace korvel {

// The leading decimal number of a text, or 0 when the text does not begin with one.
// Leading blanks (space, tab) are skipped; then an optional sign, digits with at most one
// ".", and an optional exponent ("e" or "E", optional sign, digits). Whatever follows is
// ignored, so "12.5mm" is 12.5 and "1,6" is 1. No radix prefixes, no "inf" or "nan".
// A number beyond the double range gives an infinity of its sign; one too small gives 0.
double TextToNumber(std::string_view text);

// The same reading, with how many bytes of the text it took (the blanks before the number
// included); 0 when the text does not begin with a number. Lets a caller tell "1,6" or
// "12.5mm", which are read only in part, from a text that is a number and nothing else.
struct LeadingNumber {
    double value = 0;
    std::size_t length = 0;
};
LeadingNumber ReadLeadingNumber(std::string_view text);

// Whether RoundToInt32(value) lies in the 32-bit signed range (false for NaN and infinities).
bool FitsInt32(double value);

// To the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4). Only for values that FitsInt32
// accepts.
std::int32_t RoundToInt32(double value);

// At most 7 significant digits, rounded to nearest, as C's "%.7g": no trailing zeros, no
// point when nothing follows it, "0.5" for values below 1, and an exponent ("1.234568e+07",
// "1e-05") from 10 000 000 up and below 0.0001. -0 is written "0": it is no negative value
// to a reader.
std::string SingleToText(float value);

// Plain decimal digits with a leading "-" for negative values.
std::string Int32ToText(std::int32_t value);

}  // namespace korvel
