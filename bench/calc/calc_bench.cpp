// One click's calculation, from six texts to the panel's outcome. Goal: at most 1 µs a call
// on a mix of result and message rows, as a user's session or a plant list has them: far
// below anything a user could notice, with room for a slower machine.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/calculation.h"

namespace {

using korvel::InputTexts;

constexpr std::array<InputTexts, 8> kMix{{
    {.width = "800",
     .speed = "1.6",
     .diameter = "500",
     .length = "50000",
     .capacity = "200",
     .lift = "5000"},  // result
    {.width = "650",
     .speed = "1.25",
     .diameter = "400",
     .length = "3500",
     .capacity = "50",
     .lift = "0"},  // result
    {.width = "1000",
     .speed = "2.5",
     .diameter = "630",
     .length = "120000",
     .capacity = "600",
     .lift = "-3000"},  // result
    {.width = "1400",
     .speed = "3.15",
     .diameter = "1000",
     .length = "250000",
     .capacity = "1500",
     .lift = "12000"},  // result
    {.width = "800",
     .speed = "1.6",
     .diameter = "500",
     .length = "50000",
     .capacity = "398",
     .lift = "5000"},  // limit, capacity message
    {.width = "1600",
     .speed = "1.6",
     .diameter = "500",
     .length = "50000",
     .capacity = "100",
     .lift = "5000"},  // limit, width advice
    {.width = "1800",
     .speed = "6.6",
     .diameter = "500",
     .length = "50000",
     .capacity = "100",
     .lift = "5000"},  // limit, not supported
    {.width = "800",
     .speed = "1.6",
     .diameter = "500",
     .length = "",
     .capacity = "200",
     .lift = "5000"},  // missing
}};

void BM_CalculateOutcomeMix(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvel::CalculateOutcome(kMix[i]));
        i = (i + 1) % kMix.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculateOutcomeMix);

void BM_CalculateOutcomeResult(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvel::CalculateOutcome(kMix[0]));
    }
}
BENCHMARK(BM_CalculateOutcomeResult);

// The decision alone, without building the panel's texts: what the batch tool pays.
void BM_CalculateMix(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvel::Calculate(kMix[i]));
        i = (i + 1) % kMix.size();
    }
}
BENCHMARK(BM_CalculateMix);

constexpr double kGoalNanoseconds = 1000;
constexpr const char* kGoalBenchmark = "BM_CalculateOutcomeMix";

// The console's report, and the time per click of the benchmark the goal is about.
class GoalReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.benchmark_name() == kGoalBenchmark && run.iterations > 0) {
                nanoseconds_ = run.GetAdjustedRealTime();  // the benchmarks report in ns
            }
        }
    }
    double nanoseconds() const { return nanoseconds_; }

  private:
    double nanoseconds_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.nanoseconds() < 0) {
        return 0;  // the goal's benchmark was filtered out
    }
    const bool met = reporter.nanoseconds() <= kGoalNanoseconds;
    std::printf("\nOne click's calculation (%s): %.0f ns\n  %s at most %.0f ns a click\n",
                kGoalBenchmark, reporter.nanoseconds(), met ? "met   " : "MISSED",
                kGoalNanoseconds);
    return met ? 0 : 1;
}
