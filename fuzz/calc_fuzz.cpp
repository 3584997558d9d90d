// libFuzzer harness for one click of the calculate button: six texts of any bytes in, and
// what must hold for every outcome.
//
// Input format (FuzzedDataProvider): the six texts one after another, each ended by a
// backslash followed by any byte other than a backslash ("\\" stands for one backslash),
// in the order of the field table: width, speed, diameter, length, capacity, lift. The last
// text runs to the end of the input. So the worked example's seed reads
// "800\<LF>1.6\<LF>500\<LF>50000\<LF>200\<LF>5000".
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "calc/calculation.h"
#include "calc/fields.h"
#include "calc/limits.h"
#include "calc/numbers.h"
#include "fuzz/require.h"
#include "fuzz/six_texts.h"

namespace {

using korvel::Calculation;
using korvel::InputTexts;
using korvel::OutcomeKind;
using korvel::PanelOutcome;
using korvel::PrintStep;
using korvel::StepKind;

using korvel::fuzz::Fail;
using korvel::fuzz::Require;

// Each text in a heap block of exactly its own size, so that AddressSanitizer sees a read
// that runs past the end of one text instead of into the next one.
class OwnedText {
  public:
    OwnedText() = default;
    explicit OwnedText(std::string_view text) : size_(text.size()), bytes_(new char[text.size()]) {
        if (size_ > 0) {
            std::memcpy(bytes_.get(), text.data(), size_);
        }
    }
    std::string_view view() const { return {bytes_.get(), size_}; }

  private:
    std::size_t size_ = 0;
    std::unique_ptr<char[]> bytes_;
};

struct OwnedTexts {
    std::array<OwnedText, korvel::kFields.size()> texts;
    InputTexts View() const {
        std::array<std::string_view, korvel::kFields.size()> views;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            views[i] = texts[i].view();
        }
        return korvel::TextsOf(views);
    }
};

OwnedTexts Copy(const korvel::fuzz::SixTexts& parts) {
    OwnedTexts owned;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        owned.texts[i] = OwnedText(parts[i]);
    }
    return owned;
}

// Every message a calculation may show, built from the tables' own fields rather than from
// the calculation's text routine.
bool IsKnownLimitMessage(const korvel::LimitRule& rule, std::string_view text) {
    if (!rule.HasCapacityLimit()) {
        return text == korvel::MessageOf(rule.message).text;
    }
    return text == "此规格输送量不大于" + std::to_string(rule.capacityLimit) + "T";
}

bool IsKnownErrorMessage(std::string_view text) {
    for (const korvel::MessageId error :
         {korvel::MessageId::InputOutOfRange, korvel::MessageId::ZeroSpeed,
          korvel::MessageId::ResultOutOfRange}) {
        if (text == korvel::MessageOf(error).text) {
            return true;
        }
    }
    return false;
}

constexpr std::string_view kMissingMessage = "参数不全，请重输";

// `count` empty lines, then one text line; the text is checked by the caller.
void RequireMessageShape(const PanelOutcome& outcome, std::size_t emptyLines, int indent) {
    Require(outcome.steps.size() == emptyLines + 1, "message outcome has the wrong line count");
    for (std::size_t i = 0; i < emptyLines; ++i) {
        Require(outcome.steps[i].kind == StepKind::EmptyLine, "message outcome: line not empty");
    }
    const PrintStep& last = outcome.steps.back();
    Require(last.kind == StepKind::TextLine, "message outcome does not end with a text line");
    Require(!last.text.empty(), "message line is empty");
    Require(last.indent == indent, "message line has the wrong indent");
}

// A result line is label + number + unit, nothing more and nothing cut off. Returns the
// number's text.
std::string_view ResultNumber(const PrintStep& step, std::string_view label,
                              std::string_view unit) {
    const std::string_view text = step.text;
    Require(step.kind == StepKind::TextLine && step.indent == 0, "result line is no text line");
    Require(text.size() > label.size() + unit.size() && text.substr(0, label.size()) == label &&
                text.substr(text.size() - unit.size()) == unit,
            "result line is not label + number + unit", text);
    return text.substr(label.size(), text.size() - label.size() - unit.size());
}

void RequireResultLines(const PanelOutcome& outcome, const korvel::DriveResult& result) {
    Require(outcome.fontSize == 10 && outcome.fontFace == korvel::kFaceSongTi,
            "result outcome font");
    Require(outcome.steps.size() == 8, "result outcome has the wrong line count");
    for (const std::size_t i : {0U, 1U, 2U, 4U, 6U}) {
        Require(outcome.steps[i].kind == StepKind::EmptyLine, "result outcome: line not empty");
    }

    const std::string_view powerText =
        ResultNumber(outcome.steps[3], "电  滚  功  率 =  ", " (kw)");
    double power = 0;
    const auto [powerEnd, powerError] =
        std::from_chars(powerText.data(), powerText.data() + powerText.size(), power);
    Require(powerError == std::errc{} && powerEnd == powerText.data() + powerText.size(),
            "power is not a number", powerText);
    Require(std::isfinite(power) && std::isfinite(result.power), "power is not finite", powerText);
    // Seven significant digits: the text reads back to within half a unit of the seventh.
    const double expected = result.power;
    Require(std::fabs(power - expected) <= std::fabs(expected) * 5e-7 + 1e-45,
            "power line does not show the computed power", powerText);
    Require(powerText == korvel::SingleToText(result.power), "power text", powerText);

    const auto requireWhole = [](std::string_view text, std::int32_t value, const char* what) {
        std::int32_t parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        Require(error == std::errc{} && end == text.data() + text.size(), what, text);
        Require(parsed == value, what, text);
    };
    requireWhole(ResultNumber(outcome.steps[5], "电  滚  转  矩 =  ", " (N·m)"), result.torque,
                 "torque line does not show the computed torque");
    requireWhole(ResultNumber(outcome.steps[7], "电滚园周驱动力 =  ", " (N)"), result.force,
                 "force line does not show the computed force");
}

