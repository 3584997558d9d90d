// The 65 limit rules on belt width, belt speed and capacity, tested in order before any
// power is computed. The first rule that matches gives the message; none matching lets the
// drive computation run. Holds no state and draws nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calc/inputs.h"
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

struct LimitRule {
    int number = 0;  // 1 to 65, the order of testing
    Test widthTest;
    Test speedTest;
    int capacityLimit = -1;    // t/h; the rule matches only above it. -1: no capacity test
    std::string_view message;  // empty for capacity rules, whose text names their limit
    int fontSize = 15;
    std::string_view fontFace = kFaceSongTi;
    int indent = 0;

    constexpr bool HasCapacityLimit() const { return capacityLimit >= 0; }
};

inline constexpr std::size_t kLimitRuleCount = 65;
// The rules in the order they are tested; defined, constant, in limits.cpp.
extern const std::array<LimitRule, kLimitRuleCount> kLimitRules;

// The first rule that the width, speed and capacity meet, or nullptr.
const LimitRule* MatchLimitRule(const ConveyorInputs& inputs);

// The same answer found by testing every rule in order: the plain reading of the table,
// kept to check the fast lookup against.
const LimitRule* MatchLimitRuleInOrder(const ConveyorInputs& inputs);

// "此规格输送量不大于<limit>T" for capacity rules, the rule's own text otherwise.
StepText LimitMessage(const LimitRule& rule);

PanelOutcome LimitOutcome(const LimitRule& rule);

// The outcome of the first matching rule, or nothing.
std::optional<PanelOutcome> CheckLimits(const ConveyorInputs& inputs);

}  // namespace korvel
