// Aspect search over the sixteen points of one chart, under each orb method.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/chart/aspects.hpp"
#include "engine/chart/orbs.hpp"

namespace pv {
namespace {

// Longitudes of a chart for 2024-01-01T12:00 UTC at London, to 0.1 degree.
std::vector<PointLongitude> chart_points() {
  return {
      {"Sun", 280.6},     {"Moon", 162.9},     {"Mercury", 262.9},   {"Venus", 241.2},
      {"Mars", 268.9},    {"Jupiter", 35.6},   {"Saturn", 333.5},    {"Uranus", 49.4},
      {"Neptune", 354.9}, {"Pluto", 299.6},    {"North Node", 15.5}, {"South Node", 195.5},
      {"Chiron", 15.9},   {"Lilith", 178.0},   {"Ascendant", 19.4},  {"Midheaven", 268.1},
  };
}

void BM_ChartAspects(benchmark::State& state, const char* method) {
  const std::vector<PointLongitude> points = chart_points();
  JsonObject given;
  given.members.push_back({"method", JsonValue{std::string(method)}});
  const JsonValue user{std::move(given)};
  const OrbSettings settings = *merge_orb_settings(&user);
  std::size_t found = 0;
  for (auto _ : state) {
    Result<std::vector<Aspect>> aspects = chart_aspects(points, settings);
    found = aspects->size();
    benchmark::DoNotOptimize(aspects);
  }
  state.counters["aspects"] = static_cast<double>(found);
}

BENCHMARK_CAPTURE(BM_ChartAspects, moiety_hybrid, "moiety_hybrid");
BENCHMARK_CAPTURE(BM_ChartAspects, moiety_traditional, "moiety_traditional");
BENCHMARK_CAPTURE(BM_ChartAspects, moiety_aspect_weighted, "moiety_aspect_weighted");
BENCHMARK_CAPTURE(BM_ChartAspects, plain, "plain");

// Synastry of n named points against one, with the planet orbs naming none
// of them or all n: looking the n names up should cost about as much as the
// n points themselves, not n times the table.
void BM_CrossAspectsPlanetOrbs(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const bool named = state.range(1) != 0;
  std::vector<PointLongitude> overlay;
  overlay.reserve(n);
  JsonObject planet_orbs;
  for (std::size_t i = 0; i < n; ++i) {
    std::string name = "P" + std::to_string(i);
    if (named) planet_orbs.members.push_back({name, JsonValue{6.0}});
    overlay.push_back({std::move(name), static_cast<double>(i % 360)});
  }
  const std::vector<PointLongitude> base{{"Sun", 10.0}};
  JsonObject given;
  given.members.push_back({"planet_orbs", JsonValue{std::move(planet_orbs)}});
  const JsonValue user{std::move(given)};
  std::size_t found = 0;
  for (auto _ : state) {
    Result<std::vector<CrossAspect>> aspects = find_cross_aspects(base, overlay, &user);
    found = aspects->size();
    benchmark::DoNotOptimize(aspects);
  }
  state.counters["aspects"] = static_cast<double>(found);
}

BENCHMARK(BM_CrossAspectsPlanetOrbs)
    ->ArgNames({"points", "named"})
    ->Args({30000, 0})
    ->Args({30000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pv
