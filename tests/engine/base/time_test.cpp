/*
 * Tests Moment, a signed count of microseconds from the Unix epoch, and its conversions.
 * moment_from_civil and checked_moment_from_civil build a Moment from calendar fields, and
 * civil_from_moment splits it back. format_iso8601 and parse_iso8601 write and read it as UTC
 * text, and moment_to_julian_day maps it to a Julian day. Parsing returns either a value or an
 * error that keeps the refused text, and the round-trip test ties the formatter to the parser.
 */
#include "engine/base/time.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pv {
namespace {

TEST(Moment, CivilRoundTripAndKnownInstants) {
  // 946728000 seconds times 10^6 gives this count, which fixes the unit as microseconds.
  EXPECT_EQ(moment_from_civil(2000, 1, 1, 12, 0, 0, 0), 946728000000000);
  EXPECT_EQ(moment_from_civil(1970, 1, 1, 0, 0, 0, 0), 0);
  // Fields beyond their range carry over: 30 February 2024 is 1 March.
  EXPECT_EQ(moment_from_civil(2024, 2, 30, 0, 0, 0, 0), moment_from_civil(2024, 3, 1, 0, 0, 0, 0));

  // At -1 the split must floor toward the earlier day; truncating toward zero would land on the
  // epoch day with negative fields.
  const CivilDateTime before_epoch = civil_from_moment(-1);
  EXPECT_EQ(before_epoch.year, 1969);
  EXPECT_EQ(before_epoch.month, 12u);
  EXPECT_EQ(before_epoch.day, 31u);
  EXPECT_EQ(before_epoch.hour, 23u);
  EXPECT_EQ(before_epoch.second, 59u);
  EXPECT_EQ(before_epoch.microsecond, 999999u);
}

TEST(Moment, FormatReadsBackForYearsZeroTo9999) {
  // Stepping 37 years from 0 covers both leap and common years. Days stay within 1 to 28, so every
  // field set is valid and the round trip must return the very same Moment, fraction included.
  for (std::int32_t year = 0; year <= 9999; year += 37) {
    const Moment m = moment_from_civil(year, 1 + year % 12, 1 + year % 28, year % 24,
                                       year % 60, (year * 7) % 60, (year % 3) * 123457);
    const auto back = parse_iso8601(format_iso8601(m));
    ASSERT_TRUE(back.has_value()) << format_iso8601(m);
    EXPECT_EQ(*back, m);
  }
}

TEST(Moment, FormatIso8601) {
  EXPECT_EQ(format_iso8601(0), "1970-01-01T00:00:00+00:00");
  EXPECT_EQ(format_iso8601(946728000000000), "2000-01-01T12:00:00+00:00");
  // A fraction is written as six digits only when it is non-zero; whole seconds carry no fraction
  // part.
  EXPECT_EQ(format_iso8601(946728000500000), "2000-01-01T12:00:00.500000+00:00");
  EXPECT_EQ(format_iso8601(-1), "1969-12-31T23:59:59.999999+00:00");
  EXPECT_EQ(format_iso8601(moment_from_civil(5, 3, 1, 0, 0, 0, 0)), "0005-03-01T00:00:00+00:00");
  // The minus sign counts in the four-character width.
  EXPECT_EQ(format_iso8601(moment_from_civil(-5, 3, 1, 0, 0, 0, 0)), "-005-03-01T00:00:00+00:00");
}

TEST(JulianDay, KnownValuesBitExact) {
  // 2440587.5 is the Julian day of the Unix epoch. The loop steps about 987654321 seconds (about
  // 31 years) at a time, across roughly 190000 years either side, and allows at most 1e-7 day of
  // drift from the linear form.
  EXPECT_EQ(moment_to_julian_day(0), 2440587.5);
  EXPECT_EQ(moment_to_julian_day(946728000000000), 2451545.0);
  // Meeus's formula agrees with the linear one to rounding over the years.
  for (Moment m = -6'000'000'000'000'000; m < 6'000'000'000'000'000; m += 987'654'321'012'345)
    EXPECT_NEAR(moment_to_julian_day(m), 2440587.5 + m / 86400e6, 1e-7);
}

// expected is compared only when ok is true, so refused rows hold 0.
struct ParseCase {
  const char* text;
  bool ok;
  Moment expected;
};

class ParseIso8601 : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIso8601, ReadsOrRefuses) {
  const ParseCase& c = GetParam();
  const auto m = parse_iso8601(c.text);
  ASSERT_EQ(m.has_value(), c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(*m, c.expected) << c.text;
  } else {
    EXPECT_EQ(m.error().text, c.text);
  }
}

