#include "calc/calculation.h"

namespace korvel {
namespace {

// Faults the calculation itself would not survive, told like a limit message: four empty
// lines, then one line in 15-point SongTi.
std::string_view ErrorText(InputError error) {
    switch (error) {
        case InputError::None:
            return {};
        case InputError::InputOutOfRange:
            return "输入数值超出范围";
        case InputError::ZeroSpeed:
            return "带速不能为零";
        case InputError::ResultOutOfRange:
            return "计算结果超出范围";
    }
    return {};
}

Calculation ErrorCalculation(InputError error) {
    Calculation calculation;
    calculation.kind = OutcomeKind::Error;
    calculation.error = error;
    return calculation;
}

}  // namespace

Calculation Calculate(const InputTexts& texts) {
    // Each text is read only when a stage needs it: an empty field ends the click before any
    // reading, and length, lift and diameter, which no limit rule looks at, are read only
    // once no rule objects. So a limit message stands whatever those three hold, even a
    // number too large to compute with.
    Calculation calculation;
    if (!IsComplete(texts)) {
        calculation.kind = OutcomeKind::Missing;
        return calculation;
    }
    ConveyorInputs inputs;
    ReadLimitInputs(texts, inputs);
    if (!LimitInputsFinite(inputs)) {
        return ErrorCalculation(InputError::InputOutOfRange);
    }
    if (const LimitRule* rule = MatchLimitRule(inputs)) {
        calculation.kind = OutcomeKind::Limit;
        calculation.rule = rule;
        return calculation;
    }
    ReadDriveInputs(texts, inputs);
    if (!DriveInputsFinite(inputs)) {
        return ErrorCalculation(InputError::InputOutOfRange);
    }
    const DriveComputation drive = ComputeDriveResult(inputs);
    switch (drive.fault) {
        case DriveFault::None:
            break;
        case DriveFault::ZeroSpeed:
            return ErrorCalculation(InputError::ZeroSpeed);
        case DriveFault::OutOfRange:
            return ErrorCalculation(InputError::ResultOutOfRange);
    }
    calculation.kind = OutcomeKind::Result;
    calculation.result = drive.result;
    return calculation;
}

StepText MessageText(const Calculation& calculation) {
    switch (calculation.kind) {
        case OutcomeKind::Result:
            return {};
        case OutcomeKind::Missing:
            return MissingParametersOutcome().steps.back().text;
        case OutcomeKind::Limit:
            return LimitMessage(*calculation.rule);
        case OutcomeKind::Error:
            return ErrorText(calculation.error);
    }
    return {};
}

PanelOutcome OutcomeOf(const Calculation& calculation) {
    switch (calculation.kind) {
        case OutcomeKind::Result:
            return DriveResultOutcome(calculation.result);
        case OutcomeKind::Missing:
            return MissingParametersOutcome();
        case OutcomeKind::Limit:
            return LimitOutcome(*calculation.rule);
        case OutcomeKind::Error:
            return MessageOutcome(15, kFaceSongTi, 4, ErrorText(calculation.error), 0);
    }
    return MissingParametersOutcome();
}

PanelOutcome CalculateOutcome(const InputTexts& texts) {
    return OutcomeOf(Calculate(texts));
}

}  // namespace korvel
