#include "calc/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace korvel {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Decimal position of the first significant digit of a mantissa such as "0.00125" (-3),
// "1.5" (0) or "00123" (2). Only used to tell an overflow from an underflow.
long long LeadingDigitPosition(std::string_view mantissa) {
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::string_view whole = mantissa.substr(0, point);
    const std::size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) {
        return static_cast<long long>(whole.size() - firstWhole) - 1;
    }
    const std::string_view fraction = mantissa.substr(std::min(point + 1, mantissa.size()));
    const std::size_t firstFraction = fraction.find_first_not_of('0');
    return firstFraction == std::string_view::npos ? 0 : -static_cast<long long>(firstFraction) - 1;
}

// Seven significant digits of a float from 0.001 up to 10 000 000, in exact integer
// arithmetic: a float there is m / 2^s with m < 2^24 and s <= 33, so m * 10^k fits in 64
// bits for the k <= 9 needed, and the remainder decides the rounding (ties to even) exactly
// as the general conversion would. Writes the same text as "%.7g", only faster.
char* FixedPointText(float value, char* out) {
    const float magnitude = std::fabs(value);
    if (!(magnitude >= 0.001f && magnitude < 1e7f)) {
        return nullptr;
    }
    // A normal float is (2^23 + fraction bits) * 2^(biased exponent - 150).
    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const std::uint64_t mantissa = (bits & 0x7FFFFFU) | 0x800000U;
    const int shift = 150 - static_cast<int>(bits >> 23);  // magnitude == mantissa / 2^shift
    constexpr std::uint64_t kSmallest = 1000000;
    constexpr std::uint64_t kTooLarge = 10000000;
    static constexpr std::array<std::uint64_t, 11> kPowers{
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};
    // k makes digits == magnitude * 10^k, before rounding, a seven-figure number. The binary
    // exponent tells the decimal one up to one: 78913 / 2^18 is just below log10(2), so the
    // first guess is the smaller k, and one look at its digits settles it.
    int k = 6 - (((23 - shift) * 78913) >> 18) - 1;
    k = std::max(k, 0);
    std::uint64_t digits = (mantissa * kPowers[static_cast<std::size_t>(k)]) >> shift;
    if (digits < kSmallest) {
        ++k;
    }
    if (k > 9) {
        return nullptr;
    }
    const std::uint64_t scaled = mantissa * kPowers[static_cast<std::size_t>(k)];
    digits = scaled >> shift;
    const std::uint64_t remainder = scaled - (digits << shift);
    if (shift > 0) {
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (digits & 1U) != 0)) {
            ++digits;
        }
    }
    if (digits == kTooLarge) {  // 9999999.5 and the like: one digit more before the point
        digits = kSmallest;
        --k;
    }
    if (k < 0) {
        return nullptr;
    }
    // digits has seven figures; the point goes k figures from the right.
    std::array<char, 7> figures{};
    for (std::size_t i = figures.size(); i-- > 0; digits /= 10) {
        figures[i] = static_cast<char>('0' + digits % 10);
    }
    const auto fractionFigures = static_cast<std::size_t>(k);
    const std::size_t whole = figures.size() - std::min(fractionFigures, figures.size());
    std::size_t used = figures.size();
    while (used > whole && figures[used - 1] == '0') {
        --used;  // no trailing zeros after the point
    }
    char* p = out;
    if (value < 0) {
        *p++ = '-';
    }
    if (whole == 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, fractionFigures - figures.size(), '0');
        return std::copy_n(figures.data(), used, p);
    }
    p = std::copy_n(figures.data(), whole, p);
    if (used > whole) {
        *p++ = '.';
        p = std::copy_n(figures.data() + whole, used - whole, p);
    }
    return p;
}

}  // namespace

