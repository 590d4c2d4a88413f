#include "engine/electional/search_sky.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angles.hpp"
#include "engine/chart/chart.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace pv {
namespace {

constexpr Moment kStart = 1709251200000000;  // 2024-03-01T00:00:00Z
constexpr std::int64_t kHour = 3'600'000'000;

ChartRequest london(Moment moment = kStart, std::string zodiac = "tropical") {
  ChartRequest r;
  r.moment = moment;
  r.latitude = 51.5074;
  r.longitude = -0.1278;
  r.zodiac_type = std::move(zodiac);
  return r;
}

const ChartPlanet* point(const std::vector<ChartPlanet>& points, std::string_view name) {
  for (const ChartPlanet& p : points)
    if (p.name == name) return &p;
  return nullptr;
}

TEST(StepSky, StepOnANodeTakesTheNodeUnchanged) {
  const ChartRequest request = london();
  SearchSky sky =
      prepare_search_sky(testing::excerpt_kernel_set(), request, kStart + 86400000000).value();
  StepSky step;
  ASSERT_TRUE(step_sky(sky.context, sky.nodes, kStart + 4 * kHour, step));
  // The node of 04:00 is body_positions of that moment; the houses are those
  // of the node's own sidereal time.
  const double jd = moment_to_julian_day(kStart + 4 * kHour);
  const auto node = body_positions(testing::excerpt_kernel_set(), jd, 0.0);
  ASSERT_TRUE(node);
  ASSERT_EQ(step.points.size(), node->bodies.size() + 2);
  for (std::size_t i = 0; i < node->bodies.size(); ++i) {
    EXPECT_EQ(step.points[i].name, node->bodies[i].name);
    EXPECT_EQ(step.points[i].ecliptic_longitude, node->bodies[i].longitude);
    EXPECT_EQ(step.points[i].speed, node->bodies[i].speed);
    EXPECT_EQ(step.points[i].is_retrograde, node->bodies[i].retrograde);
  }
  const HouseCusps cusps = house_cusps(jd, node->gast_hours, request.latitude,
                                       request.longitude, HouseSystem::Placidus, 0.0);
  EXPECT_EQ(step.cusps, cusps.cusp);
  EXPECT_EQ(point(step.points, "Ascendant")->ecliptic_longitude, cusps.ascendant);
  // Nodes 1 and 2 were fetched for the steps of hours 2 to 4 (node 2 and 3
  // for this one); the cache keeps three at most.
  EXPECT_LE(sky.nodes.nodes.size(), 3u);
}

// Interpolated steps stay close to the exact positions of compute_sky over a
// month of 35-minute steps, which brings every case of the interpolation:
// the Moon crossing 0 Aries between two nodes, the sidereal time wrapping
// from 24 to 0 hours, and the retrograde lunar nodes.
void check_month(const std::string& zodiac) {
  const ChartRequest request = london(kStart, zodiac);
  const Moment end = kStart + 30 * 86400000000;
  SearchSky sky = prepare_search_sky(testing::excerpt_kernel_set(), request, end).value();
  StepSky step;
  bool moon_crossed_aries = false, sidereal_time_wrapped = false;
  double previous_moon = -1.0;
  for (Moment h = kStart + 35 * 60000000; h <= end; h += 35 * 60000000) {
    ASSERT_TRUE(step_sky(sky.context, sky.nodes, h, step));
    auto exact = compute_sky(testing::excerpt_kernel_set(), london(h, zodiac));
    ASSERT_TRUE(exact);
    ASSERT_EQ(step.points.size(), exact->planets.size());
    for (std::size_t i = 0; i < step.points.size(); ++i) {
      const ChartPlanet& a = step.points[i];
      const ChartPlanet& b = exact->planets[i];
      ASSERT_EQ(a.name, b.name);
      EXPECT_GE(a.ecliptic_longitude, 0.0);
      EXPECT_LT(a.ecliptic_longitude, 360.0);
      // The Moon's hourly samples come from its speeds; a few thousandths of
      // a degree at most, the angles following the sidereal time.
      EXPECT_LT(separation_degrees(a.ecliptic_longitude, b.ecliptic_longitude), 0.005)
          << a.name << " at " << format_iso8601(h);
      EXPECT_NEAR(a.speed, b.speed, a.name == std::string("Moon") ? 0.05 : 0.01) << a.name;
    }
    for (std::size_t k = 0; k < 12; ++k)
      EXPECT_LT(separation_degrees(step.cusps[k], exact->cusps.cusp[k]), 0.005);
    for (const char* never : {"Sun", "Moon", "Lilith"})
      EXPECT_FALSE(point(step.points, never)->is_retrograde) << never;
    EXPECT_TRUE(point(step.points, "North Node")->is_retrograde);
    EXPECT_TRUE(point(step.points, "South Node")->is_retrograde);

    const double moon = point(step.points, "Moon")->ecliptic_longitude;
    if (previous_moon > 350.0 && moon < 10.0) moon_crossed_aries = true;
    previous_moon = moon;
    const std::int64_t k = (h - kStart) / (2 * kHour);
    const BodyPositions* n0 = nullptr;
    const BodyPositions* n1 = nullptr;
    for (const PositionNode& n : sky.nodes.nodes) {
      if (n.k == k) n0 = &n.positions;
      if (n.k == k + 1) n1 = &n.positions;
    }
    ASSERT_TRUE(n0 && n1);
    if (n1->gast_hours < n0->gast_hours) sidereal_time_wrapped = true;
  }
  EXPECT_TRUE(moon_crossed_aries);
  EXPECT_TRUE(sidereal_time_wrapped);
}

TEST(StepSky, InterpolatedStepsFollowTheExactSky) { check_month("tropical"); }
TEST(StepSky, InterpolatedStepsFollowTheExactSiderealSky) { check_month("sidereal"); }

TEST(JulianDayOf, ExactAtTheEndsOfTheRange) {
  // (m - 946728000000000) / 1e6 / 86400 + 2451545 with the difference taken
  // in exact integers and rounded once to a double (Python's int and float).
  EXPECT_EQ(julian_day_of(kStart), 2460370.5);
  EXPECT_EQ(julian_day_of(INT64_MAX), 109192578.66730064);
  EXPECT_EQ(julian_day_of(INT64_MIN), -104311403.66730064);
}

TEST(PositionNodes, ComputedOnceAndOldestDropped) {
  const ChartRequest request = london();
  SearchSky sky =
      prepare_search_sky(testing::excerpt_kernel_set(), request, kStart + kHour).value();
  for (std::int64_t k : {0, 1, 1, 2, 3}) {
    ASSERT_TRUE(election_positions_node(sky.context, sky.nodes, k));
  }
  ASSERT_EQ(sky.nodes.nodes.size(), 3u);
  EXPECT_EQ(sky.nodes.nodes[0].k, 1);
  EXPECT_EQ(sky.nodes.nodes[2].k, 3);
  // A node outside the kernels is an error and is not cached.
  EXPECT_FALSE(election_positions_node(sky.context, sky.nodes, 200000));
  EXPECT_EQ(sky.nodes.nodes.size(), 3u);
}

// The planetary hours of the prepared events, and of the per-step fallback,
// agree with sun_times of each moment (the two sunrise scans may differ by
// a millisecond).
void check_hours(double latitude, bool with_events) {
  ChartRequest request = london();
  request.latitude = latitude;
  SearchSky sky =
      prepare_search_sky(testing::excerpt_kernel_set(), request, kStart + 3 * 86400000000).value();
  ASSERT_EQ(sky.hours.events.has_value(), true);
  if (!with_events) sky.hours.events.reset();
  for (Moment m = kStart; m <= kStart + 3 * 86400000000; m += 20 * 60000000) {
    const PlanetaryHours got = election_planetary_hours(sky.hours, m).value();
    const SunTimes times =
        sun_times(testing::excerpt_kernel_set(), m, latitude, request.longitude).value();
    const PlanetaryHours want = planetary_hour(times, m);
    const auto near = [](const std::string& a, const std::string& b) {
      return std::llabs(*parse_iso8601(a) - *parse_iso8601(b)) <= 2000;
    };
    EXPECT_TRUE(near(got.sunrise, want.sunrise)) << got.sunrise << " " << want.sunrise;
    EXPECT_TRUE(near(got.sunset, want.sunset)) << got.sunset << " " << want.sunset;
    EXPECT_EQ(got.is_day, want.is_day) << format_iso8601(m);
    EXPECT_EQ(got.hour_number, want.hour_number) << format_iso8601(m);
    EXPECT_EQ(got.hour_ruler, want.hour_ruler) << format_iso8601(m);
  }
}

TEST(ElectionPlanetaryHours, FromPreparedEvents) { check_hours(51.5074, true); }
TEST(ElectionPlanetaryHours, ReusedBelowSixtyDegrees) { check_hours(51.5074, false); }
TEST(ElectionPlanetaryHours, SoughtEveryStepAboveSixtyDegrees) { check_hours(-65.0, false); }

TEST(ElectionPlanetaryHours, NoEventsWhenTheKernelDoesNotReach) {
  // The scan's end lies beyond the excerpt: no events, the search goes on.
  const Moment late = 22308 * 86400000000;  // a day before the excerpt ends
  SearchSky sky =
      prepare_search_sky(testing::excerpt_kernel_set(), london(late), late + kHour).value();
  EXPECT_FALSE(sky.hours.events);
}

// Between nodes the step follows the four-sample rule: the two nodes and an
// hour after each by its own speed, the shorter arc between samples, the
// speed from the point an hour on, the sidereal time carried through 24
// hours; the houses take the step's own ayanamsa. Written out here from the
// rule and checked at offsets into both halves of the two hours.
TEST(StepSky, InterpolationFollowsTheFourSampleRule) {
  const ChartRequest request = london(kStart, " Sidereal ");
  SearchSky sky =
      prepare_search_sky(testing::excerpt_kernel_set(), request, kStart + 86400000000).value();
  const auto norm = [](double x) {
    double r = std::fmod(x, 360.0);
    return r < 0.0 ? r + 360.0 : r;
  };
  const auto arc = [&](double x, double y) { return norm(y - x + 180.0) - 180.0; };
  const auto node = [&](std::int64_t k) {
    const double jd = moment_to_julian_day(kStart + k * 2 * kHour);
    return *body_positions(testing::excerpt_kernel_set(), jd,
                           ayanamsa_at(jd, "galcent_0sag").value);
  };
  for (const std::int64_t minutes : {10, 59, 60, 61, 95, 119}) {
    for (const std::int64_t k : {0, 5}) {
      const Moment h = kStart + k * 2 * kHour + minutes * 60'000'000;
      StepSky step;
      ASSERT_TRUE(step_sky(sky.context, sky.nodes, h, step));
      const BodyPositions n0 = node(k), n1 = node(k + 1);
      const double s = static_cast<double>(minutes) / 60.0;
      ASSERT_EQ(step.points.size(), n0.bodies.size() + 2);
      for (std::size_t i = 0; i < n0.bodies.size(); ++i) {
        const BodyPosition& b0 = n0.bodies[i];
        const BodyPosition& b1 = n1.bodies[i];
        const double a[4] = {b0.longitude, norm(b0.longitude + b0.speed / 24.0), b1.longitude,
                             norm(b1.longitude + b1.speed / 24.0)};
        const int i0 = s < 1.0 ? 0 : 1;
        const int i1 = s + 1.0 < 2.0 ? 1 : 2;
        const double A = norm(a[i0] + arc(a[i0], a[i0 + 1]) * (s - i0));
        const double B = norm(a[i1] + arc(a[i1], a[i1 + 1]) * (s + 1.0 - i1));
        const ChartPlanet& p = step.points[i];
        EXPECT_EQ(p.name, b0.name);
        EXPECT_NEAR(p.ecliptic_longitude, A, 1e-9) << p.name << " " << minutes;
        EXPECT_NEAR(p.speed, arc(A, B) * 24.0, 1e-7) << p.name << " " << minutes;
        const bool never = p.name == "Sun" || p.name == "Moon" || p.name == "Lilith";
        EXPECT_EQ(p.is_retrograde, !never && arc(A, B) < 0.0) << p.name;
      }
      const double g1 = n1.gast_hours < n0.gast_hours ? n1.gast_hours + 24.0 : n1.gast_hours;
      const double st = std::fmod(n0.gast_hours + (g1 - n0.gast_hours) * s * 0.5, 24.0);
      const double jd = moment_to_julian_day(h);
      const HouseCusps cusps = house_cusps(jd, st, request.latitude, request.longitude,
                                           HouseSystem::Placidus,
                                           ayanamsa_at(jd, "galcent_0sag").value);
      for (std::size_t c = 0; c < 12; ++c) EXPECT_NEAR(step.cusps[c], cusps.cusp[c], 1e-9);
    }
  }
}

}  // namespace
}  // namespace pv
