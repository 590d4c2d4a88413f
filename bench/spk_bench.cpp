#include <benchmark/benchmark.h>

#include "engine/astronomy/ephemeris/spk.hpp"

namespace {

// One Moon (301 -> 3, 13 coefficients) evaluation on the DE405 excerpt,
// stepping through the excerpt so successive calls read different records.
void BM_EvaluateSegmentMoon(benchmark::State& state) {
  auto spk = pv::open_spk_path(PV_TEST_DATA_DIR "/de405_2000_2030.bsp");
  if (!spk) {
    state.SkipWithError("excerpt kernel missing");
    return;
  }
  const pv::SpkSegment* moon = nullptr;
  for (const auto& s : spk->segments)
    if (s.target == 301) moon = &s;
  double day = 0.0;
  for (auto _ : state) {
    auto st = pv::evaluate_segment(*spk, *moon, 2451545.0 + day, 0.123456);
    benchmark::DoNotOptimize(st);
    day += 3.7;
    if (day > 11000.0) day = 0.0;
  }
}
BENCHMARK(BM_EvaluateSegmentMoon)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
