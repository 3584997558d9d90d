// One press of the calculate button, from six texts to the one outcome the panel draws.
// The window and the batch tool both go through Calculate, so they cannot disagree.
#pragma once

#include <string>

#include "calc/drive.h"
#include "calc/inputs.h"
#include "calc/limits.h"
#include "calc/panel_outcome.h"

namespace korvel {

enum class OutcomeKind {
    Result,   // the three result lines
    Missing,  // a field was empty
    Limit,    // a limit rule matched
    Error,    // the inputs cannot be computed (zero speed, numbers out of range)
};

enum class InputError {
    None,
    InputOutOfRange,   // a typed number beyond single precision
    ZeroSpeed,         // the torque and the force would divide by zero
    ResultOutOfRange,  // power beyond single precision, torque or force beyond 32 bits
};

// What one calculation decided, before any text is built.
struct Calculation {
    OutcomeKind kind = OutcomeKind::Missing;
    const LimitRule* rule = nullptr;      // for Limit
    InputError error = InputError::None;  // for Error
    DriveResult result;                   // for Result
};

Calculation Calculate(const InputTexts& texts);

// The panel's drawing of a calculation.
PanelOutcome OutcomeOf(const Calculation& calculation);

// The message line of a Missing, Limit or Error calculation, as the panel shows it;
// empty for a Result.
StepText MessageText(const Calculation& calculation);

// The whole click: Calculate, then OutcomeOf.
PanelOutcome CalculateOutcome(const InputTexts& texts);

}  // namespace korvel
