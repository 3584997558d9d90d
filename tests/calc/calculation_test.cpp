// One click from six texts: which stage decides, and what the panel and the batch tool get.
#include "calc/calculation.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/worked_example.h"

namespace korvel {
namespace {

// One row of the click table: the six texts, the kind of outcome Calculate must give, the number
// of the limit rule that decided (0 when no rule decided), and the message text, which is empty
// for a Result.
struct ClickCase {
    const char* name;
    InputTexts texts;
    OutcomeKind kind;
    int rule;
    std::string message;
};

// The rows fix the order of the stages. An empty field wins over everything, even a limit that
// would fire or a length beyond single precision. A limit wins over a length or diameter beyond
// single precision, because the limit check reads neither. Range, zero-speed and result errors
// come only after the limits. For example, "empty field beats out of range" has speed empty and
// length 1e39, and still yields Missing.
TEST(CalculateTest, TheFirstStageThatObjectsDecides) {
    const ClickCase cases[] = {
        {"all empty", {}, OutcomeKind::Missing, 0, "参数不全，请重输"},
        {"empty diameter beats a limit",
         {.width = "800",
          .speed = "1.6",
          .diameter = "",
          .length = "50000",
          .capacity = "9999",
          .lift = "5000"},
         OutcomeKind::Missing,
         0,
         "参数不全，请重输"},
        {"empty field beats out of range",
         {.width = "800",
          .speed = "",
          .diameter = "500",
          .length = "1e39",
          .capacity = "200",
          .lift = "5000"},
         OutcomeKind::Missing,
         0,
         "参数不全，请重输"},
        {"limit",
         {.width = "800",
          .speed = "1.6",
          .diameter = "500",
          .length = "50000",
          .capacity = "398",
          .lift = "5000"},
         OutcomeKind::Limit,
         19,
         "此规格输送量不大于397T"},
        {"width advice",
         {.width = "1600",
          .speed = "1.6",
          .diameter = "500",
          .length = "50000",
          .capacity = "1",
          .lift = "5000"},
         OutcomeKind::Limit,
         51,
         "你还是用带宽1400的吧"},
        {"limit ignores the diameter",
         {.width = "1400",
          .speed = "5.5",
          .diameter = "abc",
          .length = "50000",
          .capacity = "1",
          .lift = "5000"},
         OutcomeKind::Limit,
         50,
         "此规格带速应在5m/s内"},
        {"capacity beyond single",
         {.width = "800",
          .speed = "1.6",
          .diameter = "500",
          .length = "50000",
          .capacity = "1e39",
          .lift = "5000"},
         OutcomeKind::Error,
         0,
         "输入数值超出范围"},
        {"diameter beyond single",
         {.width = "800",
          .speed = "1.6",
          .diameter = "1e42",
          .length = "50000",
          .capacity = "200",
          .lift = "5000"},
         OutcomeKind::Error,
         0,
         "输入数值超出范围"},
        {"limit before a length beyond single",
         {.width = "800",
          .speed = "1.6",
          .diameter = "500",
          .length = "1e45",
          .capacity = "398",
          .lift = "5000"},
         OutcomeKind::Limit,
         19,
         "此规格输送量不大于397T"},
        {"limit before a diameter beyond single",
         {.width = "800",
          .speed = "1.6",
          .diameter = "-1e45",
          .length = "50000",
          .capacity = "398",
          .lift = "5000"},
         OutcomeKind::Limit,
         19,
         "此规格输送量不大于397T"},
        {"width beyond single",
         {.width = "1e39",
          .speed = "1.6",
          .diameter = "500",
          .length = "50000",
          .capacity = "200",
          .lift = "5000"},
         OutcomeKind::Error,
         0,
         "输入数值超出范围"},
        {"beyond double",
         {.width = "800",
          .speed = "1.6",
          .diameter = "500",
          .length = "50000",
          .capacity = "200",
          .lift = "1e999"},
         OutcomeKind::Error,
         0,
         "输入数值超出范围"},
        {"zero speed",
         {.width = "800",
          .speed = "0",
          .diameter = "500",
          .length = "50000",
          .capacity = "100",
          .lift = "5000"},
         OutcomeKind::Error,
         0,
         "带速不能为零"},
        {"letters for speed",
         {.width = "800",
          .speed = "abc",
          .diameter = "500",
          .length = "50000",
          .capacity = "100",
          .lift = "5000"},
         OutcomeKind::Error,
         0,
         "带速不能为零"},
        {"tiny speed",
         {.width = "800",
          .speed = "1e-40",
          .diameter = "500",
          .length = "50000",
          .capacity = "100",
          .lift = "5000"},
         OutcomeKind::Error,
         0,
         "计算结果超出范围"},
        {"huge length",
         {.width = "800",
          .speed = "1.6",
          .diameter = "500",
          .length = "1e39",
          .capacity = "200",
          .lift = "5000"},
         OutcomeKind::Error,
         0,
         "计算结果超出范围"},
        {"worked example", test::kWorkedExample, OutcomeKind::Result, 0, ""},
        {"zero speed stopped by a limit first",
         {.width = "500",
          .speed = "0",
          .diameter = "500",
          .length = "50000",
          .capacity = "300",
          .lift = "5000"},
         OutcomeKind::Limit,
         2,
         "此规格输送量不大于69T"},
    };
    // Every row runs through the same expectations, so each step below must hold for Missing,
    // Limit, Error and Result alike.
    for (const ClickCase& c : cases) {
        // Puts the row's name into any failure report, since every row fails at the same lines.
        SCOPED_TRACE(c.name);
        const Calculation calculation = Calculate(c.texts);
        EXPECT_EQ(calculation.kind, c.kind);
        // A null rule pointer counts as 0, so rows where no rule decided compare against 0.
        EXPECT_EQ(calculation.rule ? calculation.rule->number : 0, c.rule);
        if (c.rule != 0) {  // the rule itself, as the table holds it
            // Checks pointer identity, not just the number: the rule must be the table's own
            // entry, with rule n at index n - 1 (rule 19 is element 18).
            EXPECT_EQ(calculation.rule, &kLimitRules[static_cast<std::size_t>(c.rule - 1)]);
        }
        // MessageText is what the batch tool reports; for the worked example it is empty.
        EXPECT_EQ(MessageText(calculation), c.message);
        // The panel shows the same message text the batch tool reports.
        const PanelOutcome outcome = OutcomeOf(calculation);
        // Result outcomes are skipped: their last step is a result line. For every other kind, the
        // last step is the message line.
        if (c.kind != OutcomeKind::Result) {
            EXPECT_EQ(outcome.steps.back().text, c.message);
        }
    }
}

// A calculation error is laid out the same way as a limit message, with the zero-speed text in
// place of the limit's text.
TEST(CalculateTest, ErrorsAreLaidOutLikeALimitMessage) {
    const PanelOutcome outcome = CalculateOutcome({.width = "800",
                                                   .speed = "0",
                                                   .diameter = "500",
                                                   .length = "50000",
                                                   .capacity = "100",
                                                   .lift = "5000"});
    // Both builders must agree: the layout given field by field, and the one looked up by
    // MessageId::ZeroSpeed.
    EXPECT_EQ(outcome, MessageOutcome(15, "宋体", 4, "带速不能为零", 0));
    EXPECT_EQ(outcome, MessageOutcome(MessageId::ZeroSpeed));
    // A message outcome has five steps here. The missing-parameters outcome in inputs_test has
    // three.
    EXPECT_EQ(outcome.steps.size(), 5U);
}

TEST(CalculateTest, WorkedExamplesEndToEnd) {
    const struct {
        InputTexts texts;
        const char* power;
        const char* torque;
        const char* force;
    } cases[] = {
        {test::kWorkedExample, "6.594877", "958", "3833"},
        {{.width = "650",
          .speed = "1.25",
          .diameter = "400",
          .length = "3500",
          .capacity = "50",
          .lift = "0"},
         "0.453188",
         "67",
         "337"},
        {{.width = "1000",
          .speed = "2.5",
          .diameter = "630",
          .length = "120000",
          .capacity = "600",
          .lift = "-3000"},
         "14.58834",
         "1709",
         "5427"},
        {{.width = "800",
          .speed = "1.6 m/s",
          .diameter = "500.0",
          .length = " 50000mm",
          .capacity = "200t",
          .lift = "5e3"},
         "6.594877",
         "958",
         "3833"},
    };
    // The last row mixes units, blanks and an exponent into the worked example's texts. It must
    // give the same three lines, because only each text's leading number is read.
    for (const auto& c : cases) {
        const PanelOutcome outcome = CalculateOutcome(c.texts);
        // ASSERT rather than EXPECT: indexing steps 3, 5 and 7 of a shorter list would run past
        // its end.
        ASSERT_EQ(outcome.steps.size(), 8U);
        // The power is printed with up to seven significant digits; torque and force are printed
        // as whole numbers.
        EXPECT_EQ(outcome.steps[3].text, std::string("电  滚  功  率 =  ") + c.power + " (kw)");
        EXPECT_EQ(outcome.steps[5].text, std::string("电  滚  转  矩 =  ") + c.torque + " (N·m)");
        EXPECT_EQ(outcome.steps[7].text, std::string("电滚园周驱动力 =  ") + c.force + " (N)");
    }
}

// Two calls on the same texts must give equal outcomes, so nothing carried from one click may
// change the next.
TEST(CalculateTest, SameTextsSameOutcome) {
    const InputTexts texts{.width = "1000",
                           .speed = "2.5",
                           .diameter = "630",
                           .length = "120000",
                           .capacity = "600",
                           .lift = "-3000"};
    EXPECT_EQ(CalculateOutcome(texts), CalculateOutcome(texts));
}

}  // namespace
}  // namespace korvel