void RequireConsistent(const InputTexts& texts, const Calculation& calculation,
                       const PanelOutcome& outcome) {
    const bool anyEmpty = texts.length.empty() || texts.speed.empty() || texts.capacity.empty() ||
                          texts.lift.empty() || texts.width.empty() || texts.diameter.empty();
    Require(anyEmpty == (calculation.kind == OutcomeKind::Missing),
            "an empty field and the missing-parameters outcome do not go together");

    switch (calculation.kind) {
        case OutcomeKind::Missing:
            RequireMessageShape(outcome, 2, 1);
            Require(outcome.fontSize == 20 && outcome.fontFace == korvel::kFaceXingKai,
                    "missing outcome font");
            Require(outcome.steps.back().text == kMissingMessage, "missing outcome text");
            break;
        case OutcomeKind::Limit: {
            Require(calculation.rule != nullptr, "limit without a rule");
            const korvel::LimitRule& rule = *calculation.rule;
            Require(rule.number >= 1 && rule.number <= 65, "rule number out of 1..65");
            const korvel::LimitRule& listed =
                korvel::kLimitRules[static_cast<std::size_t>(rule.number - 1)];
            Require(&listed == &rule, "the matched rule is not the table's record of its number");
            const korvel::Message& message = korvel::MessageOf(rule.message);
            RequireMessageShape(outcome, 4, message.indent);
            Require(outcome.fontSize == static_cast<float>(rule.fontSize) &&
                        outcome.fontFace == message.fontFace,
                    "limit outcome font");
            Require(IsKnownLimitMessage(rule, outcome.steps.back().text), "limit outcome text",
                    outcome.steps.back().text);
            break;
        }
        case OutcomeKind::Error:
            RequireMessageShape(outcome, 4, 0);
            Require(IsKnownErrorMessage(outcome.steps.back().text), "error outcome text",
                    outcome.steps.back().text);
            break;
        case OutcomeKind::Result:
            RequireResultLines(outcome, calculation.result);
            break;
        default:
            Fail("calculation of no known kind");
    }
    // Numbers beyond single precision never reach a comparison or a computation.
    if (calculation.kind != OutcomeKind::Missing) {
        const korvel::ConveyorInputs inputs = korvel::ReadInputs(texts);
        const bool outOfRange = calculation.kind == OutcomeKind::Error &&
                                calculation.message == korvel::MessageId::InputOutOfRange;
        const bool allFinite =
            korvel::LimitInputsFinite(inputs) && korvel::DriveInputsFinite(inputs);
        if (!korvel::LimitInputsFinite(inputs)) {
            Require(outOfRange,
                    "a width, speed or capacity beyond single precision was not "
                    "reported as out of range");
        } else {
            const korvel::LimitRule* rule = korvel::CheckLimits(inputs);
            Require((rule != nullptr) == (calculation.kind == OutcomeKind::Limit),
                    "a limit rule matches but the calculation went on, or the reverse");
            // Length, lift and diameter matter only once no rule objects.
            if (rule == nullptr && !allFinite) {
                Require(outOfRange,
                        "a length, lift or diameter beyond single precision "
                        "was not reported as out of range");
            }
        }
        Require(calculation.kind != OutcomeKind::Result || allFinite,
                "a result computed from a number beyond single precision");
        Require(!outOfRange || !allFinite,
                "out of range reported for numbers that all fit single precision");
    }
    if (calculation.kind != OutcomeKind::Result) {
        Require(korvel::MessageText(calculation) == outcome.steps.back().text,
                "MessageText differs from the panel's message line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const korvel::fuzz::SixTexts parts = korvel::fuzz::SplitSixTexts(provider);

    const OwnedTexts owned = Copy(parts);
    const InputTexts texts = owned.View();
    const Calculation calculation = korvel::Calculate(texts);
    const PanelOutcome outcome = korvel::OutcomeOf(calculation);
    RequireConsistent(texts, calculation, outcome);

    // The same texts, elsewhere in memory, give the same outcome, by either entry point.
    const OwnedTexts again = Copy(parts);
    Require(korvel::CalculateOutcome(again.View()) == outcome,
            "the same texts gave a different outcome");
    const Calculation second = korvel::Calculate(again.View());
    Require(second.kind == calculation.kind && second.rule == calculation.rule &&
                second.message == calculation.message && second.result == calculation.result,
            "the same texts gave a different calculation");
    return 0;
}
