#include <benchmark/benchmark.h>

#include "engine/astronomy/almanac.hpp"
#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/astronomy/ephemeris/spk.hpp"
#include "engine/chart/planetary_hours.hpp"
#include "engine/base/time.hpp"
#include "engine/astronomy/timescales.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

// London, a moment each call a little over a day later than the last, so no
// two searches see the same samples.
constexpr double kLatitude = 51.5074;
constexpr double kLongitude = -0.1278;

double next_day(double& jd) {
  jd += 1.0137;
  if (jd > 2462000.0) jd = 2452000.0;
  return jd;
}

void BM_SunAboveHorizon(benchmark::State& state) {
  const pv::Kernel& kernel = pv::testing::excerpt_kernel_set().kernels.at(0);
  const pv::ObserverPlace place = pv::observer_place(kLatitude, kLongitude);
  double tt = 2460000.0;
  // One record scope for the whole run: the arithmetic of a sample, its
  // records kept as within one search.
  pv::KernelRecordScope records;
  for (auto _ : state) {
    tt += 0.0137;
    benchmark::DoNotOptimize(pv::sun_above_horizon(kernel, place, tt));
  }
}
BENCHMARK(BM_SunAboveHorizon)->Repetitions(9)->ReportAggregatesOnly(true);

// The searches run through a counting wrapper to report the number of Sun
// positions each needs: the whole search of the x +- 1.5 day window
// (find_discrete), and the frame search of sun_day_frame, which narrows only
// the brackets the frame needs; each evaluating every sample, or settling
// samples from their neighbours' altitudes as the engine does.
template <bool kWhole, bool kSettle>
void BM_SunSearchPositions(benchmark::State& state) {
  const pv::Kernel& kernel = pv::testing::excerpt_kernel_set().kernels.at(0);
  const pv::ObserverPlace place = pv::observer_place(kLatitude, kLongitude);
  double jd = 2460000.0;
  std::int64_t calls = 0;
  std::int64_t searches = 0;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    const double x = next_day(jd);
    const pv::TimeScales lo = pv::time_from_ut(x - 1.5);
    const pv::TimeScales hi = pv::time_from_ut(x + 1.5);
    const auto up = [&](double t) {
      ++calls;
      return pv::sun_above_horizon(kernel, place, t);
    };
    const auto margin = [&](double t) {
      ++calls;
      return pv::sun_altitude_margin(kernel, place, t);
    };
    const double t0 = lo.jd_whole + lo.tt_fraction;
    const double t1 = hi.jd_whole + hi.tt_fraction;
    if constexpr (kWhole && kSettle) {
      benchmark::DoNotOptimize(pv::find_state_changes(t0, t1, margin, pv::kSunAltitudeSmoothness));
    } else if constexpr (kWhole) {
      benchmark::DoNotOptimize(pv::find_state_changes(t0, t1, up));
    } else if constexpr (kSettle) {
      benchmark::DoNotOptimize(
          pv::day_frame_search(x, t0, t1, margin, pv::kSunAltitudeSmoothness));
    } else {
      benchmark::DoNotOptimize(pv::day_frame_search(x, t0, t1, up));
    }
    ++searches;
  }
  state.counters["sun_positions"] =
      benchmark::Counter(static_cast<double>(calls) / static_cast<double>(searches));
}
BENCHMARK(BM_SunSearchPositions<true, false>)
    ->Name("BM_SunSearchWholeWindowEverySample")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SunSearchPositions<true, true>)
    ->Name("BM_SunSearchWholeWindow")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SunSearchPositions<false, false>)
    ->Name("BM_SunSearchDayFrameEverySample")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SunSearchPositions<false, true>)
    ->Name("BM_SunSearchDayFrame")
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SunDayFrame(benchmark::State& state) {
  double jd = 2460000.0;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::sun_day_frame(pv::testing::excerpt_kernel_set(), next_day(jd), kLatitude, kLongitude));
  }
}
BENCHMARK(BM_SunDayFrame)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SunTimes(benchmark::State& state) {
  pv::Moment m = *pv::parse_iso8601("2023-02-25T12:00:00Z");
  for (auto _ : state) {
    pv::KernelRecordScope records;
    m += 87'591'000'000;  // a day and 191 s
    if (m > 1'900'000'000'000'000) m = 1'000'000'000'000'000;
    benchmark::DoNotOptimize(pv::sun_times(pv::testing::excerpt_kernel_set(), m, kLatitude, kLongitude));
  }
}
BENCHMARK(BM_SunTimes)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The electional path: events of a 30-day span found once, then one day
// frame per moment from them.
void BM_SunEvents30Days(benchmark::State& state) {
  double jd = 2460000.0;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    const double x = next_day(jd);
    benchmark::DoNotOptimize(pv::sun_events(pv::testing::excerpt_kernel_set(), x, x + 30.0, kLatitude, kLongitude));
  }
}
BENCHMARK(BM_SunEvents30Days)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_DayFrameFromEvents(benchmark::State& state) {
  auto events = pv::sun_events(pv::testing::excerpt_kernel_set(), 2460000.0, 2460030.0, kLatitude, kLongitude);
  if (!events || !*events) {
    state.SkipWithError("no events");
    return;
  }
  double x = 2460002.0;
  for (auto _ : state) {
    x += 0.0137;
    if (x > 2460028.0) x = 2460002.0;
    benchmark::DoNotOptimize(pv::day_frame_from_events(**events, x));
  }
}
BENCHMARK(BM_DayFrameFromEvents)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlanetaryHour(benchmark::State& state) {
  const pv::SunTimes times = pv::julian_days_to_sun_times(2460482.655, 2460483.348, 2460483.655);
  pv::Moment m = times.sunrise;
  for (auto _ : state) {
    m += 1'000'000'007;
    if (m > times.next_sunrise) m = times.sunrise;
    benchmark::DoNotOptimize(pv::planetary_hour(times, m));
  }
}
BENCHMARK(BM_PlanetaryHour)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
