// Drive power, torque and force: the table values, the order of the steps, the rounding,
// and what happens where the formula itself would break.
#include "calc/drive.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/worked_example.h"

namespace korvel {
namespace {

// Widths fall into bands, and each band's lower edge is inclusive: 650 gives 28 while 649.9 gives
// 17. Every width below the first edge, negatives included, gets 17, and every width from 1800 up
// gets 120.
TEST(MovingMassTest, BandEdges) {
    const struct {
        float width;
        float mass;
    } cases[] = {{300, 17},   {649.9f, 17}, {650, 28},   {799, 28},  {800, 40},
                 {1000, 56},  {1199, 56},   {1200, 70},  {1400, 85}, {1600, 105},
                 {1799, 105}, {1800, 120},  {5000, 120}, {-1, 17}};
    for (const auto& c : cases) {
        // Streaming the width names the failing row, since all rows share one expectation.
        EXPECT_EQ(MovingMass(c.width), c.mass) << c.width;
    }
}

TEST(LengthCoefficientTest, BandEdges) {
    const struct {
        float length;
        float coefficient;
    } cases[] = {{1000, 1.08f}, {900, 1.08f}, {899.999f, 1.11f}, {800, 1.11f},   {700, 1.13f},
                 {600, 1.17f},  {500, 1.2f},  {499.9f, 1.35f},   {400, 1.35f},   {399.9f, 1.33f},
                 {300, 1.33f},  {250, 1.38f}, {200, 1.47f},      {160, 1.59f},   {125, 1.65f},
                 {100, 1.8f},   {80, 1.9f},   {63, 2.0f},        {62.99f, 2.2f}, {50, 2.2f},
                 {40, 2.4f},    {32, 2.6f},   {25, 2.9f},        {20, 3.2f},     {16, 3.6f},
                 {10, 4.1f},    {9, 4.5f},    {8, 5.1f},         {6, 5.9f},      {5, 6.6f},
                 {4, 7.6f},     {3.5f, 9.0f}, {2, 9.0f},         {0, 9.0f},      {-50, 9.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(LengthCoefficient(c.length), c.coefficient) << c.length;
    }
    // The exact double of the returned value shows the coefficient is the float nearest 1.08, not
    // the double. Later steps that work in single precision depend on that.
    EXPECT_EQ(static_cast<double>(LengthCoefficient(900)), 1.08000004291534423828125);
}

// The power is held as the exact double value of the single-precision result, so a difference in
// the last bit fails. Torque and force are rounded 32-bit integers.
struct DriveCase {
    const char* name;
    ConveyorInputs inputs;
    double power;  // the single-precision power, exactly
    std::int32_t torque;
    std::int32_t force;
};

// Inputs are in the units ReadInputs gives: metres for length, lift and diameter (0.5 m, not 500
// mm). A negative lift or a negative length passes through the formula and gives negative results,
// not a fault. A zero length with zero lift gives zeros.
TEST(ComputeDriveResultTest, KnownConveyors) {
    const DriveCase cases[] = {
        {"worked example",
         ConveyorInputs{.width = 800,
                        .speed = 1.6f,
                        .diameter = 0.5f,
                        .length = 50,
                        .capacity = 200,
                        .lift = 5},
         6.594877243041992, 958, 3833},
        {"short conveyor",
         ConveyorInputs{.width = 650,
                        .speed = 1.25f,
                        .diameter = 0.4f,
                        .length = 3.5f,
                        .capacity = 50,
                        .lift = 0},
         0.4531880021095276, 67, 337},
        {"falling conveyor",
         ConveyorInputs{.width = 1000,
                        .speed = 2.5f,
                        .diameter = 0.63f,
                        .length = 120,
                        .capacity = 600,
                        .lift = -3},
         14.588336944580078, 1709, 5427},
        {"lift outweighs length",
         ConveyorInputs{.width = 800,
                        .speed = 1,
                        .diameter = 0.5f,
                        .length = 10,
                        .capacity = 100,
                        .lift = -100},
         -26.430191040039062, -6145, -24580},
        {"negative length",
         ConveyorInputs{.width = 800,
                        .speed = 1.6f,
                        .diameter = 0.5f,
                        .length = -5,
                        .capacity = 100,
                        .lift = 0},
         -1.2153677940368652, -177, -706},
        {"longest band",
         ConveyorInputs{.width = 800,
                        .speed = 1.6f,
                        .diameter = 0.5f,
                        .length = 900,
                        .capacity = 100,
                        .lift = 0},
         26.25194549560547, 3815, 15259},
        {"just below it",
         ConveyorInputs{.width = 800,
                        .speed = 1.6f,
                        .diameter = 0.5f,
                        .length = 899.999f,
                        .capacity = 100,
                        .lift = 0},
         26.981136322021484, 3921, 15683},
        {"zero length",
         ConveyorInputs{.width = 800,
                        .speed = 1.6f,
                        .diameter = 0.5f,
                        .length = 0,
                        .capacity = 100,
                        .lift = 0},
         0.0, 0, 0},
        {"widest group",
         ConveyorInputs{
             .width = 1600, .speed = 2, .diameter = 0.5f, .length = 50, .capacity = 100, .lift = 0},
         7.69700288772583, 895, 3579},
    };
    // Each row must compute without a fault, and its three results must match exactly.
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveComputation drive = ComputeDriveResult(c.inputs);
        // ASSERT: when a fault is reported, the result fields are not meant to be read.
        ASSERT_EQ(drive.fault, DriveFault::None);
        // Widening to double compares the float against the literal with no rounding in between.
        EXPECT_EQ(static_cast<double>(drive.result.power), c.power);
        EXPECT_EQ(drive.result.torque, c.torque);
        EXPECT_EQ(drive.result.force, c.force);
    }
}

TEST(ComputeDriveResultTest, TorqueAndForceUseTheRoundedPower) {
    // Unrounded, P is 4.6874999000...; from it the torque would be 697 and the force 3487.
    // From the stored single-precision power 4.6875 they are 698 and 3488.
    const DriveComputation drive = ComputeDriveResult(ConveyorInputs{.width = 500,
                                                                     .speed = 1.25f,
                                                                     .diameter = 0.4f,
                                                                     .length = 3.5f,
                                                                     .capacity = 110,
                                                                     .lift = 14.037f});
    // 4.6875 is exact in single precision. Torque 698 and force 3488 therefore show they are
    // derived from the float already stored, not from the unrounded power.
    ASSERT_EQ(drive.fault, DriveFault::None);
    EXPECT_EQ(drive.result.power, 4.6875f);
    EXPECT_EQ(drive.result.torque, 698);
    EXPECT_EQ(drive.result.force, 3488);
}

// Inputs that would break the formula must report a fault rather than a number. Zero and negative
// zero speed give ZeroSpeed, since -0.0 compares equal to 0. A nonzero but tiny speed, or very
// large length, capacity or diameter, gives OutOfRange. That happens once power leaves single
// precision, or once torque or force leaves 32 bits.
TEST(ComputeDriveResultTest, FaultsInsteadOfBrokenNumbers) {
    // The smallest positive subnormal float is nonzero, so it passes the zero-speed test and must
    // be caught by the range check instead.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    const struct {
        const char* name;
        ConveyorInputs inputs;
        DriveFault fault;
    } cases[] = {
        {"zero speed",
         ConveyorInputs{
             .width = 800, .speed = 0, .diameter = 0.5f, .length = 50, .capacity = 200, .lift = 5},
         DriveFault::ZeroSpeed},
        {"negative zero speed",
         ConveyorInputs{.width = 800,
                        .speed = -0.0f,
                        .diameter = 0.5f,
                        .length = 50,
                        .capacity = 200,
                        .lift = 5},
         DriveFault::ZeroSpeed},
        {"tiny speed",
         ConveyorInputs{.width = 800,
                        .speed = tiny,
                        .diameter = 0.5f,
                        .length = 50,
                        .capacity = 200,
                        .lift = 5},
         DriveFault::OutOfRange},
        {"force beyond 32 bits",
         ConveyorInputs{.width = 800,
                        .speed = 1e-6f,
                        .diameter = 0.5f,
                        .length = 50,
                        .capacity = 200,
                        .lift = 5},
         DriveFault::OutOfRange},
        {"negative force beyond",
         ConveyorInputs{.width = 800,
                        .speed = -1e-6f,
                        .diameter = 0.5f,
                        .length = 50,
                        .capacity = 200,
                        .lift = 5},
         DriveFault::OutOfRange},
        {"power beyond single",
         ConveyorInputs{.width = 800,
                        .speed = 1,
                        .diameter = 0.5f,
                        .length = 1e30f,
                        .capacity = huge,
                        .lift = 0},
         DriveFault::OutOfRange},
        {"torque beyond 32 bits",
         ConveyorInputs{
             .width = 800, .speed = 1, .diameter = 1e30f, .length = 50, .capacity = 200, .lift = 5},
         DriveFault::OutOfRange},
    };
    for (const auto& c : cases) {
        // Only the fault is checked; the result's contents are not specified for a faulty input.
        EXPECT_EQ(ComputeDriveResult(c.inputs).fault, c.fault) << c.name;
    }
}

// The result panel uses a 10-point font and eight steps: three empty steps, then each of the three
// lines preceded by an empty step. Each line carries 0 as its third field.
TEST(DriveResultOutcomeTest, ThreeLinesInTenPointSongTi) {
    const PanelOutcome outcome = DriveResultOutcome({6.594877243041992f, 958, 3833});
    EXPECT_EQ(outcome.fontSize, 10.0f);
    EXPECT_EQ(outcome.fontFace, "宋体");
    // A value-initialised PrintStep is the empty step the layout uses for spacing.
    const PrintStep empty{};
    const std::vector<PrintStep> expected = {
        empty, empty,
        empty, {StepKind::TextLine, std::string(test::kWorkedExampleLines[0]), 0},
        empty, {StepKind::TextLine, std::string(test::kWorkedExampleLines[1]), 0},
        empty, {StepKind::TextLine, std::string(test::kWorkedExampleLines[2]), 0},
    };
    EXPECT_EQ(outcome.steps, expected);
}

// Negative results keep their minus sign. The power still has seven significant digits, as in
// -26.43019.
TEST(DriveResultOutcomeTest, NegativeResultsCarryTheirSign) {
    const PanelOutcome outcome = DriveResultOutcome({-26.430191040039062f, -6145, -24580});
    EXPECT_EQ(outcome.steps[3].text, "电  滚  功  率 =  -26.43019 (kw)");
    EXPECT_EQ(outcome.steps[5].text, "电  滚  转  矩 =  -6145 (N·m)");
    EXPECT_EQ(outcome.steps[7].text, "电滚园周驱动力 =  -24580 (N)");
}

}  // namespace
}  // namespace korvel
