#include "engine/chinese/solvers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angles.hpp"
#include "engine/base/time.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/still_sky_kernel.hpp"

namespace pv {
namespace {

constexpr double kSecond = 1.0 / 86400.0;  // in days

double ut_jd(const char* text) { return moment_to_julian_day(*parse_iso8601(text)); }

const KernelSet& excerpt() { return testing::excerpt_kernel_set(); }

// Skyfield's apparent places (IAU 2000A nutation) against the engine's with
// IAU 2000B: the two nutations differ by about a milliarcsecond.
TEST(ApparentLongitude, SunAndMoonMatchSkyfield) {
  int compared = 0;
  for (const testing::ReferencePlace& p : testing::skyfield_places()) {
    if (p.naif != kSunCode && p.naif != kMoonCode) continue;
    const auto lon = apparent_longitude(excerpt(), p.naif, p.jd);
    ASSERT_TRUE(lon.has_value());
    EXPECT_LT(separation_degrees(*lon, p.longitude), 3e-6) << p.naif << " at " << p.jd;
    ++compared;
  }
  EXPECT_GE(compared, 12);
}

struct TermCase {
  double longitude;
  const char* utc;  // Skyfield 1.55, tests/tools/chinese_calendar_oracle.py
};

TEST(SolarLongitude, TermsMatchSkyfieldWithinASecond) {
  const TermCase cases[] = {
      {255, "2023-12-07T09:32:57.063"}, {270, "2023-12-22T03:27:21.860"},
      {285, "2024-01-05T20:49:22.514"}, {300, "2024-01-20T14:07:20.708"},
      {315, "2024-02-04T08:27:07.567"}, {330, "2024-02-19T04:13:10.298"},
      {15, "2020-04-04T07:38:10.189"},  {90, "2020-06-20T21:43:40.903"},
  };
  for (const TermCase& c : cases) {
    const double expected = ut_jd(c.utc);
    // From a guess ten days early, and as the latest not after a day later.
    const auto solved = solve_solar_longitude(excerpt(), c.longitude, expected - 10.0);
    ASSERT_TRUE(solved.has_value());
    EXPECT_NEAR(*solved, expected, kSecond) << c.utc;
    const auto before = solar_longitude_before(excerpt(), c.longitude, expected + 1.0);
    ASSERT_TRUE(before.has_value());
    EXPECT_NEAR(*before, expected, kSecond) << c.utc;
  }
}

TEST(SolarLongitude, ZeroTargetJustAheadIsFoundForward) {
  // 2024-03-19 12:00: the Sun at about 359.4 degrees, chunfen 15 hours on.
  const double t = ut_jd("2024-03-19T12:00:00");
  const auto r = solve_solar_longitude(excerpt(), 0.0, t);
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(*r, ut_jd("2024-03-20T03:06:00"), 60 * kSecond);
}

TEST(SolarLongitude, ALimitAtTheRootItselfIsKept) {
  const auto root = solve_solar_longitude(excerpt(), 315.0, ut_jd("2024-02-01T00:00:00"));
  ASSERT_TRUE(root.has_value());
  const auto before = solar_longitude_before(excerpt(), 315.0, *root);
  ASSERT_TRUE(before.has_value());
  EXPECT_NEAR(*before, *root, 1e-6);
}

// On a still sky the Sun's longitude barely moves (precession alone), so
// every measured slope is below the floor: each secant step is the mean-rate
// step, and after the last of 50 steps the estimate is returned as it is.
TEST(SolarLongitude, FlatSlopeFallsBackToTheMeanRateAndStopsAfter50Steps) {
  const KernelSet still = testing::still_sky_kernels(2460000.5, 2460100.5, 4.0);
  ASSERT_FALSE(still.kernels.empty());
  const double t0 = 2460010.5;
  const auto sun = apparent_longitude(still, kSunCode, t0);
  ASSERT_TRUE(sun.has_value());
  const auto r = solve_solar_longitude(still, normalize_degrees(*sun + 1.0), t0);
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(*r, t0 + 51.0 / 0.9856473590852142, 0.1);
  // The Moon is not in that kernel: a kernel fault, not a range error.
  const auto moon = new_moon_before(still, t0);
  ASSERT_FALSE(moon.has_value());
  EXPECT_TRUE(std::holds_alternative<SpkError>(moon.error()));
}

TEST(NewMoon, MatchesSkyfieldWithinASecond) {
  for (const char* utc : {"2023-12-12T23:32:02.141", "2024-01-11T11:57:24.581",
                          "2024-02-09T22:59:10.879", "2020-05-22T17:38:51.592"}) {
    const double expected = ut_jd(utc);
    const auto solved = solve_new_moon(excerpt(), expected + 5.0);
    ASSERT_TRUE(solved.has_value());
    EXPECT_NEAR(*solved, expected, kSecond) << utc;
    const auto before = new_moon_before(excerpt(), expected + 20.0);
    ASSERT_TRUE(before.has_value());
    EXPECT_NEAR(*before, expected, kSecond) << utc;
    const auto at = new_moon_before(excerpt(), *solved);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(*at, *solved, 1e-6) << utc;
  }
}

TEST(EquationOfTime, MatchesSkyfieldAtNoonAndMidnight) {
  struct Case {
    double jd;
    double minutes;  // Skyfield 1.55, tests/tools/chinese_calendar_oracle.py
  };
  // Julian days ending in .0 are UT noon (U = 12), in .5 UT midnight (U = 0).
  const Case cases[] = {{2460351.0, -14.180312947807465}, {2460351.5, -14.188395274602073},
                        {2458998.5, 2.575713113533027}, {2458824.0, 9.111935507228566}};
  for (const Case& c : cases) {
    const auto e = equation_of_time_minutes(excerpt(), c.jd);
    ASSERT_TRUE(e.has_value());
    EXPECT_NEAR(*e, c.minutes, 1e-5) << c.jd;
  }
}

TEST(CalendarSolvers, NoKernelMeansNoEphemeris) {
  const KernelSet none;
  const double jd = 2451545.0;
  for (const auto& r : {apparent_longitude(none, kSunCode, jd), solve_solar_longitude(none, 0, jd),
                        solar_longitude_before(none, 0, jd), solve_new_moon(none, jd),
                        new_moon_before(none, jd), equation_of_time_minutes(none, jd)}) {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(engine_error_message(r.error()), "JD 2451545.0 cannot be computed: no ephemeris loaded");
  }
  const auto outside = apparent_longitude(excerpt(), kMoonCode, 2440000.5);
  ASSERT_FALSE(outside.has_value());
  EXPECT_TRUE(std::holds_alternative<OutOfRange>(outside.error()));
  // A UT day just inside the kernel's span whose TDB (about 69 s later) lies
  // past its end: the reader's missing coverage, as a kernel fault.
  const auto past_end =
      apparent_longitude(excerpt(), kSunCode, excerpt().kernels[0].last_jd - 1e-4);
  ASSERT_FALSE(past_end.has_value());
  ASSERT_TRUE(std::holds_alternative<SpkError>(past_end.error()));
  EXPECT_TRUE(std::holds_alternative<SpkNoCoverage>(std::get<SpkError>(past_end.error())));
}

}  // namespace
}  // namespace pv