constexpr Moment k20240301T12 = 1709294400000000;  // 2024-03-01T12:00:00Z
constexpr Moment k20240301 = 1709251200000000;     // 2024-03-01T00:00:00Z

// Accepted rows show the parser's leniency: a space in place of T, one-digit fields, a leading
// plus, and a fraction that is empty or longer than six digits (truncated, not rounded). Also
// accepted are an out-of-range day carried into the next month and extra text after the day or the
// seconds. Refused rows need an hour and a minute, a zero offset if any, an uppercase T, no
// leading space or minus, hour below 24, second below 60, month 1 to 12, day at least 1, and a
// year whose microsecond count fits in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIso8601,
    ::testing::Values(
        ParseCase{"2024-03-01 12:00", true, k20240301T12},
        ParseCase{"2024-03-01T12:00:00Z", true, k20240301T12},
        ParseCase{"2024-03-01T12:00:00+00:00", true, k20240301T12},
        ParseCase{"2024-03-01T12:00:00.5", true, k20240301T12 + 500000},
        ParseCase{"2024-03-01T12:00:00.1234567", true, k20240301T12 + 123456},
        ParseCase{"2024-03-01T12:00:00.", true, k20240301T12},
        ParseCase{"2024-02-30T00:00", true, k20240301},
        ParseCase{"+2024-03-01T00:00", true, k20240301},
        ParseCase{"2024-3-1T12:0", true, k20240301T12},
        ParseCase{"2024-03-01-99T12:00", true, k20240301T12},
        ParseCase{"2024-03-01T12:00:00:99", true, k20240301T12},
        ParseCase{"2024-03-01", false, 0},
        ParseCase{"2024-03-01T12", false, 0},
        ParseCase{"2024-03-01T12:00:00+01:00", false, 0},
        ParseCase{"2024-03-01T12:00:00.1234567+01:00", false, 0},
        ParseCase{"2024-03-01T24:00", false, 0},
        ParseCase{"2024-03-01T23:59:60", false, 0},
        ParseCase{"2024-13-01T00:00", false, 0},
        ParseCase{"2024-03-00T00:00", false, 0},
        ParseCase{" 2024-03-01T12:00", false, 0},
        ParseCase{"2024-03-01t12:00", false, 0},
        ParseCase{"-2024-03-01T12:00", false, 0},
        ParseCase{"2024-03-01T12:00:0.-1", false, 0},
        ParseCase{"4294967296-01-01T00:00", false, 0},
        // Fits 32 bits but not the 64-bit microsecond count: refused, not wrapped.
        ParseCase{"2147483647-01-01T00:00", false, 0},
        ParseCase{"tomorrow", false, 0}));

TEST(ParseIso8601, MessageCarriesTheText) {
  const auto m = parse_iso8601("tomorrow");
  ASSERT_FALSE(m.has_value());
  EXPECT_EQ(invalid_utc_message(m.error()), "invalid UTC date-time: tomorrow");
}

TEST(CheckedMoment, RefusesOverflow) {
  EXPECT_EQ(checked_moment_from_civil(2000, 1, 1, 12, 0, 0, 0), 946728000000000);
  // Year 300000 is about 9.5e18 microseconds from the epoch, past the int64 limit of about 9.2e18,
  // so the checked form returns no value instead of wrapping.
  EXPECT_FALSE(checked_moment_from_civil(300000, 1, 1, 0, 0, 0, 0).has_value());
  EXPECT_FALSE(checked_moment_from_civil(INT64_MAX, 1, 1, 0, 0, 0, 0).has_value());
}

}  // namespace
}  // namespace pv
