// The six input texts of one calculation, their numbers, and the check that none is empty.
// Nothing here knows about controls: the caller hands in the texts.
#pragma once

#include <optional>
#include <string_view>

#include "calc/messages.h"

namespace korvel {

// The field texts exactly as typed, UTF-8, in the window's order, row by row from the top.
// Views: the caller keeps the texts alive for the one calculation they are used in.
struct InputTexts {
    std::string_view width;     // mm
    std::string_view speed;     // m/s
    std::string_view diameter;  // mm
    std::string_view length;    // mm
    std::string_view capacity;  // t/h
    std::string_view lift;      // mm
};

// Each value is its text's number rounded once to single precision; the three typed in mm
// but carried in m are divided by 1000 in double precision first. In the order of
// InputTexts.
struct ConveyorInputs {
    float width = 0;     // belt width B, mm
    float speed = 0;     // belt speed v, m/s
    float diameter = 0;  // drum diameter D, m
    float length = 0;    // horizontal projected length L, m
    float capacity = 0;  // conveying capacity Q, t/h
    float lift = 0;      // lift height H, m
};

ConveyorInputs ReadInputs(const InputTexts& texts);

// The missing-parameters message when a field is empty, or nothing. A text of blanks or
// letters is not empty. Every empty field gives the same message, so the order in which the
// fields are tested shows in nothing.
std::optional<MessageId> CheckCompleteness(const InputTexts& texts);

// Whether the values that the limit rules look at (width, speed, capacity), and those only
// the drive computation needs (length, lift, diameter), are finite. A typed number beyond
// the single range (only possible in exponent form) is not, and must not be computed with.
bool LimitInputsFinite(const ConveyorInputs& inputs);
bool DriveInputsFinite(const ConveyorInputs& inputs);

}  // namespace korvel
