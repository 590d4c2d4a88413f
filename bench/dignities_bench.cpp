// Planet conditions of one chart, and its receptions and antiscia.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/chart/dignities.hpp"
#include "engine/chart/receptions.hpp"

namespace {

// A chart point as given: name, longitude in degrees and speed, which is negative for Saturn and
// the nodes and passed to the engine unchanged.
struct Point {
  const char* name;
  double longitude;
  double speed;
};

// One chart's sixteen points (bodies, nodes, Chiron, Lilith, the angles).
const Point chart[] = {
    {"Sun", 280.37, 1.019},      {"Moon", 223.32, 12.9},     {"Mercury", 271.89, 1.56},
    {"Venus", 241.57, 1.21},     {"Mars", 327.96, 0.79},     {"Jupiter", 25.25, 0.05},
    {"Saturn", 40.4, -0.01},     {"Uranus", 314.81, 0.05},   {"Neptune", 303.19, 0.04},
    {"Pluto", 251.45, 0.03},     {"North Node", 125.04, -0.05}, {"South Node", 305.04, -0.05},
    {"Chiron", 251.6, 0.1},      {"Lilith", 263.3, 0.11},    {"Ascendant", 24.01, 0.0},
    {"Midheaven", 279.6, 0.0},
};

// An aspect named by its two bodies and its type as text; the bodies are names from chart.
struct BenchAspect {
  std::string body1;
  std::string body2;
  std::string aspect_type;
};

// Conditions of the first seven entries, Sun through Saturn, under Lilly's scheme; every call gets
// the Sun's longitude and the Ascendant (entry 14) as context.
void BM_PlanetConditionSeven(benchmark::State& state) {
  const double sun = chart[0].longitude;
  const double asc = chart[14].longitude;
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) {
      auto c = pv::planet_condition(chart[i].name, chart[i].longitude, chart[i].speed, sun, asc,
                                    pv::DignityScheme::lilly);
      benchmark::DoNotOptimize(c);
    }
  }
}
BENCHMARK(BM_PlanetConditionSeven);

// Both inputs come from the same sixteen points: a PointEntry for receptions, and a ChartPlanet
// with only name, longitude and speed set, the rest value-initialised by {}. All of this is built
// before the timed loop.
void BM_ReceptionsAndAntiscia(benchmark::State& state) {
  std::vector<pv::PointEntry> entries;
  std::vector<pv::ChartPlanet> planets;
  for (const Point& p : chart) {
    entries.push_back({p.name, p.longitude, p.speed});
    pv::ChartPlanet cp{};
    cp.name = p.name;
    cp.ecliptic_longitude = p.longitude;
    cp.speed = p.speed;
    planets.push_back(std::move(cp));
  }
  // Twelve aspects listed by hand rather than found from the longitudes, so receptions are timed
  // without an aspect search.
  const std::vector<BenchAspect> aspects = {
      {"Sun", "Mercury", "Conjunction"}, {"Sun", "Jupiter", "Square"},
      {"Sun", "Saturn", "Trine"},        {"Moon", "Venus", "Semi-Sextile"},
      {"Moon", "Mars", "Square"},        {"Mercury", "Venus", "Semi-Sextile"},
      {"Venus", "Jupiter", "Quincunx"},  {"Mars", "Jupiter", "Sextile"},
      {"Mars", "Saturn", "Square"},      {"Jupiter", "Saturn", "Conjunction"},
      {"Sun", "Midheaven", "Conjunction"}, {"Saturn", "Ascendant", "Conjunction"},
  };
  // Both calls run in each iteration, so the time reported is their sum.
  for (auto _ : state) {
    auto r = pv::chart_receptions(entries, aspects, pv::DignityScheme::lilly);
    auto a = pv::antiscia_contacts(planets);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_ReceptionsAndAntiscia);

}  // namespace
