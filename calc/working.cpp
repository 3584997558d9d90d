#include "calc/working.h"

#include <numbers>

#include "calc/numbers.h"

namespace korvel {
namespace {

struct Gloss {
    std::string_view message;
    std::string_view english;
};

// The messages of the rules without a capacity limit; a capacity rule's text is built from
// its limit.
constexpr std::array<Gloss, 8> kGlosses{{
    {"此规格输未在内", "this specification is not covered"},
    {"此规格带速应在2.5m/s内", "for this specification the belt speed must stay within 2.5 m/s"},
    {"此规格带速应在3.15m/s内", "for this specification the belt speed must stay within 3.15 m/s"},
    {"此规格带速应在4.0m/s内", "for this specification the belt speed must stay within 4.0 m/s"},
    {"此规格带速应在5m/s内", "for this specification the belt speed must stay within 5 m/s"},
    {"你还是用带宽1400的吧", "better use the belt width 1400"},
    // The two texts differ only by a closing particle.
    {"此种规格，目前暂不支持了", "this specification is not supported at present"},
    {"此种规格，目前暂不支持", "this specification is not supported at present"},
}};

// The capacity rule that governs a width and speed no rule objected to: the first whose
// width and speed tests pass. Every later one that passes has a higher limit.
const LimitRule* GoverningRule(const ConveyorInputs& inputs) {
    for (const LimitRule& rule : kLimitRules) {
        if (Passes(rule.widthTest, inputs.width) && Passes(rule.speedTest, inputs.speed)) {
            return &rule;
        }
    }
    return nullptr;
}

}  // namespace

MotorRating StandardMotorRating(float power) {
    if (!(power > 0)) {
        return {RatingKind::NoPower, 0};
    }
    for (const float output : kStandardMotorOutputs) {
        if (output >= power) {
            return {RatingKind::Rated, output};
        }
    }
    return {RatingKind::BeyondSeries, 0};
}

double DrumSpeed(float speed, float diameter) {
    return (60.0 * static_cast<double>(speed)) / (std::numbers::pi * static_cast<double>(diameter));
}

std::string LimitGloss(const LimitRule& rule) {
    if (rule.HasCapacityLimit()) {
        return "for this specification the capacity is at most " +
               std::string(Int32ToText(rule.capacityLimit).view()) + " t/h";
    }
    const std::string_view message = rule.message;
    for (const Gloss& gloss : kGlosses) {
        if (gloss.message == message) {
            return std::string(gloss.english);
        }
    }
    return {};
}

Working WorkOut(const InputTexts& texts) {
    Working working;
    working.calculation = Calculate(texts);
    working.inputs = ReadInputs(texts);
    for (const FieldNames& names : kFieldNames) {
        working.empty[static_cast<std::size_t>(names.field)] = (texts.*names.text).empty();
    }
    const OutcomeKind kind = working.calculation.kind;
    // An error with width, speed and capacity finite came after the limit rules passed.
    if (kind == OutcomeKind::Result ||
        (kind == OutcomeKind::Error && LimitInputsFinite(working.inputs))) {
        working.governingRule = GoverningRule(working.inputs);
    }
    const ConveyorInputs& in = working.inputs;
    const bool computed =
        kind == OutcomeKind::Result || (kind == OutcomeKind::Error && AllFinite(in) &&
                                        working.calculation.error != InputError::InputOutOfRange);
    if (!computed) {
        return working;
    }
    // Zero speed and results out of range are found by the drive computation: its working
    // shows how far it got.
    working.massBand = MovingMassBand(in.width);
    working.lengthBand = LengthCoefficientBand(in.length);
    working.drive = ComputeDriveWorking(in);
    if (kind != OutcomeKind::Result) {
        return working;
    }
    working.drumSpeed = DrumSpeed(in.speed, in.diameter);
    working.rating = StandardMotorRating(working.calculation.result.power);
    return working;
}

}  // namespace korvel
