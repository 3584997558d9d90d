// How typed texts become numbers and numbers become the panel's texts.
#include "calc/numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace korvel {
namespace {

// A parameter row for the text-to-number suite: a name for the test listing, the text, and the
// expected double, whose sign also counts.
struct TextCase {
    const char* name;
    std::string text;
    double expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

// Parameterised fixture: each TextCase row becomes its own named test.
class TextToNumberTest : public testing::TestWithParam<TextCase> {};

// EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is compared separately with signbit.
TEST_P(TextToNumberTest, ReadsTheLeadingDecimalNumber) {
    const TextCase& c = GetParam();
    const double value = TextToNumber(c.text);
    EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << '"' << c.text << '"';
}

// Only an ASCII decimal with optional sign, point and exponent is read. Anything after the longest
// such prefix is ignored. There are no words, hex prefixes or full-width digits. Leading blanks
// and tabs are skipped, but a blank after the sign stops the read ("- 5" gives 0). An exponent
// marker with no digits falls back to the mantissa ("2e" gives 2). Overflow gives a signed
// infinity and underflow a signed zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToNumberTest,
    testing::Values(
        TextCase{"Empty", "", 0.0}, TextCase{"Blank", " ", 0.0}, TextCase{"Letters", "abc", 0.0},
        TextCase{"Integer", "50000", 50000.0}, TextCase{"Decimal", "1.6", 1.6},
        TextCase{"LeadingBlanks", " 2500", 2500.0}, TextCase{"LeadingTab", "\t7", 7.0},
        TextCase{"TrailingUnit", "12.5mm", 12.5}, TextCase{"CommaEndsTheNumber", "1,6", 1.0},
        TextCase{"Negative", "-500", -500.0}, TextCase{"Plus", "+3", 3.0},
        TextCase{"NegativeZero", "-0", -0.0}, TextCase{"PointFirst", ".5", 0.5},
        TextCase{"SignedPointFirst", "-.25", -0.25}, TextCase{"PointLast", "5.", 5.0},
        TextCase{"SecondPointEnds", "1.2.3", 1.2}, TextCase{"LonePoint", ".", 0.0},
        TextCase{"LoneSign", "-", 0.0}, TextCase{"SignThenBlank", "- 5", 0.0},
        TextCase{"BlankInside", "1 000", 1.0}, TextCase{"Exponent", "1e3", 1000.0},
        TextCase{"NegativeExponent", "25E-1", 2.5}, TextCase{"ExponentWithoutDigits", "2e", 2.0},
        TextCase{"ExponentSignWithoutDigits", "2e+x", 2.0}, TextCase{"NoInfinityWord", "inf", 0.0},
        TextCase{"NoNanWord", "NaN", 0.0}, TextCase{"NoHexPrefix", "&H10", 0.0},
        TextCase{"NoCHexPrefix", "0x10", 0.0},
        TextCase{"FullWidthDigits", "\xEF\xBC\x91\xEF\xBC\x92", 0.0},
        TextCase{"FullWidthBlank",
                 "\xE3\x80\x80"
                 "5",
                 0.0},
        TextCase{"LeadingZeros", "000123.5000", 123.5},
        TextCase{"BeyondDouble", "1e400", std::numeric_limits<double>::infinity()},
        TextCase{"BeyondDoubleNegative", "-1e400", -std::numeric_limits<double>::infinity()},
        TextCase{"ManyDigitsOverflow", std::string(400, '9'),
                 std::numeric_limits<double>::infinity()},
        TextCase{"BelowDouble", "1e-400", 0.0}, TextCase{"BelowDoubleNegative", "-1e-400", -0.0},
        TextCase{"TinyFraction", "0." + std::string(400, '0') + "1", 0.0},
        TextCase{"HugeExponentDigits", "1e999999999999999999",
                 std::numeric_limits<double>::infinity()},
        TextCase{"LongMantissa", "1." + std::string(1000, '0') + "1", 1.0},
        // An exponent with more digits than a reader might keep must still count whole:
        // about 10^999899999 is beyond the double range, about 10^-999899999 below it.
        TextCase{"LongMantissaHugeExponent", "0." + std::string(100000, '0') + "1e1000000000",
                 std::numeric_limits<double>::infinity()},
        TextCase{"LongMantissaHugeNegativeExponent",
                 "1" + std::string(100000, '0') + "e-1000000000", 0.0},
        TextCase{"LongMantissaHugeExponentNegative",
                 "-0." + std::string(100000, '0') + "1e1000000000",
                 -std::numeric_limits<double>::infinity()}),
    [](const testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

// The length counts every character consumed, leading blanks included: " 2500" gives 5. It stops
// before an exponent marker with no digits ("1e" gives 1), and it is 0 when there is no number.
// The value must agree with TextToNumber for the same text.
TEST(ReadLeadingNumberTest, SaysHowMuchOfTheTextIsTheNumber) {
    const struct {
        const char* text;
        std::size_t length;
    } cases[] = {{"2500", 4}, {" 2500", 5}, {"12.5mm", 4}, {"1,6", 1}, {"1e3", 3},
                 {"1e", 1},   {"2e+x", 1},  {"-.25", 4},   {"5.", 2},  {"1 000", 1},
                 {"abc", 0},  {"-", 0},     {".", 0},      {"inf", 0}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReadLeadingNumber(c.text).length, c.length) << '"' << c.text << '"';
        EXPECT_EQ(ReadLeadingNumber(c.text).value, TextToNumber(c.text)) << c.text;
    }
}

TEST(RoundToInt32Test, RoundsHalfwayToEven) {
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {{2.5, 2},
                 {3.5, 4},
                 {-2.5, -2},
                 {-3.5, -4},
                 {958.318, 958},
                 {5426.99999, 5427},
                 {0.49999999999999994, 0},
                 {-0.4, 0},
                 {2147483647.4, 2147483647},
                 {-2147483648.0, -2147483648}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
    }
}

// The judgement is made after rounding. 2147483647.5 rounds to the even 2^31, which does not fit.
// -2147483648.5 rounds to the even -2^31, which does. Infinity and NaN never fit.
TEST(FitsInt32Test, JudgesTheRoundedValue) {
    EXPECT_TRUE(FitsInt32(2147483647.4));
    EXPECT_FALSE(FitsInt32(2147483647.5));  // rounds to 2^31
    EXPECT_TRUE(FitsInt32(-2147483648.5));  // rounds to even, -2^31
    EXPECT_FALSE(FitsInt32(-2147483649.0));
    EXPECT_FALSE(FitsInt32(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(FitsInt32(std::numeric_limits<double>::quiet_NaN()));
}

// Uses the "%.7g" shape: trailing zeros and a bare point are dropped. The exponent form appears
// once the exponent reaches 7 or falls below -4, with at least two exponent digits. Both zeros
// print as "0".
TEST(SingleToTextTest, WritesAtMostSevenSignificantDigits) {
    const struct {
        float value;
        const char* expected;
    } cases[] = {
        {6.594877243041992f, "6.594877"},
        {14.588336944580078f, "14.58834"},
        {120.0f, "120"},
        {-3.5f, "-3.5"},
        {1.0f, "1"},
        {9999999.0f, "9999999"},
        {1234567.0f, "1234567"},
        {123456.7f, "123456.7"},
        {0.4531880021095276f, "0.453188"},
        {0.5f, "0.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {10000000.0f, "1e+07"},
        {12345678.0f, "1.234568e+07"},
        {0.00001f, "1e-05"},
        {3.4028235e38f, "3.402823e+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SingleToText(c.value), c.expected) << c.value;
    }
}

// The panel's power text must be exactly C's "%.7g" of the single-precision value. Sweeps
// floats across the whole range at a fine, fixed stride.
TEST(SingleToTextTest, AgreesWithPrintfSevenDigits) {
    // Forces '.' as the decimal point for snprintf; under another numeric locale the reference
    // strings would differ.
    std::setlocale(LC_NUMERIC, "C");
    std::array<char, 64> buffer{};
    int mismatches = 0;
    // Steps the bit pattern by 997 from 0 up to, but not including, the bits of infinity. That
    // covers subnormals and normals, and each is tried with both signs. The sweep stops after 10
    // mismatches to keep a failing log short.
    for (std::uint64_t bits = 0; bits < 0x7F800000U && mismatches < 10; bits += 997) {
        for (const float sign : {1.0f, -1.0f}) {
            const float value = sign * std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            std::snprintf(buffer.data(), buffer.size(), "%.7g", static_cast<double>(value));
            // "%.7g" writes "-0" for negative zero, while SingleToText writes "0" for both zeros,
            // so zero's reference is set by hand.
            const std::string expected = value == 0.0f ? "0" : std::string(buffer.data());
            const std::string text = SingleToText(value);
            if (text != expected) {
                ++mismatches;
                ADD_FAILURE() << "bits " << bits << ": " << text << " != " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Typed numbers must be the very double that the standard conversion gives.
TEST(TextToNumberTest, MatchesTheStandardConversion) {
    // Texts whose nearest double is easy to miss by one step, such as 0.1, 2.675, 1e22 and 1e-22,
    // each checked against the standard conversion.
    const char* texts[] = {"0.1",
                           "0.2",
                           "0.3",
                           "1.6",
                           "3.15",
                           "0.8",
                           "630",
                           "1e22",
                           "1e-22",
                           "123456789012345",
                           "9.99999999999999e-5",
                           "0.000001",
                           "4.35",
                           "2.675",
                           "1234.5678e10",
                           "7e-10",
                           "0.0000000000000000000000001"};
    for (const char* text : texts) {
        double expected = 0;
        // std::from_chars ignores the locale and returns the correctly rounded double, so it
        // serves as the reference.
        std::from_chars(text, text + std::strlen(text), expected);
        EXPECT_EQ(TextToNumber(text), expected) << text;
    }
    // A fixed seed for a 64-bit linear congruential step, so every run checks the same 200000
    // texts.
    std::uint64_t state = 12345;  // a fixed pseudo-random walk over digits and exponents
    for (int i = 0; i < 200000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The integer part takes the top 24 bits. The fraction has one to five digits, because
        // to_string drops leading zeros. The exponent is state % 41 - 20, from -20 to 20.
        const std::string text = std::to_string(state >> 40) + "." +
                                 std::to_string((state >> 8) % 100000) + "e" +
                                 std::to_string(static_cast<int>(state % 41) - 20);
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // ASSERT stops at the first mismatch instead of reporting up to 200000 failures.
        ASSERT_EQ(TextToNumber(text), expected) << text;
    }
}

// Plain decimal digits with no grouping. The most negative int32 must print whole, even though its
// magnitude does not fit in an int32.
TEST(Int32ToTextTest, WritesPlainDigits) {
    EXPECT_EQ(Int32ToText(0), "0");
    EXPECT_EQ(Int32ToText(3833), "3833");
    EXPECT_EQ(Int32ToText(1234567), "1234567");
    EXPECT_EQ(Int32ToText(-42), "-42");
    EXPECT_EQ(Int32ToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

}  // namespace
}  // namespace korvel
