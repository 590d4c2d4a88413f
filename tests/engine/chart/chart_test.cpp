/*
 * Checks the whole chart driver against the excerpt ephemeris. compute_chart builds a Chart.
 * chart_with_planetary_hours also adds the planetary hours and, when asked for and covered, the
 * Chinese calendar. chart_to_json writes the result, and parsing that text recovers the top-level
 * keys. Other cases cover bodies missing from a cut-down kernel, errors that end the chart, and a
 * KernelRecordScope that must leave the text unchanged while keeping kernel reads low.
 */
#include "engine/chart/chart.hpp"

#include <gtest/gtest.h>

#include "engine/astronomy/ephemeris/record_store.hpp"

#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/spk_writer.hpp"

namespace pv {
namespace {

// Fixes the place so that only the moment varies between charts; Moment counts microseconds, as
// the kMicrosPerDay steps below show.
ChartRequest request_at(Moment moment) {
  ChartRequest r;
  r.moment = moment;
  r.latitude = 51.5074;
  r.longitude = -0.1278;
  return r;
}

constexpr Moment k2024Equinox = 1710936000000000;  // 2024-03-20T12:00:00Z

// Round-trips the chart through JSON text and returns its top-level keys in written order, so
// omitted sections show up as absent keys.
std::vector<std::string> top_level_keys(const Chart& chart) {
  std::string text;
  JsonWriter w(text);
  chart_to_json(w, chart);
  const auto parsed = read_json(text);
  EXPECT_TRUE(parsed.has_value());
  std::vector<std::string> keys;
  for (const JsonMember& m : parsed->as_object()->members) keys.push_back(m.key);
  return keys;
}

TEST(ChartDriver, KeysInOrderWithTheirOmissions) {
  const std::vector<std::string> expected = {
      "house_system", "zodiac_type", "ayanamsa", "ayanamsa_name", "ayanamsa_value",
      "ayanamsa_formatted", "precession_rate_arcsec_yr", "orb_settings", "planets",
      "unavailable_bodies", "houses", "aspects", "fixed_stars", "arabic_parts", "temperament",
      "lunar_status", "sect", "dignity_scheme", "receptions", "antiscia"};
  const auto plain = compute_chart(testing::excerpt_kernel_set(), request_at(k2024Equinox));
  ASSERT_TRUE(plain.has_value());
  // compute_chart leaves planetary hours unset, and the key is written only when set, after all
  // the others.
  EXPECT_FALSE(plain->planetary_hours.has_value());
  EXPECT_EQ(top_level_keys(*plain), expected);

  const auto with_hours =
      chart_with_planetary_hours(testing::excerpt_kernel_set(), request_at(k2024Equinox));
  ASSERT_TRUE(with_hours.has_value());
  auto expected_with_hours = expected;
  expected_with_hours.push_back("planetary_hours");
  EXPECT_EQ(top_level_keys(*with_hours), expected_with_hours);
  EXPECT_FALSE(with_hours->chinese_calendar.has_value());
}

TEST(ChartDriver, ChineseCalendarOnlyWhenAskedAndCovered) {
  // The calendar appears only because chinese_calendar is set on the request, and its key follows
  // planetary_hours as the last one.
  ChartRequest asked = request_at(k2024Equinox);
  asked.chinese_calendar = true;
  const auto chart = chart_with_planetary_hours(testing::excerpt_kernel_set(), asked);
  ASSERT_TRUE(chart.has_value());
  ASSERT_TRUE(chart->chinese_calendar.has_value());
  EXPECT_EQ(chart->chinese_calendar->lunar_months.front().start, "2024-03-10");
  const auto keys = top_level_keys(*chart);
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[keys.size() - 2], "planetary_hours");
  EXPECT_EQ(keys.back(), "chinese_calendar");

