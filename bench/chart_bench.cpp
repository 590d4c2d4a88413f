// The chart road: the whole chart with its planetary hour, and its parts, so
// that the share of each can be read off. Each call runs in its own kernel
// record scope, as an engine call from Python does. The kernel is the DE405
// excerpt, or the file named by PV_BENCH_KERNEL (e.g. the full de405.bsp);
// the moments stay within 2000-2030.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/chart/chart.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

const pv::KernelSet& bench_kernels() {
  static const pv::KernelSet* set = []() -> const pv::KernelSet* {
    const char* path = std::getenv("PV_BENCH_KERNEL");
    if (path == nullptr || *path == '\0') return &pv::testing::excerpt_kernel_set();
    auto* s = new pv::KernelSet;  // kept for the run
    auto spk = pv::open_spk_path(path);
    if (!spk) {
      std::fprintf(stderr, "cannot open %s: %s\n", path, pv::spk_error_message(spk.error()).c_str());
      std::exit(1);
    }
    pv::push_kernel(*s, *pv::kernel_from_spk(path, std::move(*spk)));
    return s;
  }();
  return *set;
}

// Moments stepping through 2000-2030 so that calls read different records.
pv::ChartRequest next_request(std::int64_t& step) {
  pv::ChartRequest request;
  request.moment = 946728000000000 + (step++ % 2500) * 3'700'000'000'000 / 10;
  request.latitude = 51.5074;
  request.longitude = -0.1278;
  return request;
}

std::uint64_t reads_so_far() { return pv::kernel_reads(bench_kernels().kernels[0].spk); }

void BM_ChartWithPlanetaryHours(benchmark::State& state) {
  std::int64_t step = 0;
  const std::uint64_t before = reads_so_far();
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::chart_with_planetary_hours(bench_kernels(), next_request(step)));
  }
  state.counters["kernel_reads"] = benchmark::Counter(
      static_cast<double>(reads_so_far() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChartWithPlanetaryHours)->Repetitions(9)->ReportAggregatesOnly(true);

// Charts on 1, 2, 4 and 8 threads sharing one kernel set, each chart in its
// own record scope; items per second is charts per second over all threads.
void BM_ChartThreads(benchmark::State& state) {
  std::int64_t step = state.thread_index() * 7919;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::chart_with_planetary_hours(bench_kernels(), next_request(step)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChartThreads)
    ->Threads(1)->Threads(2)->Threads(4)->Threads(8)
    ->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same with a read for every evaluation (no record scope).
void BM_ChartWithPlanetaryHoursUnscoped(benchmark::State& state) {
  std::int64_t step = 0;
  const std::uint64_t before = reads_so_far();
  for (auto _ : state)
    benchmark::DoNotOptimize(pv::chart_with_planetary_hours(bench_kernels(), next_request(step)));
  state.counters["kernel_reads"] = benchmark::Counter(
      static_cast<double>(reads_so_far() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChartWithPlanetaryHoursUnscoped)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ComputeChart(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::compute_chart(bench_kernels(), next_request(step)));
  }
}
BENCHMARK(BM_ComputeChart)->Repetitions(9)->ReportAggregatesOnly(true);

// Positions and houses alone (the sky); compute_chart minus this is the
// techniques.
void BM_ComputeSky(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::compute_sky(bench_kernels(), next_request(step)));
  }
}
BENCHMARK(BM_ComputeSky)->Repetitions(9)->ReportAggregatesOnly(true);

// The sunrise search of the planetary hour.
void BM_ChartSunTimes(benchmark::State& state) {
  std::int64_t step = 0;
  for (auto _ : state) {
    pv::KernelRecordScope records;
    const pv::ChartRequest r = next_request(step);
    benchmark::DoNotOptimize(pv::sun_times(bench_kernels(), r.moment, r.latitude, r.longitude));
  }
}
BENCHMARK(BM_ChartSunTimes)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ChartToJson(benchmark::State& state) {
  std::int64_t step = 0;
  const auto chart = pv::chart_with_planetary_hours(bench_kernels(), next_request(step));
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
