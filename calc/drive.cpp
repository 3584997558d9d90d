#include "calc/drive.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "calc/numbers.h"

namespace korvel {
namespace {

// A table row: the value applies from `from` up, rows tested from the top.
struct Band {
    float from;
    float value;
};

constexpr float kBelowAll = -std::numeric_limits<float>::infinity();

// Moving mass of the belt and the turning parts of the idlers per metre of conveyor, by
// belt width (mm), from the standard belt-conveyor design tables.
constexpr std::array<Band, 8> kMovingMass{{
    {1800, 120},
    {1600, 105},
    {1400, 85},
    {1200, 70},
    {1000, 56},
    {800, 40},
    {650, 28},
    {kBelowAll, 17},
}};

// Length coefficient K of the secondary resistances, by horizontal length (m), from the
// same design tables. It falls with the length except that 400-500 m takes 1.35 against
// the 1.33 of 300-400 m, as the source table has it.
// clang-format off
constexpr std::array<Band, 27> kLengthCoefficient{{
    {900, 1.08f},
    {800, 1.11f},
    {700, 1.13f},
    {600, 1.17f},
    {500, 1.2f},
    {400, 1.35f},
    {300, 1.33f},
    {250, 1.38f},
    {200, 1.47f},
    {160, 1.59f},
    {125, 1.65f},
    {100, 1.8f},
    {80, 1.9f},
    {63, 2.0f},
    {50, 2.2f},
    {40, 2.4f},
    {32, 2.6f},
    {25, 2.9f},
    {20, 3.2f},
    {16, 3.6f},
    {10, 4.1f},
    {9, 4.5f},
    {8, 5.1f},
    {6, 5.9f},
    {5, 6.6f},
    {4, 7.6f},
    {kBelowAll, 9.0f},
}};
// clang-format on

template <std::size_t N>
constexpr bool Descending(const std::array<Band, N>& table) {
    for (std::size_t i = 1; i < N; ++i) {
        if (!(table[i].from < table[i - 1].from)) {
            return false;
        }
    }
    return table[N - 1].from == kBelowAll;
}
static_assert(Descending(kMovingMass), "rows from the widest down, ending with any width");
static_assert(Descending(kLengthCoefficient), "rows from the longest down, ending with any");

template <std::size_t N>
float Lookup(const std::array<Band, N>& table, float key) {
    for (const Band& band : table) {
        if (key >= band.from) {
            return band.value;
        }
    }
    return table[N - 1].value;  // only NaN gets here; inputs are checked to be finite
}

template <std::size_t N>
TableBand LookupBand(const std::array<Band, N>& table, float key) {
    float below = std::numeric_limits<float>::infinity();
    for (const Band& band : table) {
        if (key >= band.from) {
            return {band.from, below, band.value};
        }
        below = band.from;
    }
    return {table[N - 1].from, table[N - 2].from, table[N - 1].value};
}

// Constants as they take part: 0.03 enters as a single-precision number, the rest as
// doubles (367, 500 and 1000 are exact either way).
constexpr double kHoursFactor = 3.6;
constexpr double kFrictionFactor = static_cast<double>(0.03f);
constexpr double kPowerDivisor = 367.0;
constexpr double kTorqueFactor = 500.0;
constexpr double kForceFactor = 1000.0;
constexpr double kEfficiency = 0.93;

}  // namespace

float MovingMass(float width) {
    return Lookup(kMovingMass, width);
}

float LengthCoefficient(float length) {
    return Lookup(kLengthCoefficient, length);
}

TableBand MovingMassBand(float width) {
    return LookupBand(kMovingMass, width);
}

TableBand LengthCoefficientBand(float length) {
    return LookupBand(kLengthCoefficient, length);
}

DriveWorking ComputeDriveWorking(const ConveyorInputs& in) {
    DriveWorking w;
    w.movingMass = MovingMass(in.width);
    w.lengthCoefficient = LengthCoefficient(in.length);
    const double g = w.movingMass;
    const double k = w.lengthCoefficient;
    const double v = in.speed;
    const double q = in.capacity;

    // One double operation per step, in this order; only the power is rounded to single.
    w.load = ((g * kHoursFactor) * v) + q;
    w.lengthTerm = ((k * kFrictionFactor) * static_cast<double>(in.length)) / kPowerDivisor;
    w.liftTerm = (static_cast<double>(in.lift) * q) / kPowerDivisor;
    w.power = static_cast<float>((w.load * w.lengthTerm) + w.liftTerm);
    if (v == 0.0) {
        w.computation = {DriveFault::ZeroSpeed, {}};
        return w;
    }
    if (!std::isfinite(w.power)) {
        w.computation = {DriveFault::OutOfRange, {}};
        return w;
    }
    // Torque and force come from the rounded power.
    const double p = w.power;
    w.torque = (((static_cast<double>(in.diameter) * p) / v) * kTorqueFactor) * kEfficiency;
    w.force = ((p / v) * kForceFactor) * kEfficiency;
    if (!FitsInt32(w.torque) || !FitsInt32(w.force)) {
        w.computation = {DriveFault::OutOfRange, {}};
        return w;
    }
    w.computation = {DriveFault::None, {w.power, RoundToInt32(w.torque), RoundToInt32(w.force)}};
    return w;
}

DriveComputation ComputeDriveResult(const ConveyorInputs& inputs) {
    return ComputeDriveWorking(inputs).computation;
}

PanelOutcome DriveResultOutcome(const DriveResult& result) {
    // The labels' blanks make them equally wide in a face with half-width blanks, so the
    // three "=" stand in one column.
    auto line = [](std::string text) {
        return PrintStep{.kind = StepKind::TextLine, .text = std::move(text), .indent = 0};
    };
    return {.fontSize = 10,
            .fontFace = kFaceSongTi,
            .steps = {{},
                      {},
                      {},
                      line("电  滚  功  率 =  " + SingleToText(result.power) + " (kw)"),
                      {},
                      line("电  滚  转  矩 =  " + Int32ToText(result.torque) + " (N·m)"),
                      {},
                      line("电滚园周驱动力 =  " + Int32ToText(result.force) + " (N)")}};
}

}  // namespace korvel
