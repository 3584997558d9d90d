#include "calc/numbers.h"

#include <algorithm>
#include <array>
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

// What one pass over the digits of a number's mantissa learns.
struct Mantissa {
    std::size_t end = 0;         // one past the last digit or point
    int digitCount = 0;          // all digits, leading zeros included
    int significant = 0;         // digits from the first non-zero one on
    std::uint64_t leading = 0;   // the first 15 significant digits as an integer
    long long scale = 0;         // value == leading * 10^scale while significant <= 15
    long long firstDigitAt = 0;  // decimal position of the first significant digit
};

Mantissa ScanMantissa(std::string_view text, std::size_t i) {
    Mantissa m;
    bool seenPoint = false;
    long long wholeDigits = 0;  // significant digits before the point
    long long zerosAfterPoint = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!IsDigit(c)) {
            break;
        }
        ++m.digitCount;
        if (m.significant == 0 && c == '0') {
            if (seenPoint) {
                ++zerosAfterPoint;
                --m.scale;
            }
            continue;
        }
        if (++m.significant <= 15) {
            m.leading = m.leading * 10 + static_cast<std::uint64_t>(c - '0');
            m.scale -= seenPoint ? 1 : 0;
        }
        wholeDigits += seenPoint ? 0 : 1;
    }
    m.end = i;
    m.firstDigitAt = wholeDigits > 0 ? wholeDigits - 1 : -zerosAfterPoint - 1;
    return m;
}

// Seven significant digits of a float from 0.001 up to 10 000 000, in exact integer
// arithmetic: a float there is m / 2^s with m < 2^24 and s <= 33, so m * 10^k fits in 64
// bits for the k <= 9 needed, and the remainder decides the rounding (ties to even) exactly
// as the general conversion would. Writes the same text as "%.7g", only faster.
bool FixedPointText(float value, std::string& text) {
    const float magnitude = std::fabs(value);
    if (!(magnitude >= 0.001f && magnitude < 1e7f)) {
        return false;
    }
    int binaryExponent = 0;
    const float fraction = std::frexp(magnitude, &binaryExponent);  // in [0.5, 1)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
    const int shift = 24 - binaryExponent;  // magnitude == mantissa / 2^shift, shift >= 0
    constexpr std::uint64_t kSmallest = 1000000;
    constexpr std::uint64_t kTooLarge = 10000000;
    std::uint64_t digits = 0;
    std::uint64_t remainder = 0;
    int k = 0;  // digits == magnitude * 10^k, rounded
    for (std::uint64_t scaled = mantissa;; scaled *= 10, ++k) {
        if (k > 9) {
            return false;
        }
        digits = scaled >> shift;
        remainder = scaled - (digits << shift);
        if (digits >= kSmallest) {
            break;
        }
    }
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
        return false;
    }
    // digits has seven figures; the point goes k figures from the right.
    std::array<char, 7> figures{};
    for (std::size_t i = figures.size(); i-- > 0; digits /= 10) {
        figures[i] = static_cast<char>('0' + digits % 10);
    }
    std::size_t used = figures.size();
    const auto fractionFigures = static_cast<std::size_t>(k);
    while (used > figures.size() - std::min(fractionFigures, figures.size()) && used > 0 &&
           figures[used - 1] == '0') {
        --used;  // no trailing zeros after the point
    }
    text.clear();
    if (value < 0) {
        text += '-';
    }
    if (fractionFigures >= figures.size()) {
        text += "0.";
        text.append(fractionFigures - figures.size(), '0');
        text.append(figures.data(), used);
    } else {
        const std::size_t whole = figures.size() - fractionFigures;
        text.append(figures.data(), whole);
        if (used > whole) {
            text += '.';
            text.append(figures.data() + whole, used - whole);
        }
    }
    return true;
}

}  // namespace

double TextToNumber(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaBegin = i;
    const Mantissa m = ScanMantissa(text, i);
    if (m.digitCount == 0) {
        return 0.0;
    }
    i = m.end;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < n && IsDigit(text[j])) {
            for (; j < n && IsDigit(text[j]); ++j) {
                // Saturate: any exponent this large already over- or underflows.
                if (exponent < 100000) {
                    exponent = exponent * 10 + (text[j] - '0');
                }
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
            i = j;
        }
    }

    double value = 0.0;
    const long long scale = m.scale + exponent;
    if (m.significant == 0) {
        value = 0.0;
    } else if (m.significant <= 15 && scale >= -22 && scale <= 22) {
        // At most 15 digits form an exact double, and one multiplication or division by an
        // exact power of ten rounds correctly: the general conversion's answer, faster.
        const double whole = static_cast<double>(m.leading);
        const double power =
            kExactPowersOfTen[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
        value = scale < 0 ? whole / power : whole * power;
    } else {
        const char* first = text.data() + mantissaBegin;
        const char* last = text.data() + i;
        const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ec == std::errc::result_out_of_range) {
            const bool overflow = m.firstDigitAt + exponent > 0;
            value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (ec != std::errc{} || ptr != last) {
            value = 0.0;  // cannot happen: the span was checked to be a decimal number
        }
    }
    return negative ? -value : value;
}

bool FitsInt32(double value) {
    const double rounded = std::nearbyint(value);
    return rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
           rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

std::int32_t RoundToInt32(double value) {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::string SingleToText(float value) {
    if (value == 0.0f) {
        return "0";  // also for -0, which is no negative value to a reader
    }
    if (std::string text; FixedPointText(value, text)) {
        return text;
    }
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      static_cast<double>(value), std::chars_format::general, 7);
    return std::string(buffer.data(), result.ptr);
}

std::string Int32ToText(std::int32_t value) {
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace korvel
