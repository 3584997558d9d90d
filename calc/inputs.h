// The six input texts of one calculation, their numbers, and the check that none is empty.
// Nothing here knows about controls: the caller hands in the texts.
#pragma once

#include <optional>
#include <string_view>

#include "calc/panel_outcome.h"

namespace korvel {

// The field texts exactly as typed, UTF-8. Views: the caller keeps the texts alive for
// the one calculation they are used in.
// In the window's order, row by row from the top.
struct InputTexts {
    std::string_view width;     // Combo2, mm
    std::string_view speed;     // Combo1, m/s
    std::string_view diameter;  // Combo3, mm
    std::string_view length;    // Text1, mm
    std::string_view capacity;  // Text2, t/h
    std::string_view lift;      // Text3, mm
};

// Each value is its text's number rounded once to single precision; the three typed in mm
// but carried in m are divided by 1000 in double precision first.
// In the window's order, as InputTexts.
struct ConveyorInputs {
    float width = 0;     // belt width B, mm
    float speed = 0;     // belt speed v, m/s
    float diameter = 0;  // drum diameter D, m
    float length = 0;    // horizontal projected length L, m
    float capacity = 0;  // conveying capacity Q, t/h
    float lift = 0;      // lift height H, m
};

ConveyorInputs ReadInputs(const InputTexts& texts);

// The two halves of ReadInputs: what the limit rules look at (width, speed, capacity), and
// what only the drive computation needs (length, lift, diameter). A click converts the
// second half only once no limit rule objects.
void ReadLimitInputs(const InputTexts& texts, ConveyorInputs& inputs);
void ReadDriveInputs(const InputTexts& texts, ConveyorInputs& inputs);

// Whether no field is empty: a text of blanks or letters is not empty.
bool IsComplete(const InputTexts& texts);

// The missing-parameters outcome at the first empty field (Text1, Text2, Text3, Combo1,
// Combo2, Combo3), or nothing. A text of blanks or letters is not empty.
std::optional<PanelOutcome> CheckCompleteness(const InputTexts& texts);

PanelOutcome MissingParametersOutcome();

// Whether every value is a finite number. A typed number beyond the single range (only
// possible in exponent form, such as 1e39) is not, and must not reach the calculation.
bool AllFinite(const ConveyorInputs& inputs);
bool LimitInputsFinite(const ConveyorInputs& inputs);  // width, speed, capacity
bool DriveInputsFinite(const ConveyorInputs& inputs);  // length, lift, diameter

}  // namespace korvel
