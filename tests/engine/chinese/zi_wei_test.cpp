#include "engine/chinese/zi_wei.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace pv {
namespace {

Moment utc(const char* text) { return *parse_iso8601(text); }

SolarTerm term(const char* name, std::uint16_t longitude, const char* utc) {
  return SolarTerm{name, longitude, longitude % 30 == 15, utc};
}

// A birth on 2000-08-16 at 12:00 Beijing time (UTC+8): lunar 2000 month 7
// day 17, wu hour. Term instants and lunar months from lunar-python (its
// Beijing times less 8 hours).
ChineseCalendar august_2000() {
  return ChineseCalendar{
      0.0,
      {term("lichun", 315, "2000-02-04T12:40:24+00:00"),
       term("liqiu", 135, "2000-08-07T05:02:59+00:00"),
       term("bailu", 165, "2000-09-07T07:59:10+00:00")},
      {LunarMonth{2000, 7, false, "2000-07-31", 29}},
  };
}
constexpr const char* kAugust2000Birth = "2000-08-16T04:00:00Z";

// Leap month 2 of 2023 (from 2023-03-22, 29 days), from lunar-python.
ChineseCalendar leap_2023() {
  return ChineseCalendar{
      0.0,
      {term("lichun", 315, "2023-02-04T02:42:33+00:00"),
       term("qingming", 15, "2023-04-05T01:13:04+00:00"),
       term("lixia", 45, "2023-05-05T18:18:46+00:00")},
      {LunarMonth{2023, 2, true, "2023-03-22", 29}, LunarMonth{2023, 3, false, "2023-04-20", 29}},
  };
}

ZiWeiOptions civil(std::optional<std::string> sex = std::nullopt) {
  ZiWeiOptions o;
  o.solar_time = false;
  o.sex = std::move(sex);
  return o;
}

Result<ZiWeiChart> cast(const ChineseCalendar& calendar, const char* moment,
                        const ZiWeiOptions& options) {
  return compute_zi_wei(calendar, utc(moment), 116.4, 480.0, options);
}

std::string message(const EngineErrorKind& error) {
  return std::get<InvalidInput>(error).message;
}

std::vector<std::string_view> star_names(const Palace& p) {
  std::vector<std::string_view> out;
  for (const PalaceStar& s : p.stars) out.push_back(s.star);
  return out;
}

// The chart as iztro-py 0.5.0 casts lunar 2000-7-17 at the wu hour for a
// male: life and body at yin, earth bureau 5, life master lu_cun, body master
// wen_chang; the life palace holds zi_wei (wang) and tian_fu (miao) with
// tian_ma, has stem wu and the first decade 5 to 14.
TEST(ComputeZiWei, ChartAgreesWithAnIndependentLibrary) {
  const auto chart = cast(august_2000(), kAugust2000Birth, civil("male"));
  ASSERT_TRUE(chart.has_value()) << message(chart.error());
  EXPECT_EQ(chart->lunar_date.year, 2000);
  EXPECT_EQ(chart->lunar_date.month, 7);
  EXPECT_EQ(chart->lunar_date.day, 17);
  EXPECT_EQ(chart->month, 7);
  EXPECT_EQ(chart->hour_branch, 6);
  EXPECT_EQ(chart->life_palace, 2);
  EXPECT_EQ(chart->body_palace, 2);
  EXPECT_EQ(chart->bureau.element, "earth");
  EXPECT_EQ(chart->bureau.number, 5);
  EXPECT_EQ(chart->life_master, "lu_cun");
  EXPECT_EQ(chart->body_master, "wen_chang");
  EXPECT_EQ(chart->decade_forward, true);

  const Palace& life = chart->palaces[0];
  EXPECT_EQ(life.name, "life");
  EXPECT_EQ(life.branch, 2);
  EXPECT_EQ(life.stem, 4);
  EXPECT_TRUE(life.is_body);
  ASSERT_EQ(star_names(life), (std::vector<std::string_view>{"zi_wei", "tian_fu", "tian_ma"}));
  EXPECT_EQ(life.stars[0].kind, "major");
  EXPECT_EQ(life.stars[0].brightness, "wang");
  EXPECT_EQ(life.stars[1].brightness, "miao");
  EXPECT_EQ(life.stars[2].kind, "auxiliary");
  EXPECT_EQ(life.stars[2].brightness, std::nullopt);
  EXPECT_EQ(life.minor_stars, (std::vector<std::string_view>{"jie_shen", "san_tai", "tian_wu",
                                                             "tian_chu", "yin_sha", "tian_ku"}));
  ASSERT_TRUE(life.decade);
  EXPECT_EQ(life.decade->start, 5);
  EXPECT_EQ(life.decade->end, 14);
  ASSERT_TRUE(life.small_limit_ages);
  EXPECT_EQ((*life.small_limit_ages)[0], 5);
  EXPECT_EQ(life.gods.life_stage, "sickness");
  EXPECT_EQ(life.gods.boshi, "fei_lian");
  EXPECT_EQ(life.gods.suiqian, "diao_ke");
  EXPECT_EQ(life.gods.jiangqian, "sui_yi");

  // Palace order runs back through the branches: siblings at chou, spouse at zi.
  EXPECT_EQ(chart->palaces[1].name, "siblings");
  EXPECT_EQ(chart->palaces[1].branch, 1);
  EXPECT_EQ(star_names(chart->palaces[2]), (std::vector<std::string_view>{"po_jun"}));
  // The health palace (you) holds tian_tong with the year's ji, and qing_yang.
  const Palace& health = chart->palaces[5];
  EXPECT_EQ(health.branch, 9);
  ASSERT_EQ(star_names(health), (std::vector<std::string_view>{"tian_tong", "qing_yang"}));
  EXPECT_EQ(health.stars[0].transformation, "ji");
  EXPECT_EQ(health.stars[1].kind, "malefic");
  EXPECT_EQ(health.stars[1].brightness, "xian");
  EXPECT_EQ(health.stars[1].transformation, std::nullopt);

  const std::array<std::string_view, 4> palaces{"children", "wealth", "parents", "health"};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(chart->transformations[k].palace, palaces[k]);
  // The life palace's stem wu flies the lu of tan_lang, which stands in the
  // fortune palace (chen).
  EXPECT_EQ(life.flying[0].star, "tan_lang");
  EXPECT_EQ(life.flying[0].palace, "fortune");
  EXPECT_EQ(chart->horoscope, std::nullopt);
}

TEST(ComputeZiWei, WithoutASexNoDirectionalRings) {
  const auto chart = cast(august_2000(), kAugust2000Birth, civil(""));
  ASSERT_TRUE(chart.has_value());
  EXPECT_EQ(chart->decade_forward, std::nullopt);
  for (const Palace& p : chart->palaces) {
    EXPECT_EQ(p.gods.life_stage, std::nullopt);
    EXPECT_EQ(p.gods.boshi, std::nullopt);
    EXPECT_FALSE(p.gods.suiqian.empty());
    EXPECT_EQ(p.decade, std::nullopt);
    EXPECT_EQ(p.small_limit_ages, std::nullopt);
  }
  ZiWeiOptions with_year = civil();
  with_year.year = 2024;
  const auto horoscope = cast(august_2000(), kAugust2000Birth, with_year);
  ASSERT_TRUE(horoscope.has_value());
  ASSERT_TRUE(horoscope->horoscope);
  EXPECT_EQ(horoscope->horoscope->decade, std::nullopt);
  EXPECT_FALSE(horoscope->horoscope->childhood);
  EXPECT_EQ(horoscope->horoscope->small_limit, std::nullopt);
  EXPECT_EQ(horoscope->horoscope->yearly.branch, 4);
}

TEST(ComputeZiWei, LeapMonthFromItsSixteenthDay) {
  struct Case {
    const char* what;
    const char* moment;
    const char* rule;
    std::uint8_t month;
  };
  // 2023-04-06 is day 16 of leap month 2, 2023-04-05 day 15 (04:00 UTC is
  // noon in Beijing).
  const Case cases[] = {
      {"day 16 under split", "2023-04-06T04:00:00Z", "split", 3},
      {"day 16 under the empty rule", "2023-04-06T04:00:00Z", "", 3},
      {"day 16 under same", "2023-04-06T04:00:00Z", "same", 2},
      {"day 15 under split", "2023-04-05T04:00:00Z", "split", 2},
  };
  for (const Case& c : cases) {
    ZiWeiOptions o = civil();
    o.leap_month = c.rule;
    const auto chart = cast(leap_2023(), c.moment, o);
    ASSERT_TRUE(chart.has_value()) << c.what;
    EXPECT_TRUE(chart->lunar_date.leap) << c.what;
    EXPECT_EQ(chart->month, c.month) << c.what;
  }
  // A leap twelfth month from its 16th day places as month 1.
  ChineseCalendar leap_twelfth = leap_2023();
  leap_twelfth.lunar_months[0].month = 12;
  ZiWeiOptions o = civil();
  const auto chart = cast(leap_twelfth, "2023-04-06T04:00:00Z", o);
  ASSERT_TRUE(chart.has_value());
  EXPECT_EQ(chart->month, 1);
}

struct FailureCase {
  const char* what;
  ChineseCalendar calendar;
  ZiWeiOptions options;
  std::string message;
};

TEST(ComputeZiWei, FailuresInOrder) {
  const auto with = [](auto change) {
    ZiWeiOptions o = civil();
    change(o);
    return o;
  };
  ChineseCalendar no_months = august_2000();
  no_months.lunar_months.clear();
  ChineseCalendar month_13 = august_2000();
  month_13.lunar_months[0].month = 13;
  ChineseCalendar month_0 = august_2000();
  month_0.lunar_months[0].month = 0;
  // The raw number is refused, even on a leap month past its 16th day that
  // the split rule would renumber.
  ChineseCalendar leap_13 = august_2000();
  leap_13.lunar_months[0] = LunarMonth{2000, 13, true, "2000-07-31", 29};
  ChineseCalendar bad_term = august_2000();
  bad_term.solar_terms[0].utc = "soon";

  const FailureCase cases[] = {
      {"leap_month is compared exactly", august_2000(),
       with([](ZiWeiOptions& o) { o.leap_month = "Same"; }),
       "leap_month must be \"split\" or \"same\""},
      {"leap_month before sex", august_2000(), with([](ZiWeiOptions& o) {
         o.leap_month = "x";
         o.sex = "x";
       }),
       "leap_month must be \"split\" or \"same\""},
      {"sex is compared exactly", august_2000(), with([](ZiWeiOptions& o) { o.sex = "Male"; }),
       "sex must be \"male\" or \"female\""},
      {"sex before zi_hour", august_2000(), with([](ZiWeiOptions& o) {
         o.sex = "x";
         o.zi_hour = "x";
       }),
       "sex must be \"male\" or \"female\""},
      {"zi_hour through the Ba Zi chart", august_2000(),
       with([](ZiWeiOptions& o) { o.zi_hour = "next_day "; }),
       "zi_hour must be \"next_day\" or \"split\""},
      {"a bad term instant", bad_term, civil(), "invalid UTC date-time: soon"},
      {"no month holds the birth day", no_months, civil(),
       "the calendar does not cover the birth date"},
      {"month 13", month_13, civil(), "lunar month 13 is out of range"},
      {"month 0", month_0, civil(), "lunar month 0 is out of range"},
      {"leap month 13", leap_13, civil(), "lunar month 13 is out of range"},
      {"a date with a time", august_2000(),
       with([](ZiWeiOptions& o) { o.date = "2024-06-15T00:00"; }), "date must be YYYY-MM-DD"},
      {"a date past the lunar table", august_2000(),
       with([](ZiWeiOptions& o) { o.date = "2101-01-29"; }),
       "date is outside the lunar years 1900-2100"},
      {"a date before it", august_2000(), with([](ZiWeiOptions& o) { o.date = "1900-01-30"; }),
       "date is outside the lunar years 1900-2100"},
  };
  for (const FailureCase& c : cases) {
    const auto chart = cast(c.calendar, kAugust2000Birth, c.options);
    ASSERT_FALSE(chart.has_value()) << c.what;
    EXPECT_EQ(message(chart.error()), c.message) << c.what;
  }
}

ZiWeiOptions horoscope_options(std::optional<std::int32_t> year,
                               std::optional<std::string> date) {
  ZiWeiOptions o = civil("male");
  o.year = year;
  o.date = std::move(date);
  return o;
}

// Against iztro-py 0.5.0's horoscope of 2024-06-15 for the 2000 chart: the
// decade at chen with stem geng, the year jia chen, the small limit at xu.
TEST(ComputeZiWei, HoroscopeOfADate) {
  const auto chart = cast(august_2000(), kAugust2000Birth, horoscope_options(1990, "2024-06-15"));
  ASSERT_TRUE(chart.has_value()) << message(chart.error());
  const Horoscope& h = *chart->horoscope;
  EXPECT_EQ(h.year, 2024);  // the date's lunar year, not the option's
  EXPECT_EQ(h.nominal_age, 25);
  ASSERT_TRUE(h.decade);
  EXPECT_FALSE(h.childhood);
  EXPECT_EQ(h.decade->branch, 4);
  EXPECT_EQ(h.decade->stem, 6);
  EXPECT_EQ(h.decade->transformations[0].star, "tai_yang");
  EXPECT_EQ(h.small_limit, 10);
  EXPECT_EQ(h.yearly.branch, 4);
  EXPECT_EQ(h.yearly.stem, 0);
  EXPECT_EQ(h.yearly.palaces[0].god, "life");
  EXPECT_EQ(h.yearly.palaces[0].branch, 4);
  // Both horoscope rings run forward from the year: sui_jian at chen.
  EXPECT_EQ(h.suiqian[0].branch, 4);
  EXPECT_EQ(h.suiqian[1].branch, 5);
  EXPECT_EQ(h.jiangqian[0].branch, 0);
  EXPECT_EQ(h.jiangqian[1].branch, 1);
  EXPECT_EQ(h.date, "2024-06-15");
  ASSERT_TRUE(h.lunar_date);
  EXPECT_EQ(h.lunar_date->year, 2024);
  EXPECT_EQ(h.lunar_date->month, 5);
  EXPECT_EQ(h.lunar_date->day, 10);
  EXPECT_EQ(h.lunar_date->animal, "dragon");
  // Month 5 counted from the year's first month, set back by the birth month
  // (7) and on by the birth hour (wu): (6 - 7 + 5 + 4) mod 12 = shen, stem
  // geng; the day layer runs on from there by the lunar day (10) to si and
  // takes the day's own stem (geng xu day).
  ASSERT_TRUE(h.monthly && h.daily);
  EXPECT_EQ(h.monthly->branch, 8);
  EXPECT_EQ(h.monthly->stem, 6);
  EXPECT_EQ(h.monthly->stars[7].branch, 8);  // tian_ma by (5 + 1) = wu
  EXPECT_EQ(h.daily->branch, 5);
  EXPECT_EQ(h.daily->stem, 6);
  EXPECT_EQ(h.daily->stars[7].branch, 8);  // tian_ma by xu
}

TEST(ComputeZiWei, HoroscopeOfAYear) {
  struct Case {
    const char* what;
    std::int32_t year;
    std::int64_t age;
    std::optional<std::uint8_t> decade_branch;
    bool childhood;
    std::optional<std::uint8_t> small_limit;
  };
  // Bureau 5: ages 1 to 4 are childhood years in the life, wealth, health and
  // spouse palaces (branches yin, xu, you, zi); age 5 opens the first decade.
  // The small limits (as iztro-py gives them) start at xu with age 1.
  const Case cases[] = {
      {"childhood year 1", 2000, 1, 2, true, 10},
      {"childhood year 2", 2001, 2, 10, true, 11},
      {"childhood year 4", 2003, 4, 0, true, 1},
      {"first decade", 2004, 5, 2, false, 2},
      {"last decade", 2123, 124, 1, false, std::nullopt},
      {"past the twelfth decade", 2124, 125, std::nullopt, false, std::nullopt},
      {"the year before birth", 1999, 0, std::nullopt, false, std::nullopt},
      {"a year far off", -2147483647 - 1, -2147485647LL, std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto chart = cast(august_2000(), kAugust2000Birth, horoscope_options(c.year, {}));
    ASSERT_TRUE(chart.has_value()) << c.what;
    const Horoscope& h = *chart->horoscope;
    EXPECT_EQ(h.nominal_age, c.age) << c.what;
    EXPECT_EQ(h.decade.has_value(), c.decade_branch.has_value()) << c.what;
    if (h.decade && c.decade_branch) EXPECT_EQ(h.decade->branch, *c.decade_branch) << c.what;
    EXPECT_EQ(h.childhood, c.childhood) << c.what;
    EXPECT_EQ(h.small_limit, c.small_limit) << c.what;
    EXPECT_EQ(h.date, std::nullopt);
    EXPECT_EQ(h.monthly, std::nullopt);
  }
}

// The August 2000 calendar with its month renumbered: a geng year's month 1
// at the wu hour puts the life palace at shen with a water bureau (2), month 5
// at zi with a fire bureau (6).
ChineseCalendar renumbered(std::uint8_t month) {
  ChineseCalendar c = august_2000();
  c.lunar_months[0].month = month;
  return c;
}

TEST(ComputeZiWei, ChildhoodYearsBeforeTheFirstDecade) {
  struct Case {
    const char* what;
    std::uint8_t month;
    std::int32_t year;
    std::uint8_t decade_branch;
    bool childhood;
  };
  const Case cases[] = {
      {"bureau 2, age 1: childhood in the life palace", 1, 2000, 8, true},
      {"bureau 2, age 2: the life palace's decade", 1, 2001, 8, false},
      {"bureau 6, age 1: life", 5, 2000, 0, true},
      {"bureau 6, age 2: wealth", 5, 2001, 8, true},
      {"bureau 6, age 3: health", 5, 2002, 7, true},
      {"bureau 6, age 4: spouse", 5, 2003, 10, true},
      {"bureau 6, age 5: fortune", 5, 2004, 2, true},
      {"bureau 6, age 6: the first decade", 5, 2005, 0, false},
  };
  for (const Case& c : cases) {
    const auto chart =
        cast(renumbered(c.month), kAugust2000Birth, horoscope_options(c.year, {}));
    ASSERT_TRUE(chart.has_value()) << c.what;
    EXPECT_EQ(chart->bureau.number, c.month == 1 ? 2 : 6) << c.what;
    ASSERT_TRUE(chart->horoscope->decade) << c.what;
    EXPECT_EQ(chart->horoscope->decade->branch, c.decade_branch) << c.what;
    EXPECT_EQ(chart->horoscope->childhood, c.childhood) << c.what;
  }
  // A decade from the first year of the age: bureau 2 opens the life palace
  // at 2 to 11.
  const auto chart = cast(renumbered(1), kAugust2000Birth, civil("male"));
  EXPECT_EQ(chart->palaces[0].decade->start, 2);
  EXPECT_EQ(chart->palaces[0].decade->end, 11);
}

TEST(ComputeZiWei, DecadeDirectionBySexAndYear) {
  // Geng is a yang stem: a male goes forward (the second decade at life + 1),
  // a female backward (at life - 1).
  const auto male = cast(august_2000(), kAugust2000Birth, civil("male"));
  const auto female = cast(august_2000(), kAugust2000Birth, civil("female"));
  ASSERT_TRUE(male.has_value() && female.has_value());
  EXPECT_EQ(male->decade_forward, true);
  EXPECT_EQ(female->decade_forward, false);
  const auto second_decade = [](const ZiWeiChart& c) {
    for (const Palace& p : c.palaces)
      if (p.decade->start == 15) return p.branch;
    return std::uint8_t{255};
  };
  EXPECT_EQ(second_decade(*male), 3);
  EXPECT_EQ(second_decade(*female), 1);
  // The life-stage and boshi rings turn with the direction, both from shen
  // (earth bureau; lu_cun of geng): at chou the sixth of each forward (as
  // iztro-py lays them for a male), the eighth backward (as it lays them for a
  // female); suiqian does not turn.
  EXPECT_EQ(male->palaces[1].gods.life_stage, "decline");
  EXPECT_EQ(female->palaces[1].gods.life_stage, "death");
  EXPECT_EQ(male->palaces[1].gods.boshi, "zou_shu");
  EXPECT_EQ(female->palaces[1].gods.boshi, "xi_shen");
  EXPECT_EQ(male->palaces[1].gods.suiqian, female->palaces[1].gods.suiqian);
}

TEST(ComputeZiWei, HoroscopeDatesAtTheEndsOfTheLunarTable) {
  const auto last = cast(august_2000(), kAugust2000Birth, horoscope_options({}, "2101-01-28"));
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->horoscope->year, 2100);
  EXPECT_EQ(last->horoscope->lunar_date->month, 12);
  const auto first = cast(august_2000(), kAugust2000Birth, horoscope_options({}, "1900-01-31"));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->horoscope->nominal_age, -99);
}

