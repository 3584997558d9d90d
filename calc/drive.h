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

// Every quantity the drive computation forms, in the order it forms them. The working that
// korvel-calc shows comes from here, so it cannot drift from the result it explains.
struct DriveWorking {
    float movingMass = 0;         // G, kg/m, by belt width
    float lengthCoefficient = 0;  // K, by length
    double load = 0;              // M = G·3.6·v + Q, t/h
    double lengthTerm = 0;        // N = K·0.03·L / 367
    double liftTerm = 0;          // Z = H·Q / 367
    float power = 0;              // P = M·N + Z, rounded to single, kW
    double torque = 0;            // D·P/v · 500 · 0.93 before rounding, N·m
    double force = 0;             // P/v · 1000 · 0.93 before rounding, N
    DriveComputation computation;
};

DriveWorking ComputeDriveWorking(const ConveyorInputs& inputs);

// The drive result alone: ComputeDriveWorking's computation.
DriveComputation ComputeDriveResult(const ConveyorInputs& inputs);

PanelOutcome DriveResultOutcome(const DriveResult& result);

}  // namespace korvel
