#include <benchmark/benchmark.h>

#include "engine/chart/houses.hpp"

namespace {

// One call per iteration, the sidereal time stepping so that every call
// meets a fresh sky; latitude 51.5 (London).
void BM_HouseCusps(benchmark::State& state) {
  const auto system = static_cast<pv::HouseSystem>(state.range(0));
  double st = 0.0;
  for (auto _ : state) {
    st += 0.0137;
    if (st >= 24.0) st -= 24.0;
    benchmark::DoNotOptimize(pv::house_cusps(2460676.5, st, 51.5, -0.1275, system, 0.0));
  }
}

BENCHMARK(BM_HouseCusps)
    ->ArgName("system")
    ->DenseRange(0, 10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
