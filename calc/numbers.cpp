#include "calc/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace korvel {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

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

}  // namespace

double TextToNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaBegin = i;
    std::size_t digits = 0;
    bool seenPoint = false;
    for (; i < n; ++i) {
        if (IsDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    const std::size_t mantissaEnd = i;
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
    const std::size_t numberEnd = i;

    double value = 0.0;
    const char* first = text.data() + mantissaBegin;
    const char* last = text.data() + numberEnd;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        const std::string_view mantissa = text.substr(mantissaBegin, mantissaEnd - mantissaBegin);
        const bool overflow = LeadingDigitPosition(mantissa) + exponent > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || ptr != last) {
        // The span was checked above to be a complete decimal number.
        value = 0.0;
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
