// The 65 limit rules on belt width, belt speed and capacity, tested in order before any
// power is computed. The first rule that matches gives the message; none matching lets the
// drive computation run. Holds no state and draws nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "calc/inputs.h"
#include "calc/messages.h"
#include "calc/panel_outcome.h"

namespace korvel {

enum class Comparison { Any, Less, AtMost, Equal, AtLeast, Greater };

// One comparison of an input with a bound. Both sides are single precision, so a speed
// typed as "1.6" equals the bound 1.6f exactly and falls in the band up to 1.6.
struct Test {
    Comparison op = Comparison::Any;
    float bound = 0;
};

constexpr bool Passes(Test test, float value) {
    switch (test.op) {
        case Comparison::Any:
            return true;
        case Comparison::Less:
            return value < test.bound;
        case Comparison::AtMost:
            return value <= test.bound;
        case Comparison::Equal:
            return value == test.bound;
        case Comparison::AtLeast:
            return value >= test.bound;
        case Comparison::Greater:
            return value > test.bound;
    }
    return false;
}

// One row of the limit table. Its message's face, empty lines and indent come from the
// message table; the size is the rule's own, as the capacity rules choose 14 or 15 points.
struct LimitRule {
    int number = 0;  // 1 to 65, the order of testing
    Test widthTest;
    Test speedTest;
    int capacityLimit = -1;  // t/h; the rule matches only above it. -1: no capacity test
    MessageId message = MessageId::CapacityLimit;
    int fontSize = 15;

    constexpr bool HasCapacityLimit() const { return capacityLimit >= 0; }
};

inline constexpr std::size_t kLimitRuleCount = 65;
// The rules in the order they are tested; defined, constant, in limits.cpp.
extern const std::array<LimitRule, kLimitRuleCount> kLimitRules;

// The first rule that the width, speed and capacity meet, or nullptr when none does.
// Reads nothing else of the inputs.
const LimitRule* CheckLimits(const ConveyorInputs& inputs);

// "此规格输送量不大于<limit>T" for capacity rules, the rule's own text otherwise.
std::string LimitMessage(const LimitRule& rule);

// Four empty lines, then the message in the rule's size and its message's face and indent.
PanelOutcome LimitOutcome(const LimitRule& rule);

}  // namespace korvel
