#include "engine/chart/planetary_hours.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/json.hpp"
#include "engine/base/time.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/still_sky_kernel.hpp"

namespace pv {
namespace {

constexpr Moment kJ2000 = 946'728'000'000'000;
constexpr std::int64_t kHour = 3'600'000'000;
constexpr std::int64_t kMinute = 60'000'000;

Moment at(const char* text) { return *parse_iso8601(text); }

// ---------------------------------------------------------------------------
// Julian days to moments.

struct JdCase {
  const char* name;
  double jd;
  Moment expected;
};

// Expected counts worked out by hand from the rule: whole days, then the
// fraction's microseconds truncated, then the remainder rounded with ties
// to an even total. 1/16384 day is exactly 5273437.5 microseconds.
constexpr JdCase kJdCases[] = {
    {"j2000", 2451545.0, kJ2000},
    {"quarter_day", 2451545.25, kJ2000 + 21'600'000'000},
    {"unix_epoch", 2440587.5, 0},
    {"half_tie_up_to_even", 2451545.0 + 1.0 / 16384.0, kJ2000 + 5'273'438},
    {"half_tie_stays_even", 2451545.0 + 3.0 / 16384.0, kJ2000 + 15'820'312},
    {"negative_half_tie_to_even", 2451545.0 - 1.0 / 16384.0, kJ2000 - 5'273'438},
    {"day_before_half_tie", 2451544.0 + 1.0 / 16384.0, kJ2000 - 86'400'000'000 + 5'273'438},
    {"nan_is_j2000", std::numeric_limits<double>::quiet_NaN(), kJ2000},
    {"huge_saturates", 1e300, std::numeric_limits<std::int64_t>::max()},
    // The day count saturates; J2000.0 is then added to it.
    {"minus_huge_saturates", -1e300, std::numeric_limits<std::int64_t>::min() + kJ2000},
    {"infinity_saturates", INFINITY, std::numeric_limits<std::int64_t>::max()},
};

TEST(JulianDayToMoment, NearestMicrosecondTiesToEven) {
  for (const JdCase& c : kJdCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(julian_day_to_moment(c.jd), c.expected);
  }
}

TEST(JulianDayToMoment, RoundTripsWholeMicroseconds) {
  // Moments of 2024 at odd microseconds come back exactly (a float Julian
  // day resolves about 40 microseconds, so the nearest count is itself).
  for (Moment m : {at("2024-03-10T03:00:00.000001+00:00"), at("2024-06-21T12:34:56.789+00:00")}) {
    const double jd = (m - kJ2000) / 1e6 / 86400.0 + 2451545.0;
    EXPECT_LE(std::llabs(julian_day_to_moment(jd) - m), 40);
  }
}

TEST(JulianDaysToSunTimes, ConvertsEachDay) {
  const SunTimes t = julian_days_to_sun_times(2451545.0, 2451545.25, 2451546.0);
  EXPECT_EQ(t.sunrise, 946728000000000);
  EXPECT_EQ(t.sunset, 946749600000000);
  EXPECT_EQ(t.next_sunrise, 946814400000000);
  EXPECT_TRUE(t.found);
}

// ---------------------------------------------------------------------------
// The planetary hour.

struct HourCase {
  const char* name;
  const char* sunrise;
  const char* sunset;
  const char* next_sunrise;
  const char* moment;
  bool is_day;
  const char* day_ruler;
  const char* hour_ruler;
  std::int64_t hour_number;
  const char* hour_type;
};

const HourCase kHourCases[] = {
    // 1970-01-01 was a Thursday: Jupiter's day, its first hour Jupiter's.
    {"thursday_first_hour", "1970-01-01T06:00:00", "1970-01-01T18:00:00", "1970-01-02T06:00:00",
     "1970-01-01T06:00:00", true, "Jupiter", "Jupiter", 1, "Day"},
    {"thursday_second_hour", "1970-01-01T06:00:00", "1970-01-01T18:00:00",
     "1970-01-02T06:00:00", "1970-01-01T07:00:00", true, "Jupiter", "Mars", 2, "Day"},
    {"thursday_end_of_first_hour", "1970-01-01T06:00:00", "1970-01-01T18:00:00",
     "1970-01-02T06:00:00", "1970-01-01T06:59:59.999999", true, "Jupiter", "Jupiter", 1, "Day"},
    // Exactly at the sunset it is still day, hour 12.
    {"at_sunset", "1970-01-01T06:00:00", "1970-01-01T18:00:00", "1970-01-02T06:00:00",
     "1970-01-01T18:00:00", true, "Jupiter", "Mercury", 12, "Day"},
    // The weekday is the sunrise's UTC date: a Monday-morning sunrise far
    // east of Greenwich at 20:30 UTC on Sunday is the Sun's day.
    {"utc_weekday_of_sunrise", "2024-03-10T20:30:00", "2024-03-11T08:30:00",
     "2024-03-11T20:29:00", "2024-03-10T21:00:00", true, "Sun", "Sun", 1, "Day"},
    // Sunday, 30 minutes before its sunrise: hour 12 of the night, counted
    // from the Sun (3 + 12 + 12 - 1 = 26, 26 mod 7 = 5: Mercury).
    {"sunday_before_sunrise", "2024-03-10T06:30:00", "2024-03-10T18:00:00",
     "2024-03-11T06:28:00", "2024-03-10T06:00:00", false, "Sun", "Mercury", 12, "Night"},
    // Saturday, first hour after sunset: (0 + 1 + 12 - 1) mod 7 = 5, Mercury.
    {"saturday_after_sunset", "2024-03-09T06:30:00", "2024-03-09T18:00:00",
     "2024-03-10T06:30:00", "2024-03-09T18:10:00", false, "Saturn", "Mercury", 1, "Night"},
    // 12.5 night hours of 62.5 minutes: 11 hours and a bit in, hour 12.
    {"saturday_last_night_hour", "2024-03-09T06:30:00", "2024-03-09T18:00:00",
     "2024-03-10T06:30:00", "2024-03-10T06:00:00", false, "Saturn", "Mars", 12, "Night"},
    // Past the next sunrise the count stops at 12.
    {"after_next_sunrise_clamped", "2024-03-09T06:30:00", "2024-03-09T18:00:00",
     "2024-03-10T06:30:00", "2024-03-10T09:00:00", false, "Saturn", "Mars", 12, "Night"},
    // A day of zero length: hours of one second.
    {"zero_day_one_second_hours", "2024-03-04T12:00:00", "2024-03-04T12:00:00",
     "2024-03-04T12:00:00", "2024-03-04T12:00:05", false, "Moon", "Mars", 6, "Night"},
};

TEST(PlanetaryHour, RulersAndNumbers) {
  for (const HourCase& c : kHourCases) {
    SCOPED_TRACE(c.name);
    const auto full = [](const char* t) { return at((std::string(t) + "+00:00").c_str()); };
    const SunTimes times{full(c.sunrise), full(c.sunset), full(c.next_sunrise), true};
    const PlanetaryHours h = planetary_hour(times, full(c.moment));
    EXPECT_EQ(h.is_day, c.is_day);
    EXPECT_EQ(h.day_ruler, c.day_ruler);
    EXPECT_EQ(h.hour_ruler, c.hour_ruler);
    EXPECT_EQ(h.hour_number, c.hour_number);
    EXPECT_EQ(h.hour_type, c.hour_type);
    EXPECT_EQ(h.sunrise, std::string(c.sunrise) + "+00:00");
    EXPECT_EQ(h.sunset, std::string(c.sunset) + "+00:00");
  }
}

TEST(PlanetaryHour, TwelveDayHoursWalkTheChaldeanOrder) {
  // Thursday: Jupiter, Mars, Sun, Venus, Mercury, Moon, Saturn, Jupiter ...
  const char* rulers[12] = {"Jupiter", "Mars", "Sun", "Venus", "Mercury", "Moon",
                            "Saturn",  "Jupiter", "Mars", "Sun", "Venus", "Mercury"};
  const SunTimes times{6 * kHour, 18 * kHour, 30 * kHour, true};
  for (int i = 0; i < 12; ++i) {
    const PlanetaryHours h = planetary_hour(times, 6 * kHour + i * kHour + 30 * kMinute);
    EXPECT_EQ(h.hour_number, i + 1);
    EXPECT_EQ(h.hour_ruler, rulers[i]);
  }
  // The night goes on from the thirteenth hour of the day's sequence.
  const PlanetaryHours night = planetary_hour(times, 18 * kHour + 30 * kMinute);
  EXPECT_EQ(night.hour_ruler, "Moon");
}

TEST(PlanetaryHoursJson, KeysInOrder) {
  const SunTimes times{6 * kHour, 18 * kHour, 30 * kHour, true};
  const PlanetaryHours h = planetary_hour(times, 7 * kHour);
  std::string out;
  JsonWriter w(out);
  planetary_hours_to_json(w, h);
  EXPECT_EQ(out,
            R"({"is_day":true,"day_ruler":"Jupiter","hour_ruler":"Mars","hour_number":2,)"
            R"("hour_type":"Day","sunrise":"1970-01-01T06:00:00+00:00",)"
            R"("sunset":"1970-01-01T18:00:00+00:00"})");
}

// ---------------------------------------------------------------------------
// Sun times of a moment.

TEST(SunTimes, FallsBackToFixedHoursWithoutAKernel) {
  const KernelSet none;
  const Moment m = at("2024-03-10T03:00:00+00:00");
  const SunTimes t = sun_times(none, m, 51.5, 0.0).value();
  EXPECT_FALSE(t.found);
  EXPECT_EQ(t.sunrise, at("2024-03-10T06:00:00+00:00"));
  EXPECT_EQ(t.sunset, at("2024-03-10T18:00:00+00:00"));
  EXPECT_EQ(t.next_sunrise, at("2024-03-11T06:00:00+00:00"));
  const PlanetaryHours h = planetary_hour(t, m);
  EXPECT_EQ(h.sunrise, "2024-03-10T06:00:00+00:00");
  EXPECT_EQ(h.sunset, "2024-03-10T18:00:00+00:00");
  EXPECT_EQ(h.hour_type, "Night");
  EXPECT_EQ(h.hour_number, 12);
}

TEST(SunTimes, FallsBackWhenTheKernelEndsWithinTheSearch) {
  // The only kernel ends at JD 2460010.5 (2023-03-07T00:00 TDB); one day
  // before, the search past its end fails and the fixed hours are used.
  const KernelSet set = testing::still_sky_kernels(2460000.5, 2460010.5);
  ASSERT_EQ(set.kernels.size(), 1u);
  const Moment m = at("2023-03-06T00:00:00+00:00");
  const SunTimes t = sun_times(set, m, 51.5, 0.0).value();
  EXPECT_FALSE(t.found);
  EXPECT_EQ(t.sunrise, at("2023-03-06T06:00:00+00:00"));
  EXPECT_EQ(t.sunset, at("2023-03-06T18:00:00+00:00"));
  EXPECT_EQ(t.next_sunrise, at("2023-03-07T06:00:00+00:00"));
  const PlanetaryHours h = planetary_hour(t, m);
  EXPECT_EQ(h.hour_type, "Night");
  EXPECT_EQ(h.hour_number, 12);

  // Inside the kernel the search works.
  EXPECT_TRUE(sun_times(set, at("2023-03-02T00:00:00+00:00"), 51.5, 0.0).value().found);
}

TEST(SunTimes, ALaterKernelServesWhereTheFirstRunsOutOfRecords) {
  // A month cut from the excerpt, and a moment a day before its end: the
  // search runs past the cut's records. Given after it, the whole excerpt
  // gives the frame it gives alone; a still sky that ends inside the search
  // as well leaves the fixed hours.
  const SpkFile& excerpt = testing::excerpt_kernel_set().kernels[0].spk;
  const auto with_cut = [&](KernelSet later) {
    KernelSet set;
    push_kernel(set, testing::open_test_kernel(
                         testing::copy_records(excerpt, 2460370.5, 2460400.5), "month"));
    for (Kernel& k : later.kernels) push_kernel(set, std::move(k));
    return set;
  };
  const double x = with_cut({}).kernels[0].last_jd - 1.0;
  const Moment m = julian_day_to_moment(x);
  KernelSet full;
  push_kernel(full, testing::excerpt_kernel());

  const SunTimes alone = sun_times(testing::excerpt_kernel_set(), m, 51.5074, -0.1278).value();
  const SunTimes later = sun_times(with_cut(std::move(full)), m, 51.5074, -0.1278).value();
  EXPECT_TRUE(later.found);
  EXPECT_EQ(later.sunrise, alone.sunrise);
  EXPECT_EQ(later.sunset, alone.sunset);
  EXPECT_EQ(later.next_sunrise, alone.next_sunrise);

  const Moment midnight = m - m % (24 * kHour);
  const auto expect_fixed_hours = [&](const KernelSet& set) {
    const SunTimes fixed = sun_times(set, m, 51.5074, -0.1278).value();
    EXPECT_FALSE(fixed.found);
    EXPECT_EQ(fixed.sunrise, midnight + 6 * kHour);
    EXPECT_EQ(fixed.sunset, midnight + 18 * kHour);
    EXPECT_EQ(fixed.next_sunrise, midnight + 30 * kHour);
  };
  expect_fixed_hours(with_cut({}));
  expect_fixed_hours(with_cut(testing::still_sky_kernels(x - 3.0, x + 1.0)));
}

TEST(SunTimes, AReadThatComesUpShortIsAnErrorNotTheFixedHours) {
  const std::string path = testing::temp_kernel_path("cut_sky");
  const KernelSet set = testing::cut_after_open(testing::copy_records(
      testing::excerpt_kernel_set().kernels[0].spk, 2460380.0, 2460400.0), path, 4096);
  const auto t = sun_times(set, at("2024-03-20T12:00:00+00:00"), 51.5, 0.0);
  ::unlink(path.c_str());
  ASSERT_FALSE(t.has_value());
  EXPECT_EQ(engine_error_message(t.error()), path + ": SPK I/O error: unexpected end of file");
}

TEST(SunTimes, FallbackUsesTheUtcDateOfMomentsBefore1970) {
  const KernelSet none;
  const SunTimes t = sun_times(none, at("1969-12-31T23:59:59+00:00"), 0.0, 0.0).value();
  EXPECT_EQ(t.sunrise, at("1969-12-31T06:00:00+00:00"));
}

struct SunTimesCase {
  const char* name;
  const char* moment;
  double latitude;
  double longitude;
  double sunrise;  // UT1 Julian days
  double sunset;
  double next_sunrise;
};

// Skyfield 1.55 on the same kernel (tests/tools/sun_events_oracle.py).
constexpr SunTimesCase kSunTimesCases[] = {
    {"london_midsummer_noon", "2024-06-21T12:00:00+00:00", 51.5074, -0.1278, 2460482.6550019896,
     2460483.3483620062, 2460483.6551793967},
    {"sydney_equinox", "2010-03-15T02:00:00+00:00", -33.8688, 151.2093, 2455270.329173249,
     2455270.8429683177, 2455271.329718888},
    // Polar night: no error, the frame's defaults (moment - 12 h, the moment,
    // + 12 h) with found set.
    {"tromso_polar_night", "2024-12-15T12:00:00+00:00", 69.6492, 18.9553, 2460659.5, 2460660.0,
     2460660.5},
};

TEST(SunTimes, FromTheSunriseSearch) {
  for (const SunTimesCase& c : kSunTimesCases) {
    SCOPED_TRACE(c.name);
    const SunTimes t =
        sun_times(testing::excerpt_kernel_set(), at(c.moment), c.latitude, c.longitude).value();
    EXPECT_TRUE(t.found);
    // Within 1 ms of Skyfield's instants.
    EXPECT_LE(std::llabs(t.sunrise - julian_day_to_moment(c.sunrise)), 1000);
    EXPECT_LE(std::llabs(t.sunset - julian_day_to_moment(c.sunset)), 1000);
    EXPECT_LE(std::llabs(t.next_sunrise - julian_day_to_moment(c.next_sunrise)), 1000);
  }
  const SunTimes polar =
      sun_times(testing::excerpt_kernel_set(), at("2024-12-15T12:00:00+00:00"), 69.6492, 18.9553)
          .value();
  EXPECT_EQ(polar.sunrise, at("2024-12-15T00:00:00+00:00"));
  EXPECT_EQ(polar.sunset, at("2024-12-15T12:00:00+00:00"));
  EXPECT_EQ(polar.next_sunrise, at("2024-12-16T00:00:00+00:00"));
}

}  // namespace
}  // namespace pv
