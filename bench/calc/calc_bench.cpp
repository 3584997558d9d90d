// One click's calculation, from six texts to the panel's outcome. Goal: at most 150 ns a
// call on a mix of result and message rows, as a user's session or a plant list has them.
#include <benchmark/benchmark.h>

#include <array>

#include "calc/calculation.h"

namespace {

using korvel::InputTexts;

// length, speed, capacity, lift, width, diameter
constexpr std::array<InputTexts, 8> kMix{{
    {"50000", "1.6", "200", "5000", "800", "500"},        // result
    {"3500", "1.25", "50", "0", "650", "400"},            // result
    {"120000", "2.5", "600", "-3000", "1000", "630"},     // result
    {"250000", "3.15", "1500", "12000", "1400", "1000"},  // result
    {"50000", "1.6", "398", "5000", "800", "500"},        // limit, capacity message
    {"50000", "1.6", "100", "5000", "1600", "500"},       // limit, width advice
    {"50000", "6.6", "100", "5000", "1800", "500"},       // limit, not supported
    {"", "1.6", "200", "5000", "800", "500"},             // missing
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

}  // namespace
