#include "calc/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <fast_float/fast_float.h>

namespace korvel {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());

}  // namespace

double TextToNumber(std::string_view text) {
    return ReadLeadingNumber(text).value;
}

LeadingNumber ReadLeadingNumber(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    // The sign is taken here: fast_float takes "-" but no "+", and reads "inf" and "nan",
    // which are no numbers to a user. So it only sees texts that begin with a digit or with
    // a point and a digit.
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const bool startsNumber =
        p != end && (IsDigit(*p) || (*p == '.' && p + 1 != end && IsDigit(p[1])));
    if (!startsNumber) {
        return {};
    }
    // Correctly rounded for any length of digits and exponent; out of range it gives an
    // infinity or zero, which is what a user's too-large or too-small number should become.
    double value = 0.0;
    const char* const numberEnd =
        fast_float::from_chars(p, end, value, fast_float::chars_format::general).ptr;
    return {.value = negative ? -value : value,
            .length = static_cast<std::size_t>(numberEnd - text.data())};
}

bool FitsInt32(double value) {
    const double rounded = std::nearbyint(value);
    return rounded >= kInt32Min && rounded <= kInt32Max;
}

std::int32_t RoundToInt32(double value) {
    // nearbyint rounds in the current mode, which the program never changes from the
    // default: to nearest, ties to even.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::string SingleToText(float value) {
    if (value == 0.0f) {
        return "0";
    }
    // "-3.402823e+38" is the longest text a float takes here.
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 7);
    return {buffer.data(), result.ptr};
}

std::string Int32ToText(std::int32_t value) {
    std::array<char, 12> buffer{};  // "-2147483648"
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), result.ptr};
}

}  // namespace korvel
