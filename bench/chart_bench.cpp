// The chart road on the DE405 excerpt: the whole chart with its planetary
// hour, and its parts, so that the share of each can be read off.
#include <benchmark/benchmark.h>

#include "engine/chart/chart.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

// Moments stepping through the excerpt so that calls read different records.
pv::ChartRequest next_request(std::int64_t& step) {
  pv::ChartRequest request;
  request.moment = 946728000000000 + (step++ % 2500) * 3'700'000'000'000 / 10;
  request.latitude = 51.5074;
  request.longitude = -0.1278;
  return request;
}

void BM_ChartWithPlanetaryHours(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(pv::chart_with_planetary_hours(pv::testing::excerpt_kernel_set(), next_request(step)));
}
BENCHMARK(BM_ChartWithPlanetaryHours)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ComputeChart(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(pv::compute_chart(pv::testing::excerpt_kernel_set(), next_request(step)));
}
BENCHMARK(BM_ComputeChart)->Repetitions(9)->ReportAggregatesOnly(true);

// Positions and houses alone; compute_chart minus this is the techniques.
void BM_ComputeSky(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(pv::compute_sky(pv::testing::excerpt_kernel_set(), next_request(step)));
}
BENCHMARK(BM_ComputeSky)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SunTimes(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state) {
    const pv::ChartRequest r = next_request(step);
    benchmark::DoNotOptimize(pv::sun_times(pv::testing::excerpt_kernel_set(), r.moment, r.latitude, r.longitude));
  }
}
BENCHMARK(BM_SunTimes)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ChartToJson(benchmark::State& state) {
  std::int64_t step = 0;
  const auto chart = pv::chart_with_planetary_hours(pv::testing::excerpt_kernel_set(), next_request(step));
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    pv::JsonWriter w(buffer);
    pv::chart_to_json(w, *chart);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ChartToJson)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
