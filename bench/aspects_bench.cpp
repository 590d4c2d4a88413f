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

}  // namespace
}  // namespace pv