namespace {

// The digits [begin, end) of a number with more than 15 digits or a large exponent, whose
// mantissa ends at mantissaEnd. Kept out of line: typed numbers rarely need it, and the
// short path stays small without its stack frame.
[[gnu::noinline]] double GeneralConversion(const char* begin, const char* mantissaEnd,
                                           const char* end, long long exponent) {
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        const std::string_view mantissa(begin, static_cast<std::size_t>(mantissaEnd - begin));
        return LeadingDigitPosition(mantissa) + exponent > 0
                   ? std::numeric_limits<double>::infinity()
                   : 0.0;
    }
    if (ec != std::errc{} || ptr != end) {
        return 0.0;  // cannot happen: the span was checked to be a decimal number
    }
    return value;
}

}  // namespace

double TextToNumber(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The mantissa: digits, at most one point, more digits. They are gathered into an
    // integer, which is exact while there are at most 15 of them (beyond that it may wrap,
    // and the general conversion below takes over).
    const char* const mantissaBegin = p;
    std::uint64_t digits = 0;
    for (; p != end && IsDigit(*p); ++p) {
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    auto digitCount = p - mantissaBegin;
    long long scale = 0;
    if (p != end && *p == '.') {
        const char* const fractionBegin = ++p;
        for (; p != end && IsDigit(*p); ++p) {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        scale = -(p - fractionBegin);
        digitCount += p - fractionBegin;
    }
    if (digitCount == 0) {
        return 0.0;
    }
    const char* const mantissaEnd = p;
    long long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q != end && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (q != end && IsDigit(*q)) {
            for (; q != end && IsDigit(*q); ++q) {
                // Saturate: any exponent this large already over- or underflows.
                if (exponent < 100000) {
                    exponent = exponent * 10 + (*q - '0');
                }
            }
            p = q;
            exponent = negativeExponent ? -exponent : exponent;
        }
    }

    double value = 0.0;
    scale += exponent;
    if (digitCount <= 15 && (digits == 0 || (scale >= -22 && scale <= 22))) {
        // At most 15 digits form an exact double, and one multiplication or division by an
        // exact power of ten rounds correctly: the general conversion's answer, faster.
        if (digits != 0) {
            const double whole = static_cast<double>(digits);
            const double power =
                kExactPowersOfTen[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
            value = scale < 0 ? whole / power : whole * power;
        }
    } else {
        value = GeneralConversion(mantissaBegin, mantissaEnd, p, exponent);
    }
    return negative ? -value : value;
}

namespace {

// Rounds to a whole number, ties to even, for |value| < 2^51: adding 1.5 * 2^52 leaves no
// bits below the units, so the addition itself rounds, in the default mode (to nearest,
// ties to even), and the subtraction is exact. A library call costs more than the click.
double RoundHalfEven(double value) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return (value + kShift) - kShift;
}

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());

}  // namespace

bool FitsInt32(double value) {
    // The range test first keeps the rounding within its domain (and rejects NaN).
    if (!(value > kInt32Min - 1.0 && value < kInt32Max + 1.0)) {
        return false;
    }
    const double rounded = RoundHalfEven(value);
    return rounded >= kInt32Min && rounded <= kInt32Max;
}

std::int32_t RoundToInt32(double value) {
    return static_cast<std::int32_t>(RoundHalfEven(value));
}

char* WriteSingle(char* out, float value) {
    if (value == 0.0f) {
        *out = '0';  // also for -0, which is no negative value to a reader
        return out + 1;
    }
    if (char* end = FixedPointText(value, out)) {
        return end;
    }
    return std::to_chars(out, out + kMaxNumberChars, static_cast<double>(value),
                         std::chars_format::general, 7)
        .ptr;
}

char* WriteInt32(char* out, std::int32_t value) {
    return std::to_chars(out, out + kMaxNumberChars, value).ptr;
}

NumberText SingleToText(float value) {
    return NumberText::Written([value](char* out) { return WriteSingle(out, value); });
}

NumberText Int32ToText(std::int32_t value) {
    return NumberText::Written([value](char* out) { return WriteInt32(out, value); });
}

}  // namespace korvel
