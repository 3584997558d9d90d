#include "calc/limits.h"

#include <string>

#include "calc/numbers.h"

namespace korvel {
namespace {

constexpr Test Any{};
constexpr Test Below(float bound) {
    return {Comparison::Less, bound};
}
constexpr Test UpTo(float bound) {
    return {Comparison::AtMost, bound};
}
constexpr Test Exactly(float bound) {
    return {Comparison::Equal, bound};
}
constexpr Test From(float bound) {
    return {Comparison::AtLeast, bound};
}
constexpr Test Above(float bound) {
    return {Comparison::Greater, bound};
}

constexpr int kNoLimit = -1;

}  // namespace

// The belt-conveyor limit table: per belt-width group (named by its widest belt) the
// capacity allowed in each speed band, then the group's top speed. Speed bounds are the
// standard band speeds 0.8, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5 and 6.5 m/s, written as
// float literals so that each is the single-precision number the typed speed becomes.
// Rules 2 (width exactly 500), 51 (widths from 1600 below 2 m/s) and 52 (speed exactly 2)
// are narrower than their neighbours on purpose; the font sizes are the table's own.
constexpr std::array<LimitRule, kLimitRuleCount> kLimitRules{{
    // No., width test, speed test, capacity limit (t/h), message, font size
    {1, Below(300), Any, kNoLimit, MessageId::WidthNotCovered, 15},
    // Up to 500 mm.
    {2, Exactly(500), UpTo(0.8f), 69, MessageId::CapacityLimit, 15},
    {3, UpTo(500), UpTo(1), 87, MessageId::CapacityLimit, 15},
    {4, UpTo(500), UpTo(1.25f), 108, MessageId::CapacityLimit, 15},
    {5, UpTo(500), UpTo(1.6f), 139, MessageId::CapacityLimit, 15},
    {6, UpTo(500), UpTo(2), 174, MessageId::CapacityLimit, 15},
    {7, UpTo(500), UpTo(2.5f), 217, MessageId::CapacityLimit, 15},
    {8, UpTo(500), Above(2.5f), kNoLimit, MessageId::SpeedWithin2_5, 13},
    // Up to 650 mm.
    {9, UpTo(650), UpTo(0.8f), 127, MessageId::CapacityLimit, 15},
    {10, UpTo(650), UpTo(1), 159, MessageId::CapacityLimit, 15},
    {11, UpTo(650), UpTo(1.25f), 198, MessageId::CapacityLimit, 15},
    {12, UpTo(650), UpTo(1.6f), 254, MessageId::CapacityLimit, 15},
    {13, UpTo(650), UpTo(2), 318, MessageId::CapacityLimit, 15},
    {14, UpTo(650), UpTo(2.5f), 397, MessageId::CapacityLimit, 15},
    {15, UpTo(650), Above(2.5f), kNoLimit, MessageId::SpeedWithin2_5, 13},
    // Up to 800 mm.
    {16, UpTo(800), UpTo(0.8f), 198, MessageId::CapacityLimit, 15},
    {17, UpTo(800), UpTo(1), 248, MessageId::CapacityLimit, 15},
    {18, UpTo(800), UpTo(1.25f), 310, MessageId::CapacityLimit, 15},
    {19, UpTo(800), UpTo(1.6f), 397, MessageId::CapacityLimit, 15},
    {20, UpTo(800), UpTo(2), 496, MessageId::CapacityLimit, 15},
    {21, UpTo(800), UpTo(2.5f), 620, MessageId::CapacityLimit, 15},
    {22, UpTo(800), UpTo(3.15f), 781, MessageId::CapacityLimit, 15},
    {23, UpTo(800), Above(3.15f), kNoLimit, MessageId::SpeedWithin3_15, 13},
    // Up to 1000 mm.
    {24, UpTo(1000), UpTo(0.8f), 324, MessageId::CapacityLimit, 15},
    {25, UpTo(1000), UpTo(1), 405, MessageId::CapacityLimit, 15},
    {26, UpTo(1000), UpTo(1.25f), 507, MessageId::CapacityLimit, 15},
    {27, UpTo(1000), UpTo(1.6f), 649, MessageId::CapacityLimit, 15},
    {28, UpTo(1000), UpTo(2), 811, MessageId::CapacityLimit, 15},
    {29, UpTo(1000), UpTo(2.5f), 1014, MessageId::CapacityLimit, 15},
    {30, UpTo(1000), UpTo(3.15f), 1278, MessageId::CapacityLimit, 15},
    {31, UpTo(1000), UpTo(4), 1622, MessageId::CapacityLimit, 15},
    {32, UpTo(1000), Above(4), kNoLimit, MessageId::SpeedWithin4, 13},
    // Up to 1200 mm: the lowest band is up to 1.
    {33, UpTo(1200), UpTo(1), 593, MessageId::CapacityLimit, 15},
    {34, UpTo(1200), UpTo(1.25f), 742, MessageId::CapacityLimit, 15},
    {35, UpTo(1200), UpTo(1.6f), 951, MessageId::CapacityLimit, 15},
    {36, UpTo(1200), UpTo(2), 1188, MessageId::CapacityLimit, 14},
    {37, UpTo(1200), UpTo(2.5f), 1486, MessageId::CapacityLimit, 14},
    {38, UpTo(1200), UpTo(3.15f), 1872, MessageId::CapacityLimit, 14},
    {39, UpTo(1200), UpTo(4), 2377, MessageId::CapacityLimit, 14},
    {40, UpTo(1200), UpTo(5), 2971, MessageId::CapacityLimit, 14},
    {41, UpTo(1200), Above(5), kNoLimit, MessageId::SpeedWithin5, 13},
    // Up to 1400 mm: the lowest band is up to 1.
    {42, UpTo(1400), UpTo(1), 825, MessageId::CapacityLimit, 14},
    {43, UpTo(1400), UpTo(1.25f), 1032, MessageId::CapacityLimit, 14},
    {44, UpTo(1400), UpTo(1.6f), 1321, MessageId::CapacityLimit, 14},
    {45, UpTo(1400), UpTo(2), 1652, MessageId::CapacityLimit, 14},
    {46, UpTo(1400), UpTo(2.5f), 2065, MessageId::CapacityLimit, 14},
    {47, UpTo(1400), UpTo(3.15f), 2602, MessageId::CapacityLimit, 14},
    {48, UpTo(1400), UpTo(4), 3304, MessageId::CapacityLimit, 14},
    {49, UpTo(1400), UpTo(5), 4130, MessageId::CapacityLimit, 14},
    {50, UpTo(1400), Above(5), kNoLimit, MessageId::SpeedWithin5, 13},
    // Up to 1600 mm, with the belt-width advice for every width from 1600 below 2 m/s.
    {51, From(1600), Below(2), kNoLimit, MessageId::WidthAdvice, 15},
    {52, UpTo(1600), Exactly(2), 2186, MessageId::CapacityLimit, 14},
    {53, UpTo(1600), UpTo(2.5f), 2733, MessageId::CapacityLimit, 14},
    {54, UpTo(1600), UpTo(3.15f), 3444, MessageId::CapacityLimit, 15},
    {55, UpTo(1600), UpTo(4), 4373, MessageId::CapacityLimit, 14},
    {56, UpTo(1600), UpTo(5), 5466, MessageId::CapacityLimit, 14},
    {57, UpTo(1600), Above(5), kNoLimit, MessageId::NotSupportedAtPresent, 15},
    // Up to 1800 mm.
    {58, UpTo(1800), UpTo(2), 2795, MessageId::CapacityLimit, 14},
    {59, UpTo(1800), UpTo(2.5f), 3494, MessageId::CapacityLimit, 14},
    {60, UpTo(1800), UpTo(3.15f), 4403, MessageId::CapacityLimit, 14},
    {61, UpTo(1800), UpTo(4), 5591, MessageId::CapacityLimit, 14},
    {62, UpTo(1800), UpTo(5), 6989, MessageId::CapacityLimit, 14},
    {63, UpTo(1800), UpTo(6.5f), 9083, MessageId::CapacityLimit, 14},
    {64, UpTo(1800), Above(6.5f), kNoLimit, MessageId::NotSupportedAtPresent, 15},
    // Above the widest group.
    {65, Above(1800), Any, kNoLimit, MessageId::NotSupported, 15},
}};

namespace {

constexpr bool NumberedInOrder() {
    for (std::size_t i = 0; i < kLimitRules.size(); ++i) {
        if (kLimitRules[i].number != static_cast<int>(i) + 1) {
            return false;
        }
    }
    return true;
}

constexpr bool CapacityMessageExactlyWithLimit() {
    for (const LimitRule& rule : kLimitRules) {
        if (rule.HasCapacityLimit() != (rule.message == MessageId::CapacityLimit)) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t CountCapacityRules() {
    std::size_t count = 0;
    for (const LimitRule& rule : kLimitRules) {
        count += rule.HasCapacityLimit() ? 1U : 0U;
    }
    return count;
}

// Only the capacity rules choose their size (14 or 15, to fit the limit's digits); every
// other rule draws its message in the message's own size.
constexpr bool FontSizesKnown() {
    for (const LimitRule& rule : kLimitRules) {
        const bool ownSize = rule.HasCapacityLimit() ? rule.fontSize == 14 || rule.fontSize == 15
                                                     : static_cast<float>(rule.fontSize) ==
                                                           MessageOf(rule.message).fontSize;
        if (!ownSize) {
            return false;
        }
    }
    return true;
}

static_assert(kLimitRules.size() == 65);
static_assert(NumberedInOrder(), "rules must be listed in the order they are tested");
static_assert(CountCapacityRules() == 54);
static_assert(CapacityMessageExactlyWithLimit(),
              "a rule has a capacity limit or a text of its own");
static_assert(FontSizesKnown(), "capacity rules use 14 or 15 points, the others their message's");

}  // namespace

const LimitRule* CheckLimits(const ConveyorInputs& inputs) {
    for (const LimitRule& rule : kLimitRules) {
        if (Passes(rule.widthTest, inputs.width) && Passes(rule.speedTest, inputs.speed) &&
            (!rule.HasCapacityLimit() ||
             inputs.capacity > static_cast<float>(rule.capacityLimit))) {
            return &rule;
        }
    }
    return nullptr;
}

std::string LimitMessage(const LimitRule& rule) {
    std::string text(MessageOf(rule.message).text);
    if (rule.HasCapacityLimit()) {
        text += Int32ToText(rule.capacityLimit);
        text += kCapacityUnit;
    }
    return text;
}

PanelOutcome LimitOutcome(const LimitRule& rule) {
    const Message& message = MessageOf(rule.message);
    return MessageOutcome(static_cast<float>(rule.fontSize), message.fontFace, message.emptyLines,
                          LimitMessage(rule), message.indent);
}

}  // namespace korvel
