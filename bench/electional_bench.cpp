// The electional search on the DE405 excerpt: whole searches over 7, 30 and
// 92 days at the default 10-minute step and at 5 minutes, and its parts
// (the Sun-event scan of the span, the two-hour position nodes, and per
// step the interpolated sky, the planetary hour and the assessment), so that
// the share of each can be read off. Each iteration runs in its own record
// scope, as an engine call from Python does.
#include <benchmark/benchmark.h>

#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/electional/assessment.hpp"
#include "engine/electional/search.hpp"
#include "engine/electional/search_sky.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

constexpr pv::Moment kStart = 1709251200000000;  // 2024-03-01T00:00:00Z
constexpr std::int64_t kDay = 86'400'000'000;

pv::ChartRequest london() {
  pv::ChartRequest request;
  request.moment = kStart;
  request.latitude = 51.5074;
  request.longitude = -0.1278;
  return request;
}

// args: days, step minutes.
void BM_SearchElections(benchmark::State& state) {
  const pv::ChartRequest request = london();
  pv::ElectionCriteria criteria;
  criteria.step_minutes = static_cast<std::uint32_t>(state.range(1));
  const pv::Moment end = kStart + state.range(0) * kDay;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(
        pv::search_elections(pv::testing::excerpt_kernel_set(), request, criteria, end));
  }
  const double steps = static_cast<double>(state.range(0) * 24 * 60 / state.range(1) + 1);
  state.counters["steps_per_s"] =
      benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SearchElections)
    ->ArgsProduct({{7, 30, 92}, {10, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The span-wide Sun-event scan (inside prepare_search_sky).
void BM_SearchSunEventScan(benchmark::State& state) {
  const pv::ChartRequest request = london();
  const pv::Moment end = kStart + state.range(0) * kDay;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::prepare_search_sky(pv::testing::excerpt_kernel_set(), request, end));
  }
}
BENCHMARK(BM_SearchSunEventScan)->Arg(7)->Arg(30)->Arg(92)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Every position node of a span (one full body_positions call per two hours).
void BM_SearchPositionNodes(benchmark::State& state) {
  const pv::ChartRequest request = london();
  const pv::KernelSet& kernels = pv::testing::excerpt_kernel_set();
  pv::SearchSkyContext context{&kernels, &request, kStart,
                               pv::house_system_index(request.house_system), false,
                               &pv::find_ayanamsa(request.ayanamsa)};
  const std::int64_t nodes = state.range(0) * 12 + 2;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    pv::PositionNodeCache cache;
    for (std::int64_t k = 0; k < nodes; ++k)
      benchmark::DoNotOptimize(pv::election_positions_node(context, cache, k));
  }
}
BENCHMARK(BM_SearchPositionNodes)->Arg(7)->Arg(30)->Arg(92)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Per step, over the 24 five-minute steps between two position nodes (held
// in the cache throughout) with the Sun events ready: the interpolated sky,
// the planetary hour, and the assessment.
struct DayOfSteps {
  pv::ChartRequest request = london();
  pv::SearchSky sky =
      pv::prepare_search_sky(pv::testing::excerpt_kernel_set(), request, kStart + kDay).value();
  static constexpr int kSteps = 24;
  static constexpr std::int64_t kStep = 300'000'000;
};

void BM_StepSky(benchmark::State& state) {
  DayOfSteps d;
  pv::StepSky step;
  for (auto _ : state) {
    for (int i = 0; i < DayOfSteps::kSteps; ++i)
      benchmark::DoNotOptimize(pv::step_sky(d.sky.context, d.sky.nodes, kStart + i * DayOfSteps::kStep, step));
  }
  state.SetItemsProcessed(state.iterations() * DayOfSteps::kSteps);
}
BENCHMARK(BM_StepSky)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StepPlanetaryHours(benchmark::State& state) {
  DayOfSteps d;
  for (auto _ : state) {
    for (int i = 0; i < DayOfSteps::kSteps; ++i)
      benchmark::DoNotOptimize(pv::election_planetary_hours(d.sky.hours, kStart + i * DayOfSteps::kStep));
  }
  state.SetItemsProcessed(state.iterations() * DayOfSteps::kSteps);
}
BENCHMARK(BM_StepPlanetaryHours)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StepAssessment(benchmark::State& state) {
  DayOfSteps d;
  const pv::ResolvedCriteria criteria = *pv::resolve_election_criteria({});
  std::vector<pv::StepSky> skies(DayOfSteps::kSteps);
  std::vector<pv::PlanetaryHours> hours;
  for (int i = 0; i < DayOfSteps::kSteps; ++i) {
    (void)pv::step_sky(d.sky.context, d.sky.nodes, kStart + i * DayOfSteps::kStep, skies[i]);
    hours.push_back(
        pv::election_planetary_hours(d.sky.hours, kStart + i * DayOfSteps::kStep).value());
  }
  for (auto _ : state) {
    for (int i = 0; i < DayOfSteps::kSteps; ++i)
      benchmark::DoNotOptimize(pv::election_findings(
          pv::ElectionContext{skies[i].points, skies[i].cusps, hours[i],
                              kStart + i * DayOfSteps::kStep},
          criteria));
  }
  state.SetItemsProcessed(state.iterations() * DayOfSteps::kSteps);
}
BENCHMARK(BM_StepAssessment)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
