#include "calc/working.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "calc/numbers.h"

namespace korvel {
namespace {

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

std::optional<double> DrumSpeed(float speed, float diameter) {
    if (diameter == 0) {
        return std::nullopt;
    }
    return (60.0 * static_cast<double>(speed)) / (std::numbers::pi * static_cast<double>(diameter));
}

std::optional<CoefficientRise> LengthCoefficientRise(float length) {
    if (!std::isfinite(length)) {
        return std::nullopt;
    }
    const TableBand band = LengthCoefficientBand(length);
    if (!std::isfinite(band.from) || !std::isfinite(band.below)) {
        return std::nullopt;  // the open ends of the table rise nowhere
    }
    const TableBand below =
        LengthCoefficientBand(std::nextafter(band.from, -std::numeric_limits<float>::infinity()));
    if (!(band.value > below.value)) {
        return std::nullopt;
    }
    return CoefficientRise{band, below, LengthCoefficientBand(band.below)};
}

std::string LimitGloss(const LimitRule& rule) {
    if (rule.HasCapacityLimit()) {
        // The message table's gloss speaks of "the limit"; here the rule's own is known.
        return "for this width and speed the capacity is at most " +
               Int32ToText(rule.capacityLimit) + " t/h";
    }
    return std::string(MessageOf(rule.message).gloss);
}

Working WorkOut(const InputTexts& texts) {
    Working working;
    working.calculation = Calculate(texts);
    working.inputs = ReadInputs(texts);
    for (const FieldRecord& names : kFields) {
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
        kind == OutcomeKind::Result ||
        (kind == OutcomeKind::Error && working.calculation.message != MessageId::InputOutOfRange);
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
