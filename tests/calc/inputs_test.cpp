// Reading the six texts into single-precision numbers, and the check for empty fields.
#include "calc/inputs.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "calc/fields.h"
#include "tests/support/worked_example.h"

namespace korvel {
namespace {

// Gives the worked example's six valid texts, so each test changes only the fields it probes.
InputTexts Complete() {
    return test::kWorkedExample;
}

// Length, lift and diameter are typed in millimetres and come out in metres: 50000 becomes 50,
// 5000 becomes 5, 500 becomes 0.5. Width, speed and capacity keep the typed number.
TEST(ReadInputsTest, ConvertsEachFieldToItsUnit) {
    const ConveyorInputs in = ReadInputs(Complete());
    EXPECT_EQ(in.length, 50.0f);
    EXPECT_EQ(in.speed, 1.6f);
    EXPECT_EQ(in.capacity, 200.0f);
    EXPECT_EQ(in.lift, 5.0f);
    EXPECT_EQ(in.width, 800.0f);
    EXPECT_EQ(in.diameter, 0.5f);
}

// Each value is the float nearest the typed (and, for millimetres, divided) number, rounded once.
// Limits and drive steps compare against these exact values.
TEST(ReadInputsTest, RoundsOnceToSinglePrecision) {
    // The exact single-precision values the later comparisons and steps rely on.
    InputTexts texts = Complete();
    texts.speed = "1.6";
    EXPECT_EQ(static_cast<double>(ReadInputs(texts).speed), 1.60000002384185791015625);
    texts.speed = "3.15";
    EXPECT_EQ(static_cast<double>(ReadInputs(texts).speed), 3.150000095367431640625);
    texts.speed = "0.8";
    EXPECT_EQ(static_cast<double>(ReadInputs(texts).speed), 0.800000011920928955078125);
    texts.diameter = "630";
    EXPECT_EQ(static_cast<double>(ReadInputs(texts).diameter), 0.62999999523162841796875);
    texts.length = "12.5mm";
    EXPECT_EQ(static_cast<double>(ReadInputs(texts).length), 0.012500000186264514923095703125);
}

TEST(ReadInputsTest, DividesMillimetresInDoubleBeforeRounding) {
    // Rounding the typed number to single before dividing would land one step off:
    // 0.1 mm is 0.0000999999974... m, not 0.000100000005 m.
    InputTexts texts = Complete();
    texts.lift = "0.1";
    EXPECT_EQ(static_cast<double>(ReadInputs(texts).lift), 9.999999747378752e-05);
    // 33554435 / 1000 in double is 33554.435, whose nearest float is 33554.43359375. Rounding
    // first would give the float 33554436, since floats above 2^25 step by 4. Dividing that by
    // 1000 would land on 33554.4375.
    texts.length = "33554435";
    EXPECT_EQ(static_cast<double>(ReadInputs(texts).length), 33554.43359375);
}

// Texts are read as typed: a comma ends the number ("1,6" gives 1), letters and a lone blank read
// as 0, and a leading blank is skipped. All-empty texts read as all zeros, the default inputs.
TEST(ReadInputsTest, TakesTextsAsTheUserTypedThem) {
    const struct {
        InputTexts texts;
        ConveyorInputs expected;
    } cases[] = {
        {{.width = "900",
          .speed = "1,6",
          .diameter = "630",
          .length = "50000",
          .capacity = "abc",
          .lift = " 2500"},
         {.width = 900, .speed = 1, .diameter = 0.63f, .length = 50, .capacity = 0, .lift = 2.5f}},
        {{.width = "650",
          .speed = "1.25",
          .diameter = "400",
          .length = "3500",
          .capacity = " ",
          .lift = "-500"},
         {.width = 650,
          .speed = 1.25f,
          .diameter = 0.4f,
          .length = 3.5f,
          .capacity = 0,
          .lift = -0.5f}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const ConveyorInputs in = ReadInputs(c.texts);
        EXPECT_EQ(in.width, c.expected.width);
        EXPECT_EQ(in.speed, c.expected.speed);
        EXPECT_EQ(in.capacity, c.expected.capacity);
        EXPECT_EQ(in.length, c.expected.length);
        EXPECT_EQ(in.lift, c.expected.lift);
        EXPECT_EQ(in.diameter, c.expected.diameter);
    }
}

// The missing-parameters message uses a 20-point font: two empty steps, then the message line with
// 1 as its third field, where result lines carry 0.
TEST(CheckCompletenessTest, MissingParametersOutcomeLayout) {
    const PanelOutcome outcome = MessageOutcome(MessageId::MissingParameters);
    EXPECT_EQ(outcome.fontSize, 20.0f);
    EXPECT_EQ(outcome.fontFace, "华文行楷");
    ASSERT_EQ(outcome.steps.size(), 3U);
    EXPECT_EQ(outcome.steps[0], PrintStep{});
    EXPECT_EQ(outcome.steps[1], PrintStep{});
    EXPECT_EQ(outcome.steps[2], (PrintStep{StepKind::TextLine, "参数不全，请重输", 1}));
}

// kFields pairs each field's name with a pointer to its text member. The loop therefore empties
// every field the table lists, one at a time.
TEST(CheckCompletenessTest, AnyEmptyFieldIsMissing) {
    // Each of the six fields alone empty, the others valid.
    for (const FieldRecord& record : kFields) {
        InputTexts texts = Complete();
        // The pointer-to-member selects the field this record describes inside the fresh copy.
        texts.*record.text = "";
        EXPECT_EQ(CheckCompleteness(texts), MessageId::MissingParameters) << record.name;
    }
    // With all six fields empty, the result is the same single message, not one per field.
    EXPECT_EQ(CheckCompleteness(InputTexts{}), MessageId::MissingParameters);
}

// Only a zero-length text counts as empty. A blank, a tab, letters, "0" or a non-ASCII blank all
// pass this check, and reading them as numbers is left to later stages.
TEST(CheckCompletenessTest, BlanksAndLettersAreNotEmpty) {
    for (std::string_view text : {" ", "abc", "\t", "0", "\xE3\x80\x80"}) {
        InputTexts texts = Complete();
        texts.capacity = text;
        texts.speed = text;
        EXPECT_FALSE(CheckCompleteness(texts).has_value()) << '"' << text << '"';
    }
}

// The limit check covers the fields it reads, such as capacity, so capacity 1e39 fails it. It
// ignores the diameter. The drive check covers the fields in metres after division: a 1e39 mm
// length is 1e36 m and fits, while a -1e42 mm diameter is -1e39 m and does not.
TEST(InputsFiniteTest, RejectsNumbersBeyondSinglePrecision) {
    InputTexts texts = Complete();
    EXPECT_TRUE(LimitInputsFinite(ReadInputs(texts)));
    EXPECT_TRUE(DriveInputsFinite(ReadInputs(texts)));
    texts.capacity = "1e39";
    EXPECT_FALSE(LimitInputsFinite(ReadInputs(texts)));
    texts = Complete();
    texts.length = "1e39";  // 1e36 m still fits
    EXPECT_TRUE(DriveInputsFinite(ReadInputs(texts)));
    texts.diameter = "-1e42";
    EXPECT_FALSE(DriveInputsFinite(ReadInputs(texts)));
    EXPECT_TRUE(LimitInputsFinite(ReadInputs(texts)));
}

}  // namespace
}  // namespace korvel