  // Less than a year before the excerpt's end (2031-01-30): the calendar
  // needs the next winter solstice's month, so the chart comes without it.
  asked.moment = 1922313600000000;  // 2030-12-01T00:00:00Z
  // The chart itself still succeeds: a calendar the ephemeris cannot cover is dropped rather than
  // failing the request.
  const auto late = chart_with_planetary_hours(testing::excerpt_kernel_set(), asked);
  ASSERT_TRUE(late.has_value());
  EXPECT_FALSE(late->chinese_calendar.has_value());
  EXPECT_EQ(top_level_keys(*late).back(), "planetary_hours");
}

TEST(ChartDriver, StarConjunctionsFollowThePointAspects) {
  int charts_with_stars = 0;
  // Stepping 13 days across 400 days gives 31 charts. Star contacts are the aspects with no
  // is_major; they must all follow the point aspects, and they appear exactly when fixed_stars is
  // non-empty.
  for (Moment m = k2024Equinox; m < k2024Equinox + 400 * kMicrosPerDay; m += 13 * kMicrosPerDay) {
    const auto chart = compute_chart(testing::excerpt_kernel_set(), request_at(m));
    ASSERT_TRUE(chart.has_value());
    bool in_stars = false;
    for (const Aspect& a : chart->aspects) {
      if (!a.is_major.has_value()) in_stars = true;
      EXPECT_TRUE(!in_stars || !a.is_major.has_value()) << "a point aspect after a star contact";
    }
    charts_with_stars += in_stars ? 1 : 0;
    EXPECT_EQ(in_stars, !chart->fixed_stars.empty());
  }
  // At least one date must have a star contact, or the ordering check above would test nothing.
  EXPECT_GT(charts_with_stars, 0);
}

TEST(ChartDriver, MissingBodiesAreListedSortedAndTheMoonlessChartHasNoLunarStatus) {
  const Kernel& excerpt = testing::excerpt_kernel_set().kernels[0];
  const double jd = moment_to_julian_day(k2024Equinox);
  KernelSet set;
  // The copy keeps 40 days of records either side of the moment but leaves out three body codes,
  // so those bodies cannot be computed.
  push_kernel(set, testing::open_test_kernel(
                       testing::copy_records(excerpt.spk, jd - 40, jd + 40, {301, 4, 9}),
                       "chart_without_moon_mars_pluto"));
  const auto chart = compute_chart(set, request_at(k2024Equinox));
  ASSERT_TRUE(chart.has_value());
  const std::vector<std::string_view> expected = {"Mars", "Moon", "Pluto"};
  // Unavailable bodies are listed by name, sorted alphabetically.
  EXPECT_EQ(chart->unavailable_bodies, expected);
  EXPECT_FALSE(chart->lunar_status.has_value());
  std::string text;
  JsonWriter w(text);
  lunar_status_to_json(w, chart->lunar_status);
  // With no lunar status, the writer still emits an empty object rather than nothing.
  EXPECT_EQ(text, "{}");
  // The Sun and the Ascendant are there, so conditions and sect are too.
  EXPECT_TRUE(chart->planets.front().condition.has_value());
  EXPECT_EQ(chart->sect, std::optional<std::string_view>("diurnal"));
}

TEST(ChartDriver, ErrorsEndTheChart) {
  ChartRequest bad_orbs = request_at(k2024Equinox);
  // A planet_orbs that is not an object ends the chart with an invalid-input error that quotes the
  // bad value.
  bad_orbs.orb_settings = read_json(R"({"planet_orbs": 3})").value();
  const auto refused = compute_chart(testing::excerpt_kernel_set(), bad_orbs);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(engine_error_message(refused.error()),
            "invalid input: planet_orbs must be an object, got 3");

  // An empty kernel set fails the chart, with the Julian day of the moment in the message.
  const auto empty = compute_chart(KernelSet{}, request_at(946728000000000));
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(engine_error_message(empty.error()),
            "JD 2451545.0 cannot be computed: no ephemeris loaded");
}

std::string chart_text(const Chart& chart) {
  std::string text;
  JsonWriter w(text);
  chart_to_json(w, chart);
  return text;
}

// Within one record scope a chart reads each kernel record it needs once: a
// dozen or two (the Sun, the Earth-Moon barycentre, the Earth, the Moon, the
// planets and the records their light times reach back into), and its text
// is the one computed with a read for every evaluation.
TEST(ChartDriver, AChartReadsEachRecordOnceWithinItsScope) {
  const KernelSet& kernels = testing::excerpt_kernel_set();
  const SpkFile& spk = kernels.kernels[0].spk;
  struct Case {
    Moment moment;
    double latitude, longitude;
    const char* zodiac;
  };
  const Case cases[] = {
      {k2024Equinox, 51.5074, -0.1278, "tropical"},
      {946728000000000, -33.87, 151.21, "sidereal"},   // 2000-01-01T12:00Z, Sydney
      {1893456000000000, 69.65, 18.96, "tropical"},    // 2030-01-01T00:00Z, Tromso, polar night
      {1278000000000000, 0.0, -78.5, "sidereal"},      // 2010-07-01T16:00Z, the equator
  };
  for (const Case& c : cases) {
    ChartRequest request = request_at(c.moment);
    request.latitude = c.latitude;
    request.longitude = c.longitude;
    request.zodiac_type = c.zodiac;
    // This reference chart is computed before the scope exists, so its reads fall before the
    // counter's baseline.
    const auto unscoped = chart_with_planetary_hours(kernels, request);
    ASSERT_TRUE(unscoped);
    // A new scope is made for each case and ends with the loop body, so no case reuses records
    // read by another.
    KernelRecordScope scope;
    const std::uint64_t before = kernel_reads(spk);
    const auto chart = chart_with_planetary_hours(kernels, request);
    const std::uint64_t reads = kernel_reads(spk) - before;
    ASSERT_TRUE(chart);
    // The scoped chart must stay within 40 reads and give text identical to the unscoped one, so
    // the scope changes the cost only, not the result.
    EXPECT_LE(reads, 40u) << c.moment;
    EXPECT_EQ(chart_text(*chart), chart_text(*unscoped)) << c.moment;
  }
}

}  // namespace
}  // namespace pv
