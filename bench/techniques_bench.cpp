// The chart techniques that need no ephemeris, on the points of one chart
// (1990-06-15 12:00 UTC, Placidus, London; longitudes rounded from a real
// chart of that moment).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "engine/chart/aspects.hpp"
#include "engine/chart/chart_points.hpp"
#include "engine/chart/fixed_stars.hpp"
#include "engine/chart/lots.hpp"
#include "engine/chart/lunar_status.hpp"
#include "engine/chart/orbs.hpp"
#include "engine/chart/temperament.hpp"

namespace pv {
namespace {

// Cusps from the first house on; each lies 180 degrees from the one six places later (181.52 and
// 1.52, 92.18 and 272.18), and the first and tenth equal the Ascendant and Midheaven in kPoints.
constexpr std::array<double, 12> kCusps{181.52, 207.36, 237.91, 272.18, 306.44, 334.60,
                                        1.52,   27.36,  57.91,  92.18,  126.44, 154.60};

// One point as listed below; chart_points treats a negative speed as retrograde.
struct RawPoint {
  const char* name;
  double longitude;
  double speed;
};

// Sixteen points; the nodes sit exactly 180 degrees apart (310.85 and 130.85), and the two angles
// carry zero speed.
constexpr RawPoint kPoints[] = {
    {"Sun", 84.10, 0.955},        {"Moon", 323.74, 12.41},    {"Mercury", 62.85, 0.21},
    {"Venus", 44.63, 1.17},       {"Mars", 8.12, 0.68},       {"Jupiter", 101.27, 0.23},
    {"Saturn", 293.52, -0.03},    {"Uranus", 278.11, -0.03},  {"Neptune", 283.97, -0.02},
    {"Pluto", 225.43, -0.01},     {"North Node", 310.85, -0.05}, {"South Node", 130.85, -0.05},
    {"Chiron", 107.95, 0.08},     {"Lilith", 146.60, 0.11},   {"Ascendant", 181.52, 0.0},
    {"Midheaven", 92.18, 0.0},
};

// Each point becomes a ChartPlanet placed against kCusps; Saturn through the nodes have negative
// speeds and come out retrograde, while the angles at 0.0 do not.
std::vector<ChartPlanet> chart_points() {
  std::vector<ChartPlanet> out;
  for (const RawPoint& p : kPoints) {
    out.push_back(chart_planet_of(SkyPoint{p.name, p.longitude, p.speed, p.speed < 0}, kCusps));
  }
  return out;
}

// Name and longitude only, in kPoints order, for the techniques that read no speed.
std::vector<PointLongitude> point_longitudes() {
  std::vector<PointLongitude> out;
  for (const RawPoint& p : kPoints) out.push_back({p.name, p.longitude});
  return out;
}

constexpr double kJulianDay = 2448058.0;  // 1990-06-15 12:00 UTC

// Here and in the benchmarks below, inputs are built once before the loop, so only the technique
// itself is timed.
void BM_ArabicParts(benchmark::State& state) {
  const std::vector<PointLongitude> points = point_longitudes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(compute_arabic_parts(points, kCusps));
  }
}
BENCHMARK(BM_ArabicParts)->Repetitions(9)->ReportAggregatesOnly(true);

// Star contacts at the same Julian day as the points, against the same cusps.
void BM_FixedStarContacts(benchmark::State& state) {
  const std::vector<PointLongitude> points = point_longitudes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(fixed_star_contacts(kJulianDay, kCusps, points, 1.5, false, 0.0));
  }
}
BENCHMARK(BM_FixedStarContacts)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Temperament(benchmark::State& state) {
  const std::vector<ChartPlanet> points = chart_points();
  // The chart's own aspects and star contacts, as the chart driver passes them.
  const std::vector<PointLongitude> longitudes = point_longitudes();
  // The chart aspects under the default orbs come first, then every star contact is moved onto the
  // end of the same list, all before timing starts.
  std::vector<Aspect> aspects = *chart_aspects(longitudes, default_orb_settings());
  for (Aspect& a : fixed_star_contacts(kJulianDay, kCusps, longitudes, 1.5, false, 0.0).contacts) {
    aspects.push_back(std::move(a));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(compute_temperament(points, aspects));
  }
}
BENCHMARK(BM_Temperament)->Repetitions(9)->ReportAggregatesOnly(true);

// Takes only the ChartPlanet list, built once outside the loop.
void BM_LunarStatus(benchmark::State& state) {
  const std::vector<ChartPlanet> points = chart_points();
  for (auto _ : state) {
    benchmark::DoNotOptimize(compute_lunar_status(points));
  }
}
BENCHMARK(BM_LunarStatus)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace pv
