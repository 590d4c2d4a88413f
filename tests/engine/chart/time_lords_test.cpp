// Annual profections and firdaria. Expected dates are birth + n x 365.24219
// days worked out by hand (2000-01-01 + 365 d 5 h 48 min 45.216 s, ...); the
// firdaria tables are those of the medieval Persian doctrine (diurnal from
// the Sun, nocturnal from the Moon, the nodes last), as the worked values
// given with the rules state them.
#include "engine/chart/time_lords.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pv {
namespace {

constexpr Moment kBirth = 946684800000000;  // 2000-01-01T00:00:00Z
// Microseconds per day as a double, used to turn the fractional day into microseconds.
constexpr double kDay = 86'400'000'000.0;

// birth + y years, to the microsecond, as the rule defines it.
Moment years_after_birth(double y) {
  // Whole days are added as exact integer microseconds, and only the fraction is rounded. For y =
  // 1, that is 365 days plus 0.24219 × 86400 s = 20925.216 s.
  const double days = y * 365.24219;
  const double whole = std::trunc(days);
  return kBirth + static_cast<Moment>(whole) * kMicrosPerDay +
         static_cast<Moment>(std::nearbyint((days - whole) * kDay));
}

// Diurnal: Sun 180 above an Ascendant at 130 (Leo), the Sun in house 7.
constexpr double kDaySun = 310.0, kLeo = 130.0;

// Collects the lord of each major firdaria period, in order, so one comparison checks the whole
// sequence.
std::vector<std::string> lords(const TimeLords& t) {
  std::vector<std::string> out;
  for (const FirdariaPeriod& p : t.firdaria) out.emplace_back(p.lord);
  return out;
}

// The range from birth to 12.5 years covers ages 0 to 12. The sign advances one per year modulo
// 12, so age 12 returns to Leo and house 1. The Sun's period is split into seven equal parts, each
// 10 / 7 years or 521.7745571 days. The sub-lords start from the period's own lord and follow the
// fixed order.
TEST(TimeLords, WorkedValues) {
  const TimeLords t =
      compute_time_lords(kBirth, kDaySun, kLeo, kBirth, years_after_birth(12.5));
  EXPECT_TRUE(t.diurnal);
  ASSERT_EQ(t.profections.size(), 13u);
  EXPECT_EQ(t.profections[1].start, "2000-12-31T05:48:45.216000+00:00");
  EXPECT_EQ(t.profections[1].end, "2001-12-31T11:37:30.432000+00:00");
  const struct {
    std::size_t age;
    const char* sign;
    const char* lord;
    unsigned house;
  } years[] = {{0, "Leo", "Sun", 1}, {1, "Virgo", "Mercury", 2}, {12, "Leo", "Sun", 1}};
  for (const auto& y : years) {
    EXPECT_EQ(t.profections[y.age].age, y.age);
    EXPECT_EQ(t.profections[y.age].sign, y.sign);
    EXPECT_EQ(t.profections[y.age].lord, y.lord);
    EXPECT_EQ(t.profections[y.age].house, y.house);
  }

  EXPECT_EQ(lords(t), (std::vector<std::string>{"Sun", "Venus"}));
  const FirdariaPeriod& sun = t.firdaria[0];
  EXPECT_EQ(sun.start, "2000-01-01T00:00:00+00:00");
  ASSERT_EQ(sun.sub_periods.size(), 7u);
  const char* sub_lords[] = {"Sun", "Venus", "Mercury", "Moon", "Saturn", "Jupiter", "Mars"};
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(sun.sub_periods[k].lord, sub_lords[k]);
  EXPECT_EQ(sun.sub_periods[1].start, "2001-06-05T18:35:21.737143+00:00");
  EXPECT_EQ(sun.sub_periods[0].end, sun.sub_periods[1].start);
  EXPECT_EQ(sun.sub_periods[6].end, sun.end);
}

// Reversed ends are swapped. A range wholly before birth still gives age 0 and the first period. A
// period that ends exactly at the range start is left out, while one that starts exactly at the
// range end is included. Past 75 years the periods start over from the Sun.
TEST(TimeLords, Spans) {
  const Moment before = kBirth - 400 * kMicrosPerDay;
  const struct {
    const char* what;
    double sun, ascendant;
    Moment start, end;
    std::uint32_t first_age, last_age;
    std::vector<std::string> firdaria;
  } cases[] = {
      {"reversed ends", kDaySun, kLeo, years_after_birth(12.5), kBirth, 0, 12, {"Sun", "Venus"}},
      {"wholly before birth", kDaySun, kLeo, before, before + kMicrosPerDay, 0, 0, {"Sun"}},
      {"one moment", kDaySun, kLeo, years_after_birth(20.5), years_after_birth(20.5), 20, 20,
       {"Mercury"}},
      {"a start exactly at the end of Venus's period", kDaySun, kLeo, years_after_birth(18),
       years_after_birth(19), 18, 19, {"Mercury"}},
      {"an end exactly at the start of Jupiter's period", kDaySun, kLeo, years_after_birth(50),
       years_after_birth(51), 50, 51, {"Saturn", "Jupiter"}},
      {"the nodes close the cycle", kDaySun, kLeo, years_after_birth(71), years_after_birth(74),
       71, 74, {"North Node", "South Node"}},
      {"past 75 the cycle starts again", kDaySun, kLeo, years_after_birth(80),
       years_after_birth(81), 80, 81, {"Sun"}},
      {"nocturnal", 200.0, kLeo, kBirth, years_after_birth(10), 0, 10, {"Moon", "Saturn"}},
  };
  for (const auto& c : cases) {
    const TimeLords t = compute_time_lords(kBirth, c.sun, c.ascendant, c.start, c.end);
    ASSERT_FALSE(t.profections.empty()) << c.what;
    EXPECT_EQ(t.profections.front().age, c.first_age) << c.what;
    EXPECT_EQ(t.profections.back().age, c.last_age) << c.what;
    // There is one profection per age in the span, including both ends.
    EXPECT_EQ(t.profections.size(), c.last_age - c.first_age + 1u) << c.what;
    EXPECT_EQ(lords(t), c.firdaria) << c.what;
  }
}

// The two node periods that close the 75 year cycle carry no sub-periods, unlike the planetary
// periods.
TEST(TimeLords, NodesHaveNoSubPeriods) {
  const TimeLords t = compute_time_lords(kBirth, kDaySun, kLeo, years_after_birth(71),
                                         years_after_birth(74));
  ASSERT_EQ(t.firdaria.size(), 2u);
  EXPECT_TRUE(t.firdaria[0].sub_periods.empty());
  EXPECT_TRUE(t.firdaria[1].sub_periods.empty());
  EXPECT_EQ(t.firdaria[1].end, "2074-12-31T03:56:31.200000+00:00");  // 75 years: 27393.16425 days
}

// The Ascendant longitude is reduced into 0 to 360 before its sign is taken: −10 becomes 350,
// which is Pisces, and 720 becomes 0, which is Aries. Non-finite values fall back to Aries. The
// Sun is fixed at 0 here.
TEST(TimeLords, AscendantSigns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    double ascendant;
    const char* age0;
    const char* age1;
  } cases[] = {
      {"359.9 is late Pisces", 359.9, "Pisces", "Aries"},
      {"a negative longitude", -10.0, "Pisces", "Aries"},
      {"720 is 0 Aries", 720.0, "Aries", "Taurus"},
      {"NaN gives Aries", nan, "Aries", "Taurus"},
      {"infinity gives Aries", inf, "Aries", "Taurus"},
  };
  for (const auto& c : cases) {
    const TimeLords t =
        compute_time_lords(kBirth, 0.0, c.ascendant, kBirth, years_after_birth(1.5));
    ASSERT_EQ(t.profections.size(), 2u) << c.what;
    EXPECT_EQ(t.profections[0].sign, c.age0) << c.what;
    EXPECT_EQ(t.profections[1].sign, c.age1) << c.what;
  }
  // A NaN longitude makes no diurnal nativity.
  EXPECT_FALSE(compute_time_lords(kBirth, nan, 0.0, kBirth, kBirth).diurnal);
}

