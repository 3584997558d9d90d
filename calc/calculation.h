// One press of the calculate button, from six texts to the one outcome the panel draws.
// The window, the batch tool and the web page all go through Calculate, so they cannot
// disagree.
#pragma once

#include <string>

#include "calc/drive.h"
#include "calc/inputs.h"
#include "calc/limits.h"
#include "calc/messages.h"
#include "calc/panel_outcome.h"

namespace korvel {

enum class OutcomeKind {
    Result,   // the three result lines
    Missing,  // a field was empty
    Limit,    // a limit rule matched
    Error,    // the inputs cannot be computed (zero speed, numbers out of range)
};

// What one calculation decided, before any text is built.
struct Calculation {
    OutcomeKind kind = OutcomeKind::Missing;
    MessageId message = MessageId::MissingParameters;  // for Missing, Limit and Error
    const LimitRule* rule = nullptr;                   // for Limit: an element of kLimitRules
    DriveResult result;                                // for Result
};

// ReadInputs, CheckCompleteness, CheckLimits and ComputeDriveResult, in this order; the
// first that objects decides.
Calculation Calculate(const InputTexts& texts);

// The panel's drawing of a calculation.
PanelOutcome OutcomeOf(const Calculation& calculation);

// The message line of a Missing, Limit or Error calculation, as the panel shows it;
// empty for a Result.
std::string MessageText(const Calculation& calculation);

// The whole click: Calculate, then OutcomeOf.
PanelOutcome CalculateOutcome(const InputTexts& texts);

}  // namespace korvel
