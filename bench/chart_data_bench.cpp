// The engine side of the chart-data functions on one computed chart read
// back from its JSON text: synastry of two planet lists, chart dignities,
// a derived chart, time lords, and the JSON reading and writing around them.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/chart/chart.hpp"
#include "engine/chart/chart_dignities.hpp"
#include "engine/chart/derived_chart.hpp"
#include "engine/chart/synastry.hpp"
#include "engine/chart/time_lords.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

constexpr pv::Moment kMoment = 1278257400000000;  // 2010-07-04T15:30:00Z

// The chart as its JSON text, as a caller would pass it back.
const std::string& chart_text() {
  static const std::string text = [] {
    pv::ChartRequest request;
    request.moment = kMoment;
    request.latitude = 40.7128;
    request.longitude = -74.006;
    const auto chart = pv::compute_chart(pv::testing::excerpt_kernel_set(), request);
    std::string out;
    pv::JsonWriter w(out);
    pv::chart_to_json(w, *chart);
    return out;
  }();
  return text;
}

const pv::JsonValue& chart_value() {
  static const pv::JsonValue value = *pv::read_json(chart_text());
  return value;
}

const pv::JsonValue& planets_value() { return *chart_value().as_object()->find("planets"); }

void BM_ReadChartJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pv::read_json(chart_text()));
}
BENCHMARK(BM_ReadChartJson);

void BM_Synastry(benchmark::State& state) {
  for (auto _ : state) {
    auto result = pv::compute_synastry(planets_value(), planets_value(), std::nullopt);
    std::string out;
    pv::JsonWriter w(out);
    pv::synastry_result_to_json(w, *result);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Synastry);

void BM_ChartDignities(benchmark::State& state) {
  for (auto _ : state) {
    auto result = pv::compute_chart_dignities(chart_value(), "dorothean");
    std::string out;
    pv::JsonWriter w(out);
    pv::chart_dignities_result_to_json(w, *result);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ChartDignities);

void BM_DerivedChart(benchmark::State& state) {
  for (auto _ : state) {
    auto result = pv::compute_derived_chart(chart_value(), 7, std::nullopt);
    std::string out;
    pv::JsonWriter w(out);
    w.value(*result);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_DerivedChart);

void BM_TimeLordsEightyYears(benchmark::State& state) {
  constexpr pv::Moment kEighty = kMoment + 80 * 31'556'925'216'000;  // 80 x 365.24219 days
  for (auto _ : state) {
    const pv::TimeLords t = pv::compute_time_lords(kMoment, 102.4, 251.3, kMoment, kEighty);
    std::string out;
    pv::JsonWriter w(out);
    pv::time_lords_result_to_json(w, t);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_TimeLordsEightyYears);

}  // namespace
