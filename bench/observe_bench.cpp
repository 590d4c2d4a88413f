#include <benchmark/benchmark.h>

#include "engine/astronomy/body_positions.hpp"
#include "engine/astronomy/ephemeris/observe.hpp"
#include "engine/astronomy/ephemeris/record_store.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

// Moments stepping through the DE405 excerpt (2000-2030), so that
// successive calls read different kernel records.
double next_jd(double& day) {
  day += 3.7;
  if (day > 10900.0) day = 0.0;
  return 2451545.0 + day + 0.123456;
}

// The Earth's barycentric state: the chain 399 -> 3 -> 0.
void BM_BarycentricStateEarth(benchmark::State& state) {
  const pv::Kernel& kernel = pv::testing::excerpt_kernel_set().kernels[0];
  double day = 0.0;
  for (auto _ : state) {
    auto s = pv::barycentric_state(kernel, 399, pv::time_from_ut(next_jd(day)));
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_BarycentricStateEarth)->Repetitions(9)->ReportAggregatesOnly(true);

// One apparent place of the Moon from the geocentre: the Earth's state, the
// light-time iteration, both evaluations of the three deflectors, aberration.
void BM_ApparentMoon(benchmark::State& state) {
  const pv::Kernel& kernel = pv::testing::excerpt_kernel_set().kernels[0];
  double day = 0.0;
  for (auto _ : state) {
    const pv::TimeScales ts = pv::time_from_ut(next_jd(day));
    auto earth = pv::geocentric_observer(kernel, ts);
    auto astrometric = pv::astrometric_position(kernel, *earth, 301, ts);
    auto apparent = pv::apparent_position(kernel, *astrometric, ts);
    benchmark::DoNotOptimize(apparent);
  }
}
BENCHMARK(BM_ApparentMoon)->Repetitions(9)->ReportAggregatesOnly(true);

// Every body of a chart at both samples, with two IAU 2000A nutations, in
// its own record scope.
void BM_BodyPositions(benchmark::State& state) {
  double day = 0.0;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    auto p = pv::body_positions(pv::testing::excerpt_kernel_set(), next_jd(day), 0.0);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_BodyPositions)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
