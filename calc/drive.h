// Drive power, drum torque and circumferential force of a motorised pulley, and the three
// result lines that show them. Runs only on inputs that passed every limit rule.
#pragma once

#include <cstdint>

#include "calc/inputs.h"
#include "calc/panel_outcome.h"

namespace korvel {

struct DriveResult {
    float power = 0;          // kW
    std::int32_t torque = 0;  // N·m
    std::int32_t force = 0;   // N

    friend bool operator==(const DriveResult&, const DriveResult&) = default;
};

// Why no DriveResult could be given for inputs that passed the limit rules.
enum class DriveFault {
    None,
    ZeroSpeed,   // torque and force divide by the speed
    OutOfRange,  // power beyond single precision, torque or force beyond 32 bits
};

struct DriveComputation {
    DriveFault fault = DriveFault::None;
    DriveResult result;  // valid only when fault is None
};

// Moving mass of belt and idlers, kg per metre, by belt width in mm.
float MovingMass(float width);

// Length coefficient by conveyor length in m; every length, negative ones too, has one.
float LengthCoefficient(float length);

DriveComputation ComputeDriveResult(const ConveyorInputs& inputs);

PanelOutcome DriveResultOutcome(const DriveResult& result);

}  // namespace korvel
