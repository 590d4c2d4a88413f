#include "engine/chinese/calendar.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/time.hpp"
#include "engine/chinese/jie_table.hpp"
#include "engine/chinese/lunar_dates.hpp"
#include "engine/chinese/solvers.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace pv {
namespace {

constexpr Moment kSecondMicros = 1'000'000;
constexpr Moment kHourMicros = 3600 * kSecondMicros;

Moment at(const char* utc) { return *parse_iso8601(utc); }

ChineseCalendar calendar_at(Moment m) {
  auto c = compute_chinese_calendar(testing::excerpt_kernel_set(), m);
  EXPECT_TRUE(c.has_value() && c->has_value()) << format_iso8601(m);
  if (!c || !*c) return {};
  return **c;
}

// Term instants: Skyfield 1.55 (tests/tools/chinese_calendar_oracle.py)
// rounded to the second; the months: the published calendar (lunar-python),
// the equation of time: Skyfield at the same UT.
TEST(ChineseCalendar, OfAMomentAfterTheNewYear) {
  const ChineseCalendar c = calendar_at(at("2024-02-10T12:00:00Z"));
  EXPECT_NEAR(c.equation_of_time, -14.180312947807465, 1e-5);
  const std::vector<SolarTerm> terms{{"lichun", 315, true, "2024-02-04T08:27:08+00:00"},
                                     {"yushui", 330, false, "2024-02-19T04:13:10+00:00"},
                                     {"jingzhe", 345, true, "2024-03-05T02:22:46+00:00"}};
  EXPECT_EQ(c.solar_terms, terms);
  const std::vector<LunarMonth> months{{2023, 12, false, "2024-01-11", 30},
                                       {2024, 1, false, "2024-02-10", 29}};
  EXPECT_EQ(c.lunar_months, months);
}

TEST(ChineseCalendar, TermsRunFromTheLastLichunToTheNextSectionalTerm) {
  const Moment lichun = at("2024-02-04T08:27:08Z");
  const ChineseCalendar after = calendar_at(lichun + kHourMicros);
  ASSERT_EQ(after.solar_terms.size(), 3u);
  const ChineseCalendar before = calendar_at(lichun - kHourMicros);
  ASSERT_EQ(before.solar_terms.size(), 25u);
  constexpr std::array<const char*, 24> names = {
      "lichun", "yushui", "jingzhe", "chunfen", "qingming", "guyu", "lixia", "xiaoman",
      "mangzhong", "xiazhi", "xiaoshu", "dashu", "liqiu", "chushu", "bailu", "qiufen",
      "hanlu", "shuangjiang", "lidong", "xiaoxue", "daxue", "dongzhi", "xiaohan", "dahan"};
  for (std::size_t i = 0; i < before.solar_terms.size(); ++i) {
    const SolarTerm& t = before.solar_terms[i];
    EXPECT_EQ(t.name, names[i % 24]);
    EXPECT_EQ(t.longitude, (315 + 15 * i) % 360);
    EXPECT_EQ(t.jie, t.longitude % 30 == 15);
  }
  // The previous lichun: JD 2459979.61288349 UT in the solar-term table
  // the engine's Ba Zi data was prepared with (an independent computation).
  EXPECT_EQ(before.solar_terms.front().utc, "2023-02-04T02:42:33+00:00");
  EXPECT_EQ(before.solar_terms.back().utc, "2024-02-04T08:27:08+00:00");
  // A moment at a sectional term's written instant goes on to the next one.
  const ChineseCalendar exact = calendar_at(at("2024-03-05T02:22:46Z"));
  ASSERT_EQ(exact.solar_terms.size(), 5u);
  EXPECT_EQ(exact.solar_terms.back().name, "qingming");
  // Just before lichun's written second: it is not yet in force.
  const ChineseCalendar edge = calendar_at(lichun - 1);
  EXPECT_EQ(edge.solar_terms.front().utc.substr(0, 4), "2023");
  EXPECT_EQ(edge.solar_terms.back().utc, "2024-02-04T08:27:08+00:00");
}

TEST(ChineseCalendar, LeapMonthRepeatsTheMonthBefore) {
  // 2020: leap month 4 from 2020-05-23 (published calendar, lunar-python).
  EXPECT_EQ(calendar_at(at("2020-06-01T00:00:00Z")).lunar_months,
            (std::vector<LunarMonth>{{2020, 4, true, "2020-05-23", 29}}));
  EXPECT_EQ(calendar_at(at("2020-05-21T00:00:00Z")).lunar_months,
            (std::vector<LunarMonth>{{2020, 4, false, "2020-04-23", 30},
                                     {2020, 4, true, "2020-05-23", 29}}));
}

TEST(ChineseCalendar, WeekAroundMonth11ReachesIntoTheNeighbouringLunarYears) {
  // Month 11 of 2023 begins 2023-12-13: a moment a day later brings in the
  // lunar year before, with its month 10.
  EXPECT_EQ(calendar_at(at("2023-12-14T00:00:00Z")).lunar_months,
            (std::vector<LunarMonth>{{2023, 10, false, "2023-11-13", 30},
                                     {2023, 11, false, "2023-12-13", 29}}));
  // Month 11 of 2024 begins 2024-12-01: two days before it, the next year.
  EXPECT_EQ(calendar_at(at("2024-11-29T12:00:00Z")).lunar_months,
            (std::vector<LunarMonth>{{2024, 10, false, "2024-11-01", 30},
                                     {2024, 11, false, "2024-12-01", 30}}));
}

// Every month of the ephemeris calendar, for moments a day either side of
// each new year and each leap month's start from 2001 to 2030, agrees with
// the built-in table of lunar years: its first day is that month's day 1,
// its last day that month's last.
TEST(ChineseCalendar, AgreesWithTheLunarYearTable) {
  std::vector<std::int64_t> days;
  for (std::int64_t d = 2451945; d < 2462866; ++d) {  // 2001-02-01 to 2030-12-31
    const auto date = lunar_date_of_day(d);
    if (date && date->day == 1 && (date->leap || date->month == 1)) {
      days.push_back(d - 1);
      days.push_back(d + 1);
    }
  }
  ASSERT_GT(days.size(), 70u);
  for (std::int64_t d : days) {
    // 04:00 UTC is noon in China.
    const Moment m = (d - kUnixEpochDayNumber) * kMicrosPerDay + 4 * kHourMicros;
    const ChineseCalendar c = calendar_at(m);
    ASSERT_FALSE(c.lunar_months.empty());
    for (const LunarMonth& month : c.lunar_months) {
      const auto start = day_number_of_date(month.start);
      ASSERT_TRUE(start.has_value());
      EXPECT_EQ(lunar_date_of_day(*start), (LunarDay{month.year, month.month, month.leap, 1}))
          << month.start;
      const auto last = lunar_date_of_day(*start + month.days - 1);
      ASSERT_TRUE(last.has_value());
      EXPECT_EQ(last->day, month.days) << month.start;
      EXPECT_NE(lunar_date_of_day(*start + month.days)->day, month.days + 1) << month.start;
    }
  }
}

// The built-in jie table holds each sectional term to the minute, from an
// independent solar-term computation on the same time data; the calendar's
// terms, rounded to the second, lie within half a minute of it (plus a
// second for the two computations' differences).
TEST(ChineseCalendar, AgreesWithTheJieTable) {
  int compared = 0;
  for (std::int32_t year = 2001; year <= 2030; ++year) {
    const Moment mid_year = moment_from_civil(year, 7, 1, 0, 0, 0, 0);
    for (Moment m : {mid_year - 180 * 24 * kHourMicros, mid_year}) {
      for (const SolarTerm& term : calendar_at(m).solar_terms) {
        if (!term.jie) continue;
        const Moment written = at(term.utc.c_str());
        const std::int32_t term_year = civil_from_moment(written).year;
        const std::uint8_t index = static_cast<std::uint8_t>(((term.longitude + 75) % 360) / 30);
        ASSERT_EQ(jie_names[index], term.name);
        const auto tabulated = jie_instant(term_year, index);
        ASSERT_TRUE(tabulated.has_value());
        EXPECT_LE(std::llabs(written - *tabulated), 31 * kSecondMicros) << term.utc;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 300);
}

// China days: 1929-01-01 00:00 at UTC+8 is JD 2425612.1666666665 UT; an
// instant before it is read at UTC+7:45:40, 14 min 20 s behind.
TEST(ChinaDayNumber, StandardTimeFrom1929AndLocalMeanTimeBefore) {
  struct Case {
    double jd;
    std::int64_t day;
  };
  // Day numbers: 1928-12-31 is 2425612, 1929-01-01 2425613, 1900-01-01 2415021.
  const Case cases[] = {
      {2425612.1666666665, 2425613},               // 1929-01-01 00:00 at UTC+8
      {2425612.1666666665 - 1e-9, 2425612},        // 23:45:40 of 1928-12-31, local mean time
      {2425612.1767, 2425613},                     // about 00:14 at UTC+8
      {2460351.17, 2460352},                       // 2024-02-11 00:04 at UTC+8
      {2460351.16, 2460351},                       // 2024-02-10 23:50 at UTC+8
      {2415020.5 - 0.32337962962962963 + 1e-6, 2415021},  // 1900-01-01 00:00 local mean time
      {2415020.5 - 0.32337962962962963 - 1e-6, 2415020},
      {std::nan(""), 0},
      {1e300, INT64_MAX},
      {-1e300, INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(china_day_number(c.jd), c.day) << c.jd;
}

TEST(ChineseCalendar, AbsentNearTheEndsOfTheKernels) {
  // The excerpt covers 1999-12-24 to 2031-01-30: the winter solstice before
  // 2000-12-01 and the one after 2030-12-25 lie outside it.
  for (const char* utc : {"2000-12-01T00:00:00Z", "2030-12-25T00:00:00Z", "1990-01-01T00:00:00Z"}) {
    const auto c = compute_chinese_calendar(testing::excerpt_kernel_set(), at(utc));
    ASSERT_TRUE(c.has_value()) << utc;
    EXPECT_FALSE(c->has_value()) << utc;
  }
  const auto none = compute_chinese_calendar(KernelSet{}, at("2024-02-10T12:00:00Z"));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

TEST(ChineseCalendar, KernelFaultFailsTheCalendar) {
  const double jd = 2460351.0;
  std::vector<Kernel> ks;
  ks.push_back(testing::open_test_kernel(
      testing::copy_records(testing::excerpt_kernel_set().kernels[0].spk, jd - 800, jd + 800, {301}),
      "no_moon"));
  KernelSet set;
  for (Kernel& k : ks) push_kernel(set, std::move(k));
  const auto c = compute_chinese_calendar(set, at("2024-02-10T12:00:00Z"));
  ASSERT_FALSE(c.has_value());
  ASSERT_TRUE(std::holds_alternative<SpkError>(c.error()));
  EXPECT_TRUE(std::holds_alternative<SpkNoSegment>(std::get<SpkError>(c.error())));
}

}  // namespace
}  // namespace pv
