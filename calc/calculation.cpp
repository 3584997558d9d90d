/*
 * Calculate runs one press of the calculate button as a chain of checks on six input texts:
 * completeness, finite limit inputs, the limit rules, finite drive inputs and finally the drive
 * computation. The first check that objects returns at once, with a message and possibly a rule
 * but no result. MessageText and OutcomeOf then read a Calculation's kind to choose which of its
 * fields to turn into text or a panel drawing.
 */
#include "calc/calculation.h"

namespace korvel {
namespace {

// Only kind and message carry meaning here; rule stays null and result stays empty.
Calculation MessageCalculation(OutcomeKind kind, MessageId message) {
    return {.kind = kind, .message = message, .rule = nullptr, .result = {}};
}

}  // namespace

Calculation Calculate(const InputTexts& texts) {
    const ConveyorInputs inputs = ReadInputs(texts);
    // Completeness is judged on the texts, not the read numbers, so an empty field gives Missing
    // before any range or limit check.
    if (const auto missing = CheckCompleteness(texts)) {
        return MessageCalculation(OutcomeKind::Missing, *missing);
    }
    if (!LimitInputsFinite(inputs)) {
        return MessageCalculation(OutcomeKind::Error, MessageId::InputOutOfRange);
    }
    if (const LimitRule* rule = CheckLimits(inputs)) {
        return {.kind = OutcomeKind::Limit, .message = rule->message, .rule = rule, .result = {}};
    }
    // Length, lift and diameter play no part in the rules, so a limit message stands
    // whatever they hold, even a number too large to compute with.
    if (!DriveInputsFinite(inputs)) {
        return MessageCalculation(OutcomeKind::Error, MessageId::InputOutOfRange);
    }
    const DriveComputation drive = ComputeDriveResult(inputs);
    switch (drive.fault) {
        case DriveFault::None:
            break;
        case DriveFault::ZeroSpeed:
            return MessageCalculation(OutcomeKind::Error, MessageId::ZeroSpeed);
        case DriveFault::OutOfRange:
            return MessageCalculation(OutcomeKind::Error, MessageId::ResultOutOfRange);
    }
    // A Result's message is never read by MessageText or OutcomeOf; it holds the default only to
    // fill the field.
    return {.kind = OutcomeKind::Result,
            .message = MessageId::MissingParameters,
            .rule = nullptr,
            .result = drive.result};
}

std::string MessageText(const Calculation& calculation) {
    switch (calculation.kind) {
        case OutcomeKind::Result:
            return {};
        case OutcomeKind::Limit:
            // Calculate gives every Limit calculation a non-null rule, so the dereference holds
            // for its output.
            return LimitMessage(*calculation.rule);
        case OutcomeKind::Missing:
        case OutcomeKind::Error:
            return std::string(MessageOf(calculation.message).text);
    }
    return {};
}

PanelOutcome OutcomeOf(const Calculation& calculation) {
    switch (calculation.kind) {
        case OutcomeKind::Result:
            return DriveResultOutcome(calculation.result);
        case OutcomeKind::Limit:
            return LimitOutcome(*calculation.rule);
        case OutcomeKind::Missing:
        case OutcomeKind::Error:
            return MessageOutcome(calculation.message);
    }
    // Reached only with a kind outside the four enumerators.
    return MessageOutcome(MessageId::MissingParameters);
}

PanelOutcome CalculateOutcome(const InputTexts& texts) {
    return OutcomeOf(Calculate(texts));
}

}  // namespace korvel
