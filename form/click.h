// The Click event of the calculate button without its toolkit: the six field texts, read as
// they stand, to the one outcome the panel draws. The windows read their fields (by the
// control table's feeds column) and draw the outcome; what lies between is here, once.
#pragma once

#include <array>
#include <string>

#include "calc/fields.h"
#include "calc/panel_outcome.h"

namespace korvel::form {

// The calculation a click runs: the six texts in, the one outcome out.
using Calculator = PanelOutcome (*)(const InputTexts&);

// The texts in the order of the field table (calc/fields.h), UTF-8.
using FieldTexts = std::array<std::string, kFields.size()>;

// The calculation reports every ordinary case as an outcome; anything it throws is a fault,
// shown in the panel as such, and the window stays open for the next try.
PanelOutcome OutcomeOfClick(const FieldTexts& texts, Calculator calculate);

// With the program's one calculation.
PanelOutcome OutcomeOfClick(const FieldTexts& texts);

}  // namespace korvel::form
