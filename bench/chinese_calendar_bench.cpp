// The Chinese calendar on the DE405 excerpt: the calendar of a moment, the
// chart with and without it, and one Sun and one Moon-and-Sun evaluation of
// the solvers, so that the calendar's cost can be read in evaluations. Each
// call opens its own kernel-record scope, as the module's engine calls do.
#include <benchmark/benchmark.h>

#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/chart/chart.hpp"
#include "engine/chinese/calendar.hpp"
#include "engine/chinese/solvers.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

// Moments stepping through 2001-2029, so that calls read different records.
pv::ChartRequest next_request(std::int64_t& step) {
  pv::ChartRequest request;
  request.moment = 978307200000000 + (step++ % 2500) * 3'400'000'000'000 / 10;
  request.latitude = 39.9042;
  request.longitude = 116.4074;
  return request;
}

void BM_ChineseCalendar(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state) {
    pv::KernelRecordScope scope;
    benchmark::DoNotOptimize(
        pv::compute_chinese_calendar(pv::testing::excerpt_kernel_set(), next_request(step).moment));
  }
}
BENCHMARK(BM_ChineseCalendar)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ChartWithoutCalendar(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state) {
    pv::KernelRecordScope scope;
    benchmark::DoNotOptimize(
        pv::chart_with_planetary_hours(pv::testing::excerpt_kernel_set(), next_request(step)));
  }
}
BENCHMARK(BM_ChartWithoutCalendar)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ChartWithCalendar(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state) {
    pv::KernelRecordScope scope;
    pv::ChartRequest request = next_request(step);
    request.chinese_calendar = true;
    benchmark::DoNotOptimize(pv::chart_with_planetary_hours(pv::testing::excerpt_kernel_set(), request));
  }
}
BENCHMARK(BM_ChartWithCalendar)->Repetitions(9)->ReportAggregatesOnly(true);

// One solver evaluation inside a call: records already read, as most of a
// calendar's evaluations find them.
void BM_SunLongitude(benchmark::State& state) {
  pv::KernelRecordScope scope;
  double jd = 2460351.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pv::apparent_longitude(pv::testing::excerpt_kernel_set(), pv::kSunCode, jd));
    jd += 1e-3;
  }
}
BENCHMARK(BM_SunLongitude)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_NewMoonSolve(benchmark::State& state) {
  pv::KernelRecordScope scope;
  for (auto _ : state)
    benchmark::DoNotOptimize(pv::solve_new_moon(pv::testing::excerpt_kernel_set(), 2460355.0));
}
BENCHMARK(BM_NewMoonSolve)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SolarTermSolve(benchmark::State& state) {
  pv::KernelRecordScope scope;
  for (auto _ : state)
    benchmark::DoNotOptimize(pv::solve_solar_longitude(pv::testing::excerpt_kernel_set(), 330.0, 2460355.0));
}
BENCHMARK(BM_SolarTermSolve)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
