// Drive power, torque and force: the table values, the order of the steps, the rounding,
// and what happens where the formula itself would break.
#include "calc/drive.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvel {
namespace {

TEST(MovingMassTest, BandEdges) {
    const struct {
        float width;
        float mass;
    } cases[] = {{300, 17},   {649.9f, 17}, {650, 28},   {799, 28},  {800, 40},
                 {1000, 56},  {1199, 56},   {1200, 70},  {1400, 85}, {1600, 105},
                 {1799, 105}, {1800, 120},  {5000, 120}, {-1, 17}};
    for (const auto& c : cases) {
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
    EXPECT_EQ(static_cast<double>(LengthCoefficient(900)), 1.08000004291534423828125);
}

ConveyorInputs Inputs(float length, float speed, float capacity, float lift, float width,
                      float diameter) {
    return {width, speed, capacity, length, lift, diameter};
}

struct DriveCase {
    const char* name;
    ConveyorInputs inputs;
    double power;  // the single-precision power, exactly
    std::int32_t torque;
    std::int32_t force;
};

TEST(ComputeDriveResultTest, KnownConveyors) {
    const DriveCase cases[] = {
        {"worked example", Inputs(50, 1.6f, 200, 5, 800, 0.5f), 6.594877243041992, 958, 3833},
        {"short conveyor", Inputs(3.5f, 1.25f, 50, 0, 650, 0.4f), 0.4531880021095276, 67, 337},
        {"falling conveyor", Inputs(120, 2.5f, 600, -3, 1000, 0.63f), 14.588336944580078, 1709,
         5427},
        {"lift outweighs length", Inputs(10, 1, 100, -100, 800, 0.5f), -26.430191040039062, -6145,
         -24580},
        {"negative length", Inputs(-5, 1.6f, 100, 0, 800, 0.5f), -1.2153677940368652, -177, -706},
        {"longest band", Inputs(900, 1.6f, 100, 0, 800, 0.5f), 26.25194549560547, 3815, 15259},
        {"just below it", Inputs(899.999f, 1.6f, 100, 0, 800, 0.5f), 26.981136322021484, 3921,
         15683},
        {"zero length", Inputs(0, 1.6f, 100, 0, 800, 0.5f), 0.0, 0, 0},
        {"widest group", Inputs(50, 2, 100, 0, 1600, 0.5f), 7.69700288772583, 895, 3579},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveComputation drive = ComputeDriveResult(c.inputs);
        ASSERT_EQ(drive.fault, DriveFault::None);
        EXPECT_EQ(static_cast<double>(drive.result.power), c.power);
        EXPECT_EQ(drive.result.torque, c.torque);
        EXPECT_EQ(drive.result.force, c.force);
    }
}

TEST(ComputeDriveResultTest, TorqueAndForceUseTheRoundedPower) {
    // Unrounded, P is 4.6874999000...; from it the torque would be 697 and the force 3487.
    // From the stored single-precision power 4.6875 they are 698 and 3488.
    const DriveComputation drive = ComputeDriveResult(Inputs(3.5f, 1.25f, 110, 14.037f, 500, 0.4f));
    ASSERT_EQ(drive.fault, DriveFault::None);
    EXPECT_EQ(drive.result.power, 4.6875f);
    EXPECT_EQ(drive.result.torque, 698);
    EXPECT_EQ(drive.result.force, 3488);
}

TEST(ComputeDriveResultTest, FaultsInsteadOfBrokenNumbers) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    const struct {
        const char* name;
        ConveyorInputs inputs;
        DriveFault fault;
    } cases[] = {
        {"zero speed", Inputs(50, 0, 200, 5, 800, 0.5f), DriveFault::ZeroSpeed},
        {"negative zero speed", Inputs(50, -0.0f, 200, 5, 800, 0.5f), DriveFault::ZeroSpeed},
        {"tiny speed", Inputs(50, tiny, 200, 5, 800, 0.5f), DriveFault::OutOfRange},
        {"force beyond 32 bits", Inputs(50, 1e-6f, 200, 5, 800, 0.5f), DriveFault::OutOfRange},
        {"negative force beyond", Inputs(50, -1e-6f, 200, 5, 800, 0.5f), DriveFault::OutOfRange},
        {"power beyond single", Inputs(1e30f, 1, huge, 0, 800, 0.5f), DriveFault::OutOfRange},
        {"torque beyond 32 bits", Inputs(50, 1, 200, 5, 800, 1e30f), DriveFault::OutOfRange},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeDriveResult(c.inputs).fault, c.fault) << c.name;
    }
}

TEST(DriveResultOutcomeTest, ThreeLinesInTenPointSongTi) {
    const PanelOutcome outcome = DriveResultOutcome({6.594877243041992f, 958, 3833});
    EXPECT_EQ(outcome.fontSize, 10.0f);
    EXPECT_EQ(outcome.fontFace, "宋体");
    const PrintStep empty{};
    const StepList expected = {
        empty, empty,
        empty, {StepKind::TextLine, "电  滚  功  率 =  6.594877 (kw)", 0},
        empty, {StepKind::TextLine, "电  滚  转  矩 =  958 (N·m)", 0},
        empty, {StepKind::TextLine, "电滚园周驱动力 =  3833 (N)", 0},
    };
    EXPECT_EQ(outcome.steps, expected);
}

TEST(DriveResultOutcomeTest, NegativeResultsCarryTheirSign) {
    const PanelOutcome outcome = DriveResultOutcome({-26.430191040039062f, -6145, -24580});
    EXPECT_EQ(outcome.steps[3].text, "电  滚  功  率 =  -26.43019 (kw)");
    EXPECT_EQ(outcome.steps[5].text, "电  滚  转  矩 =  -6145 (N·m)");
    EXPECT_EQ(outcome.steps[7].text, "电滚园周驱动力 =  -24580 (N)");
}

}  // namespace
}  // namespace korvel