// Birth is one day before the largest Moment. Period ends that would fall later are held at that
// last moment, giving one profection and one firdaria period that both end there.
TEST(TimeLords, DatesHeldAtTheEndOfTheMomentRange) {
  constexpr Moment kLast = std::numeric_limits<Moment>::max();
  const Moment birth = kLast - kMicrosPerDay;
  const TimeLords t = compute_time_lords(birth, 0.0, 0.0, birth, kLast);
  ASSERT_EQ(t.profections.size(), 1u);
  EXPECT_EQ(t.profections[0].start, format_iso8601(birth));
  EXPECT_EQ(t.profections[0].end, format_iso8601(kLast));
  ASSERT_EQ(t.firdaria.size(), 1u);
  EXPECT_EQ(t.firdaria[0].end, format_iso8601(kLast));
}

TEST(TimeLords, AnEarlyBirthReachesTheEndOfTheRangeExactly) {
  // From 0000-01-01 to the last representable moment is 294247.275 years.
  // Birth + 294247 years, in exact integer arithmetic, falls 100 d 11 h 40 min
  // 22.423503 s before that last moment; birth + 294248 years lies beyond it.
  constexpr Moment year_zero = -62'167'219'200'000'000;
  constexpr Moment last = std::numeric_limits<Moment>::max();
  // Start and end are both the last moment, so only the age containing it is produced. Its end is
  // held at the last moment, because age 294248 would begin past it.
  const TimeLords t = compute_time_lords(year_zero, 0.0, 0.0, last, last);
  ASSERT_EQ(t.profections.size(), 1u);
  EXPECT_EQ(t.profections[0].age, 294247u);
  EXPECT_EQ(t.profections[0].sign, "Scorpio");  // 294247 mod 12 = 7
  EXPECT_EQ(t.profections[0].start, "294246-10-01T16:20:32.352304+00:00");
  EXPECT_EQ(t.profections[0].end, "294247-01-10T04:00:54.775807+00:00");
  ASSERT_FALSE(t.firdaria.empty());
  EXPECT_EQ(t.firdaria.back().end, "294247-01-10T04:00:54.775807+00:00");
  // Each sub-period end must format with a non-negative year, which would not happen if an end
  // computation wrapped past the top of Moment.
  for (const FirdariaPeriod& p : t.firdaria)
    for (const FirdariaSubPeriod& s : p.sub_periods) EXPECT_NE(s.end.front(), '-') << s.end;
}

}  // namespace
}  // namespace pv
