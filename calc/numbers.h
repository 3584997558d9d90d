// Conversions between texts and numbers that the calculation relies on. They never look
// at the user's locale: the decimal point is always ".", and no digit grouping is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// The most characters a number's text takes: "-2147483648" or "-3.402823e+38" take 13.
inline constexpr std::size_t kMaxNumberChars = 15;

// The text of one number, held inline: formatting a number must not touch the heap.
class NumberText {
  public:
    static constexpr std::size_t kCapacity = kMaxNumberChars;

    NumberText() = default;

    std::string_view view() const { return {data_.data(), size_}; }
    operator std::string_view() const { return view(); }          // NOLINT
    operator std::string() const { return std::string(view()); }  // NOLINT
    const char* data() const { return data_.data(); }
    std::size_t size() const { return size_; }

    friend bool operator==(const NumberText& a, std::string_view b) { return a.view() == b; }

    // A text written in place by `write(char* begin) -> char* end`, which writes at most
    // kCapacity characters.
    template <typename Writer>
    static NumberText Written(Writer write) {
        NumberText text;
        const char* end = write(text.data_.data());
        text.size_ = static_cast<std::uint8_t>(end - text.data_.data());
        return text;
    }

  private:
    std::array<char, kCapacity> data_;
    std::uint8_t size_ = 0;
};

// The leading decimal number of a text, or 0 when the text does not begin with one.
// Leading blanks (space, tab) are skipped; then an optional sign, digits with at most one
// ".", and an optional exponent ("e" or "E", optional sign, digits). Whatever follows is
// ignored, so "12.5mm" is 12.5 and "1,6" is 1. No radix prefixes, no "inf" or "nan".
// A number beyond the double range gives an infinity of its sign; one too small gives 0.
double TextToNumber(std::string_view text);

// To the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4).
// Only for values that FitsInt32 accepts.
std::int32_t RoundToInt32(double value);

// Whether RoundToInt32(value) lies in the 32-bit signed range.
bool FitsInt32(double value);

// At most 7 significant digits, rounded to nearest; no trailing zeros, no point when
// nothing follows it, "-" for negative values (never for -0), "0.5" for values below 1,
// and an exponent ("1.234568e+07", "1e-05") from 10 000 000 up and below 0.0001.
NumberText SingleToText(float value);

// Plain decimal digits with a leading "-" for negative values.
NumberText Int32ToText(std::int32_t value);

// The same texts written in place at `out`, which has room for kMaxNumberChars; each
// returns the end of what it wrote.
char* WriteSingle(char* out, float value);
char* WriteInt32(char* out, std::int32_t value);

}  // namespace korvel
