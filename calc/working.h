// The working of one calculation: every quantity it used, and where each came from, for
// showing to a checker (korvel-calc --explain). Built from the very functions that give the
// result, so it cannot drift from it; it writes no text (plant/explain.cpp does).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "calc/calculation.h"
#include "calc/drive.h"
#include "calc/fields.h"
#include "calc/inputs.h"
#include "calc/limits.h"

namespace korvel {

// Standard rated outputs of three-phase motors, kW, from the series of IEC 60072-1. Held as
// single-precision numbers and compared with the power as the calculation stores it, as
// every bound of the calculation is: a power written as 1.1 takes the 1.1 kW motor.
// clang-format off
inline constexpr std::array<float, 31> kStandardMotorOutputs{{
    0.06f, 0.09f, 0.12f, 0.18f, 0.25f, 0.37f, 0.55f, 0.75f, 1.1f, 1.5f, 2.2f, 3, 4, 5.5f, 7.5f,
    11, 15, 18.5f, 22, 30, 37, 45, 55, 75, 90, 110, 132, 160, 200, 250, 315,
}};
// clang-format on

constexpr bool Ascending(const std::array<float, 31>& series) {
    for (std::size_t i = 1; i < series.size(); ++i) {
        if (!(series[i - 1] < series[i])) {
            return false;
        }
    }
    return series.front() > 0;
}
static_assert(Ascending(kStandardMotorOutputs), "the series from the smallest output up");

enum class RatingKind {
    Rated,         // output is the smallest standard output at least P
    BeyondSeries,  // P is above 315 kW
    NoPower,       // P <= 0: the load drives the belt, and no output follows from P
};

struct MotorRating {
    RatingKind kind = RatingKind::NoPower;
    float output = 0;  // kW, for Rated
};

// The smallest standard output at least `power`, with no margin added.
MotorRating StandardMotorRating(float power);

// The drum's speed n = 60·v / (π·D) in rpm, in double precision from the single-precision
// speed and diameter; none for a diameter of 0, which the result allows (its torque is 0).
std::optional<double> DrumSpeed(float speed, float diameter);

// The largest output of the series: a drive power above it is no motorised pulley's.
inline constexpr float kLargestMotorOutput = kStandardMotorOutputs.back();

// The one place where the length-coefficient table rises as the length grows (400 m to
// 500 m takes 1.35, above the 1.33 of 300 m to 400 m): there a conveyor needs more power
// than a slightly longer one. For a length in such a band: the band, the one below it and
// the one above it; none elsewhere.
struct CoefficientRise {
    TableBand band;
    TableBand below;
    TableBand above;
};
std::optional<CoefficientRise> LengthCoefficientRise(float length);

// An English rendering of a limit rule's message, for readers of the working and the rule
// table who do not read Chinese.
std::string LimitGloss(const LimitRule& rule);

// Everything one calculation used. Fields beyond `calculation` and `inputs` are filled
// where the outcome has them.
struct Working {
    Calculation calculation;  // Calculate's own answer: what the panel shows
    ConveyorInputs inputs;    // all six read, whatever the outcome
    // By Field: which texts were empty (a Missing outcome).
    std::array<bool, kFields.size()> empty{};
    // When no rule matched: the first rule whose width and speed tests pass, the capacity
    // rule of the band whose limit Q stayed within.
    const LimitRule* governingRule = nullptr;
    // For a Result, and for a zero speed or a result out of range (the drive computation's
    // own faults):
    TableBand massBand;
    TableBand lengthBand;
    DriveWorking drive;
    // For a Result:
    std::optional<double> drumSpeed;
    MotorRating rating;
};

Working WorkOut(const InputTexts& texts);

}  // namespace korvel