TEST(ComputeZiWei, HoroscopeMonthOfALeapMonth) {
  // 2023-04-06 is day 16 of leap month 2: the monthly layer takes month 3
  // even under "same"; a day before, month 2.
  ZiWeiOptions same = horoscope_options({}, "2023-04-06");
  same.leap_month = "same";
  const auto late = cast(august_2000(), kAugust2000Birth, same);
  same.date = "2023-04-05";
  const auto early = cast(august_2000(), kAugust2000Birth, same);
  ASSERT_TRUE(late.has_value() && early.has_value());
  EXPECT_TRUE(late->horoscope->lunar_date->leap);
  // Year gui mao (Yh 3): month m lies at (6 - 7 + m + 3) mod 12.
  EXPECT_EQ(late->horoscope->monthly->branch, 5);
  EXPECT_EQ(early->horoscope->monthly->branch, 4);
}

TEST(ComputeZiWei, JsonKeys) {
  const auto chart = cast(august_2000(), kAugust2000Birth, horoscope_options({}, "2024-06-15"));
  ASSERT_TRUE(chart.has_value());
  std::string text;
  JsonWriter w(text);
  zi_wei_chart_to_json(w, *chart);
  const auto value = read_json(text);
  ASSERT_TRUE(value.has_value()) << value.error();
  const auto keys = [](const JsonValue& v) {
    std::vector<std::string> out;
    for (const JsonMember& m : v.as_object()->members) out.push_back(m.key);
    return out;
  };
  EXPECT_EQ(keys(*value),
            (std::vector<std::string>{"time_basis", "zi_hour", "lunar_date", "month",
                                      "hour_branch", "life_palace", "body_palace", "bureau",
                                      "life_master", "body_master", "palaces", "transformations",
                                      "decade_direction", "horoscope"}));
  const JsonValue& palace = value->as_object()->find("palaces")->as_array()->front();
  EXPECT_EQ(keys(palace),
            (std::vector<std::string>{"name", "branch", "stem", "is_body", "stars", "decade",
                                      "small_limit_ages", "minor_stars", "gods", "flying"}));
  const JsonValue& horoscope = *value->as_object()->find("horoscope");
  EXPECT_EQ(keys(horoscope),
            (std::vector<std::string>{"year", "nominal_age", "decade", "childhood",
                                      "small_limit", "yearly", "suiqian", "jiangqian", "date",
                                      "lunar_date", "monthly", "daily"}));
  EXPECT_EQ(keys(*horoscope.as_object()->find("yearly")),
            (std::vector<std::string>{"branch", "stem", "palaces", "transformations", "stars"}));
  EXPECT_NE(text.find("\"life_palace\":\"yin\""), std::string::npos);
  EXPECT_NE(text.find("\"bureau\":{\"element\":\"earth\",\"number\":5}"), std::string::npos);
  EXPECT_NE(text.find("{\"star\":\"zi_wei\",\"kind\":\"major\",\"brightness\":\"wang\","
                      "\"transformation\":null}"),
            std::string::npos);
  EXPECT_NE(text.find("\"gods\":{\"life_stage\":\"sickness\",\"boshi\":\"fei_lian\","
                      "\"suiqian\":\"diao_ke\",\"jiangqian\":\"sui_yi\"}"),
            std::string::npos);
}

}  // namespace
}  // namespace pv
