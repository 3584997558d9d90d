#include "calc/limits.h"

#include <cmath>
#include <cstdint>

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
constexpr std::string_view kCapacityText{};  // the text is built from the limit
constexpr std::string_view kSpeed25 = "此规格带速应在2.5m/s内";
constexpr std::string_view kSpeed315 = "此规格带速应在3.15m/s内";
constexpr std::string_view kSpeed40 = "此规格带速应在4.0m/s内";
constexpr std::string_view kSpeed5 = "此规格带速应在5m/s内";
constexpr std::string_view kSong = kFaceSongTi;
constexpr std::string_view kKai = kFaceXingKai;

}  // namespace

// The belt-conveyor limit table: per belt-width group (named by its widest belt) the
// capacity allowed in each speed band, then the group's top speed. Speed bounds are the
// standard band speeds 0.8, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5 and 6.5 m/s, written as
// float literals so that each is the single-precision number the typed speed becomes.
// Rules 2 (width exactly 500), 51 (widths from 1600 below 2 m/s) and 52 (speed exactly 2)
// are narrower than their neighbours on purpose; the font sizes are the table's own.
constexpr std::array<LimitRule, kLimitRuleCount> kLimitRules{{
    // No., width test, speed test, capacity limit (t/h), message, font size, face, indent
    {1, Below(300), Any, kNoLimit, "此规格输未在内", 15, kSong, 0},
    // Up to 500 mm.
    {2, Exactly(500), UpTo(0.8f), 69, kCapacityText, 15, kSong, 0},
    {3, UpTo(500), UpTo(1), 87, kCapacityText, 15, kSong, 0},
    {4, UpTo(500), UpTo(1.25f), 108, kCapacityText, 15, kSong, 0},
    {5, UpTo(500), UpTo(1.6f), 139, kCapacityText, 15, kSong, 0},
    {6, UpTo(500), UpTo(2), 174, kCapacityText, 15, kSong, 0},
    {7, UpTo(500), UpTo(2.5f), 217, kCapacityText, 15, kSong, 0},
    {8, UpTo(500), Above(2.5f), kNoLimit, kSpeed25, 13, kSong, 0},
    // Up to 650 mm.
    {9, UpTo(650), UpTo(0.8f), 127, kCapacityText, 15, kSong, 0},
    {10, UpTo(650), UpTo(1), 159, kCapacityText, 15, kSong, 0},
    {11, UpTo(650), UpTo(1.25f), 198, kCapacityText, 15, kSong, 0},
    {12, UpTo(650), UpTo(1.6f), 254, kCapacityText, 15, kSong, 0},
    {13, UpTo(650), UpTo(2), 318, kCapacityText, 15, kSong, 0},
    {14, UpTo(650), UpTo(2.5f), 397, kCapacityText, 15, kSong, 0},
    {15, UpTo(650), Above(2.5f), kNoLimit, kSpeed25, 13, kSong, 0},
    // Up to 800 mm.
    {16, UpTo(800), UpTo(0.8f), 198, kCapacityText, 15, kSong, 0},
    {17, UpTo(800), UpTo(1), 248, kCapacityText, 15, kSong, 0},
    {18, UpTo(800), UpTo(1.25f), 310, kCapacityText, 15, kSong, 0},
    {19, UpTo(800), UpTo(1.6f), 397, kCapacityText, 15, kSong, 0},
    {20, UpTo(800), UpTo(2), 496, kCapacityText, 15, kSong, 0},
    {21, UpTo(800), UpTo(2.5f), 620, kCapacityText, 15, kSong, 0},
    {22, UpTo(800), UpTo(3.15f), 781, kCapacityText, 15, kSong, 0},
    {23, UpTo(800), Above(3.15f), kNoLimit, kSpeed315, 13, kSong, 0},
    // Up to 1000 mm.
    {24, UpTo(1000), UpTo(0.8f), 324, kCapacityText, 15, kSong, 0},
    {25, UpTo(1000), UpTo(1), 405, kCapacityText, 15, kSong, 0},
    {26, UpTo(1000), UpTo(1.25f), 507, kCapacityText, 15, kSong, 0},
    {27, UpTo(1000), UpTo(1.6f), 649, kCapacityText, 15, kSong, 0},
    {28, UpTo(1000), UpTo(2), 811, kCapacityText, 15, kSong, 0},
    {29, UpTo(1000), UpTo(2.5f), 1014, kCapacityText, 15, kSong, 0},
    {30, UpTo(1000), UpTo(3.15f), 1278, kCapacityText, 15, kSong, 0},
    {31, UpTo(1000), UpTo(4), 1622, kCapacityText, 15, kSong, 0},
    {32, UpTo(1000), Above(4), kNoLimit, kSpeed40, 13, kSong, 0},
    // Up to 1200 mm: the lowest band is up to 1.
    {33, UpTo(1200), UpTo(1), 593, kCapacityText, 15, kSong, 0},
    {34, UpTo(1200), UpTo(1.25f), 742, kCapacityText, 15, kSong, 0},
    {35, UpTo(1200), UpTo(1.6f), 951, kCapacityText, 15, kSong, 0},
    {36, UpTo(1200), UpTo(2), 1188, kCapacityText, 14, kSong, 0},
    {37, UpTo(1200), UpTo(2.5f), 1486, kCapacityText, 14, kSong, 0},
    {38, UpTo(1200), UpTo(3.15f), 1872, kCapacityText, 14, kSong, 0},
    {39, UpTo(1200), UpTo(4), 2377, kCapacityText, 14, kSong, 0},
    {40, UpTo(1200), UpTo(5), 2971, kCapacityText, 14, kSong, 0},
    {41, UpTo(1200), Above(5), kNoLimit, kSpeed5, 13, kSong, 0},
    // Up to 1400 mm: the lowest band is up to 1.
    {42, UpTo(1400), UpTo(1), 825, kCapacityText, 14, kSong, 0},
    {43, UpTo(1400), UpTo(1.25f), 1032, kCapacityText, 14, kSong, 0},
    {44, UpTo(1400), UpTo(1.6f), 1321, kCapacityText, 14, kSong, 0},
    {45, UpTo(1400), UpTo(2), 1652, kCapacityText, 14, kSong, 0},
    {46, UpTo(1400), UpTo(2.5f), 2065, kCapacityText, 14, kSong, 0},
    {47, UpTo(1400), UpTo(3.15f), 2602, kCapacityText, 14, kSong, 0},
    {48, UpTo(1400), UpTo(4), 3304, kCapacityText, 14, kSong, 0},
    {49, UpTo(1400), UpTo(5), 4130, kCapacityText, 14, kSong, 0},
    {50, UpTo(1400), Above(5), kNoLimit, kSpeed5, 13, kSong, 0},
    // Up to 1600 mm, with the belt-width advice for every width from 1600 below 2 m/s.
    {51, From(1600), Below(2), kNoLimit, "你还是用带宽1400的吧", 15, kSong, 2},
    {52, UpTo(1600), Exactly(2), 2186, kCapacityText, 14, kSong, 0},
    {53, UpTo(1600), UpTo(2.5f), 2733, kCapacityText, 14, kSong, 0},
    {54, UpTo(1600), UpTo(3.15f), 3444, kCapacityText, 15, kSong, 0},
    {55, UpTo(1600), UpTo(4), 4373, kCapacityText, 14, kSong, 0},
    {56, UpTo(1600), UpTo(5), 5466, kCapacityText, 14, kSong, 0},
    {57, UpTo(1600), Above(5), kNoLimit, "此种规格，目前暂不支持了", 15, kKai, 0},
    // Up to 1800 mm.
    {58, UpTo(1800), UpTo(2), 2795, kCapacityText, 14, kSong, 0},
    {59, UpTo(1800), UpTo(2.5f), 3494, kCapacityText, 14, kSong, 0},
    {60, UpTo(1800), UpTo(3.15f), 4403, kCapacityText, 14, kSong, 0},
    {61, UpTo(1800), UpTo(4), 5591, kCapacityText, 14, kSong, 0},
    {62, UpTo(1800), UpTo(5), 6989, kCapacityText, 14, kSong, 0},
    {63, UpTo(1800), UpTo(6.5f), 9083, kCapacityText, 14, kSong, 0},
    {64, UpTo(1800), Above(6.5f), kNoLimit, "此种规格，目前暂不支持了", 15, kKai, 0},
    // Above the widest group.
    {65, Above(1800), Any, kNoLimit, "此种规格，目前暂不支持", 15, kKai, 0},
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

constexpr bool TextOnlyWithoutLimit() {
    for (const LimitRule& rule : kLimitRules) {
        if (rule.HasCapacityLimit() == !rule.message.empty()) {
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

constexpr bool FontSizesKnown() {
    for (const LimitRule& rule : kLimitRules) {
        if (rule.fontSize < 13 || rule.fontSize > 15) {
            return false;
        }
        if (rule.indent != (rule.number == 51 ? 2 : 0)) {
            return false;
        }
    }
    return true;
}

static_assert(kLimitRules.size() == 65);
static_assert(NumberedInOrder(), "rules must be listed in the order they are tested");
static_assert(CountCapacityRules() == 54);
static_assert(TextOnlyWithoutLimit(), "a rule has either a capacity limit or its own text");
static_assert(FontSizesKnown(), "sizes are 13 to 15; only the width advice is indented");

// Finding the first match by walking all 65 rules costs a few hundred nanoseconds for the
// wide belts, far too much for a plant list of a million rows. So the table is also
// compiled into an index, derived from it at build time: the width and speed bounds cut
// each axis into regions on which every width and speed test is constant. For each pair of
// regions the index keeps the rules whose width and speed tests pass there, in table order,
// dropping every rule that can never be the first to match (a capacity limit no lower than
// an earlier candidate's, or anything after a rule without one). A lookup is then two
// binary searches and a capacity test or two, with exactly the table's answer.

constexpr std::size_t kMaxBounds = 16;

struct Axis {
    std::array<float, kMaxBounds> bounds{};  // ascending, distinct
    std::size_t count = 0;

    // Regions: 2i is strictly between bounds i-1 and i, 2i+1 is bound i itself.
    constexpr std::size_t RegionCount() const { return 2 * count + 1; }

    constexpr std::size_t RegionOf(float value) const {
        std::size_t below = 0;  // bounds strictly less than value
        std::size_t high = count;
        while (below < high) {
            const std::size_t middle = (below + high) / 2;
            if (bounds[middle] < value) {
                below = middle + 1;
            } else {
                high = middle;
            }
        }
        return below < count && bounds[below] == value ? 2 * below + 1 : 2 * below;
    }

    // A value inside the region, for evaluating the tests at build time.
    constexpr float Representative(std::size_t region) const {
        if (region % 2 == 1) {
            return bounds[region / 2];
        }
        const std::size_t upper = region / 2;
        if (upper == 0) {
            return bounds[0] - 1.0f;
        }
        if (upper == count) {
            return bounds[count - 1] + 1.0f;
        }
        return (bounds[upper - 1] + bounds[upper]) / 2.0f;
    }
};

constexpr Axis AxisOf(Test LimitRule::*test) {
    Axis axis;
    for (const LimitRule& rule : kLimitRules) {
        const Test t = rule.*test;
        if (t.op == Comparison::Any) {
            continue;
        }
        std::size_t at = 0;
        while (at < axis.count && axis.bounds[at] < t.bound) {
            ++at;
        }
        if (at < axis.count && axis.bounds[at] == t.bound) {
            continue;
        }
        for (std::size_t i = axis.count; i > at; --i) {
            axis.bounds[i] = axis.bounds[i - 1];
        }
        axis.bounds[at] = t.bound;
        ++axis.count;
    }
    return axis;
}

constexpr Axis kWidthAxis = AxisOf(&LimitRule::widthTest);
constexpr Axis kSpeedAxis = AxisOf(&LimitRule::speedTest);
static_assert(kWidthAxis.count == 9, "300 to 1800 mm");
static_assert(kSpeedAxis.count == 10, "the band speeds 0.8 to 6.5 m/s");

constexpr std::size_t kMaxCandidates = 4;

struct Cell {
    std::array<std::uint8_t, kMaxCandidates> rules{};  // indices into kLimitRules
    std::uint8_t count = 0;
};

constexpr std::size_t kCellCount = kWidthAxis.RegionCount() * kSpeedAxis.RegionCount();

constexpr std::array<Cell, kCellCount> BuildCells() {
    std::array<Cell, kCellCount> cells{};
    for (std::size_t w = 0; w < kWidthAxis.RegionCount(); ++w) {
        for (std::size_t v = 0; v < kSpeedAxis.RegionCount(); ++v) {
            Cell& cell = cells[w * kSpeedAxis.RegionCount() + v];
            const float width = kWidthAxis.Representative(w);
            const float speed = kSpeedAxis.Representative(v);
            int lowestLimit = 0;
            bool anyLimit = false;
            for (std::size_t i = 0; i < kLimitRules.size(); ++i) {
                const LimitRule& rule = kLimitRules[i];
                if (!Passes(rule.widthTest, width) || !Passes(rule.speedTest, speed)) {
                    continue;
                }
                if (rule.HasCapacityLimit() && anyLimit && rule.capacityLimit >= lowestLimit) {
                    continue;  // an earlier candidate always matches first
                }
                if (cell.count == kMaxCandidates) {
                    cell.count = kMaxCandidates + 1;  // reported by the static_assert below
                    return cells;
                }
                cell.rules[cell.count++] = static_cast<std::uint8_t>(i);
                if (!rule.HasCapacityLimit()) {
                    break;  // matches whatever the capacity: nothing later is reached
                }
                lowestLimit = rule.capacityLimit;
                anyLimit = true;
            }
        }
    }
    return cells;
}

constexpr std::array<Cell, kCellCount> kCells = BuildCells();

constexpr bool CellsFit() {
    for (const Cell& cell : kCells) {
        if (cell.count > kMaxCandidates) {
            return false;
        }
    }
    return true;
}
static_assert(CellsFit(), "raise kMaxCandidates");

constexpr bool RepresentativesInside(const Axis& axis) {
    for (std::size_t region = 0; region < axis.RegionCount(); ++region) {
        if (axis.RegionOf(axis.Representative(region)) != region) {
            return false;
        }
    }
    return true;
}
static_assert(RepresentativesInside(kWidthAxis) && RepresentativesInside(kSpeedAxis));

}  // namespace

const LimitRule* MatchLimitRuleInOrder(const ConveyorInputs& inputs) {
    for (const LimitRule& rule : kLimitRules) {
        if (Passes(rule.widthTest, inputs.width) && Passes(rule.speedTest, inputs.speed) &&
            (!rule.HasCapacityLimit() ||
             inputs.capacity > static_cast<float>(rule.capacityLimit))) {
            return &rule;
        }
    }
    return nullptr;
}

const LimitRule* MatchLimitRule(const ConveyorInputs& inputs) {
    if (std::isnan(inputs.width) || std::isnan(inputs.speed)) {
        return MatchLimitRuleInOrder(inputs);  // NaN fails every test; no region holds it
    }
    const Cell& cell = kCells[kWidthAxis.RegionOf(inputs.width) * kSpeedAxis.RegionCount() +
                              kSpeedAxis.RegionOf(inputs.speed)];
    for (std::size_t i = 0; i < cell.count; ++i) {
        const LimitRule& rule = kLimitRules[cell.rules[i]];
        if (!rule.HasCapacityLimit() || inputs.capacity > static_cast<float>(rule.capacityLimit)) {
            return &rule;
        }
    }
    return nullptr;
}

namespace {

// The message of a rule, written into `text`.
void WriteLimitMessage(const LimitRule& rule, StepText& text) {
    if (rule.HasCapacityLimit()) {
        text.append("此规格输送量不大于")
            .appendWritten([&](char* out) { return WriteInt32(out, rule.capacityLimit); })
            .append("T");
    } else {
        text.append(rule.message);
    }
}

}  // namespace

StepText LimitMessage(const LimitRule& rule) {
    StepText text;
    WriteLimitMessage(rule, text);
    return text;
}

PanelOutcome LimitOutcome(const LimitRule& rule) {
    PanelOutcome outcome;
    outcome.fontSize = static_cast<float>(rule.fontSize);
    outcome.fontFace = rule.fontFace;
    outcome.steps.AddEmptyLines(4);
    WriteLimitMessage(rule, outcome.steps.AddTextLine(rule.indent));
    return outcome;
}

std::optional<PanelOutcome> CheckLimits(const ConveyorInputs& inputs) {
    if (const LimitRule* rule = MatchLimitRule(inputs)) {
        return LimitOutcome(*rule);
    }
    return std::nullopt;
}

}  // namespace korvel
