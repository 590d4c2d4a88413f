/*
 * Times the earth-orientation pieces one at a time: IAU 2000 nutation called two ways, the equinox
 * complementary terms, the whole orientation, and the time-scale conversion it starts from. Each
 * benchmark starts at JD 2451545 (J2000) and advances 0.731 day per call through next_tt, wrapping
 * back once past JD 2462000, so successive calls see different arguments.
 */
#include <benchmark/benchmark.h>

#include "engine/astronomy/earth_orientation.hpp"
#include "engine/astronomy/timescales.hpp"

namespace {

// Instants spread over a few years so no two calls see the same arguments.
double next_tt(double& tt) {
  tt += 0.731;
  if (tt > 2462000.0) tt = 2451545.0;
  return tt;
}

void BM_NutationIau2000a(benchmark::State& state) {
  double tt = 2451545.0;
  for (auto _ : state) benchmark::DoNotOptimize(pv::nutation_iau2000(next_tt(tt), 678, true));
}
BENCHMARK(BM_NutationIau2000a)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_NutationIau2000b(benchmark::State& state) {
  double tt = 2451545.0;
  for (auto _ : state) benchmark::DoNotOptimize(pv::nutation_iau2000(next_tt(tt), 77, false));
}
BENCHMARK(BM_NutationIau2000b)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EquinoxComplementaryTerms(benchmark::State& state) {
  double tt = 2451545.0;
  for (auto _ : state) benchmark::DoNotOptimize(pv::equinox_complementary_terms(next_tt(tt)));
}
BENCHMARK(BM_EquinoxComplementaryTerms)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EarthOrientation(benchmark::State& state) {
  double jd = 2451545.0;
  for (auto _ : state) {
    // The stepped value is read here as a UT Julian day, so each iteration also pays for the
    // conversion that BM_TimeFromUt times alone.
    const pv::TimeScales ts = pv::time_from_ut(next_tt(jd));
    benchmark::DoNotOptimize(pv::earth_orientation(ts, 7e-5, -3e-5));
  }
}
BENCHMARK(BM_EarthOrientation)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_TimeFromUt(benchmark::State& state) {
  double jd = 2451545.0;
  for (auto _ : state) benchmark::DoNotOptimize(pv::time_from_ut(next_tt(jd)));
}
BENCHMARK(BM_TimeFromUt)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
