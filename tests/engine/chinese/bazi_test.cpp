/*
 * Runs compute_bazi on hand-built ChineseCalendar values and checks the pillars, lunar dates, luck
 * and flow pillars, JSON output and error messages it yields. Helpers build calendars for a birth
 * in May 2024 and one in January 2024, and BaziOptions set to civil time with a chosen zi_hour
 * rule. message unwraps the InvalidInput text from a failure. Most calls pass longitude 116.4 and
 * a 480-minute offset, and tests compare sixty-cycle indices, JSON key order and values, the order
 * in which bad input is reported, and how extreme offsets and instants saturate.
 */
#include "engine/chinese/bazi.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

namespace pv {
namespace {

// Dereferences the parse result without checking it, so callers must pass well-formed ISO 8601
// text.
Moment utc(const char* text) { return *parse_iso8601(text); }

// A term counts as a jie when its longitude is an odd multiple of 15. For example, lixia at 45 has
// 45 % 30 == 15, but xiaoman at 60 does not.
SolarTerm term(const char* name, std::uint16_t longitude, const char* utc) {
  return SolarTerm{name, longitude, longitude % 30 == 15, utc};
}

// The calendar of a birth in May 2024 as the engine writes it: the terms
// from the last lichun to the first jie after the birth, the lunar months
// around it. Term instants are lunar-python's (Beijing time less 8 hours),
// months from its lunar calendar.
ChineseCalendar may_2024() {
  // 3.6 is the equation of time in minutes. Solar time runs at 4 minutes per degree of longitude
  // plus this value, 4 × 116.4 + 3.6 = 469.2 minutes, which is 10.8 minutes behind the 480-minute
  // civil offset. That is how 10:30 civil becomes 10:19:12 solar.
  return ChineseCalendar{
      3.6,
      {term("lichun", 315, "2024-02-04T08:27:07+00:00"),
       term("yushui", 330, "2024-02-19T04:13:12+00:00"),
       term("jingzhe", 345, "2024-03-05T02:22:45+00:00"),
       term("chunfen", 0, "2024-03-20T03:06:25+00:00"),
       term("qingming", 15, "2024-04-04T07:02:17+00:00"),
       term("guyu", 30, "2024-04-19T13:59:47+00:00"),
       term("lixia", 45, "2024-05-05T00:10:05+00:00"),
       term("xiaoman", 60, "2024-05-20T12:59:31+00:00"),
       term("mangzhong", 75, "2024-06-05T04:09:54+00:00")},
      {LunarMonth{2024, 1, false, "2024-02-10", 29}, LunarMonth{2024, 3, false, "2024-04-09", 29},
       LunarMonth{2024, 4, false, "2024-05-08", 29}},
  };
}

// January 2024, between xiaohan and lichun.
ChineseCalendar january_2024() {
  // The first term is the 2023 lichun and the last the 2024 lichun, so a birth on 2024-01-20 still
  // falls under the 2023 year pillar (cycle 39).
  return ChineseCalendar{
      -10.5,
      {term("lichun", 315, "2023-02-04T02:42:33+00:00"),
       term("daxue", 255, "2023-12-07T09:32:55+00:00"),
       term("dongzhi", 270, "2023-12-22T03:27:20+00:00"),
       term("xiaohan", 285, "2024-01-05T20:49:22+00:00"),
       term("dahan", 300, "2024-01-20T14:07:22+00:00"),
       term("lichun", 315, "2024-02-04T08:27:07+00:00")},
      {LunarMonth{2023, 12, false, "2024-01-11", 30}},
  };
}

// With the default empty zi_hour, the cases behave as next_day, and the JSON reports zi_hour as
// next_day. solar_time false makes the hour pillar read the civil clock.
BaziOptions civil(std::string zi_hour = "") {
  BaziOptions o;
  o.zi_hour = std::move(zi_hour);
  o.solar_time = false;
  return o;
}

// std::get throws if the error holds any other alternative, and gtest reports the throw as a test
// failure.
std::string message(const EngineErrorKind& error) {
  return std::get<InvalidInput>(error).message;
}

// Each pillar is a sixty-cycle index whose stem is the index mod 10; the test takes the day master
// as day % 10.
struct PillarsCase {
  const char* name;
  ChineseCalendar (*calendar)();
  const char* moment;
  BaziOptions options;
  std::uint8_t year, month, day, hour;  // cycle indices
  std::int32_t lunar_year;
  std::uint8_t lunar_month, lunar_day;
};

// Pillars and lunar dates from lunar-python's EightChar (sect 1 is next_day,
// sect 2 split) at Beijing time, UTC+8, longitude 116.4.
TEST(ComputeBazi, PillarsAgreeWithTheOracle) {
  // Same as civil() except that the hour pillar reads local solar time instead of the civil clock.
  BaziOptions solar = civil();
  solar.solar_time = true;
  const PillarsCase cases[] = {
      {"10:30 local", may_2024, "2024-05-15T02:30:00Z", civil(), 40, 5, 15, 5, 2024, 4, 8},
      {"23:30 next_day: next date, zi hour", may_2024, "2024-05-15T15:30:00Z",
       civil("next_day"), 40, 5, 16, 12, 2024, 4, 9},
      {"23:30 split: own date, the next day's zi stem", may_2024, "2024-05-15T15:30:00Z",
       civil("split"), 40, 5, 15, 12, 2024, 4, 8},
      {"00:30 next_day", may_2024, "2024-05-15T16:30:00Z", civil(), 40, 5, 16, 12, 2024, 4, 9},
      // On a ji day the zi hour is jia-zi; in a jia year the yin month is bing-yin.
      {"00:30 of a ji day", may_2024, "2024-05-14T16:30:00Z", civil(), 40, 5, 15, 0, 2024, 4, 8},
      {"yin month of a jia year", may_2024, "2024-02-20T04:00:00Z", civil(), 40, 2, 50, 6, 2024,
       1, 11},
      {"00:30 split", may_2024, "2024-05-15T16:30:00Z", civil("split"), 40, 5, 16, 12, 2024, 4,
       9},
      // Civil 23:05 is solar 22:54:12 (4 x 116.4 + 3.6 minutes): still hai.
      {"solar time", may_2024, "2024-05-15T15:05:00Z", solar, 40, 5, 15, 11, 2024, 4, 8},
      {"after xiaohan, before lichun", january_2024, "2024-01-20T04:00:00Z", civil(), 39, 1,
       19, 54, 2023, 12, 10},
  };
  for (const PillarsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 116.4 is the longitude in degrees and 480.0 the UTC+8 offset in minutes. Each case builds
    // its calendar afresh by calling the function pointer.
    const auto chart = compute_bazi(c.calendar(), utc(c.moment), 116.4, 480.0, c.options);
    ASSERT_TRUE(chart.has_value()) << message(chart.error());
    EXPECT_EQ(chart->year.cycle, c.year);
    EXPECT_EQ(chart->month.cycle, c.month);
    EXPECT_EQ(chart->day.cycle, c.day);
    EXPECT_EQ(chart->hour.cycle, c.hour);
    EXPECT_EQ(chart->day_master, c.day % 10);
    // The day pillar never carries a ten god, whereas the flow day pillar in WritesTheWholeChart
    // does.
    EXPECT_FALSE(chart->day.ten_god.has_value());
    ASSERT_TRUE(chart->lunar_date.has_value());
    EXPECT_EQ(chart->lunar_date->year, c.lunar_year);
    EXPECT_EQ(chart->lunar_date->month, c.lunar_month);
    EXPECT_EQ(chart->lunar_date->day, c.lunar_day);
  }
}

// Turns a full chart with luck, annual and flow pillars into JSON. It checks the exact top-level
// key order, then reads individual values back through the JSON reader.
TEST(ComputeBazi, WritesTheWholeChart) {
  BaziOptions o = civil();
  o.sex = "male";
  o.luck_pillars = 1;
  o.year = 2025;
  o.date = "2024-06-10";
  const auto chart = compute_bazi(may_2024(), utc("2024-05-15T02:30:00Z"), 116.4, 480.0, o);
  ASSERT_TRUE(chart.has_value()) << message(chart.error());
  std::string out;
  JsonWriter w(out);
  bazi_chart_to_json(w, *chart);
  const auto json = read_json(out);
  ASSERT_TRUE(json.has_value());
  const JsonObject& root = *json->as_object();
  std::vector<std::string> keys;
  for (const JsonMember& m : root.members) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "time_basis", "zi_hour", "civil_time", "solar_time", "year", "month", "day",
                      "hour", "day_master", "day_master_element", "elements", "month_term",
                      "next_term", "lunar_date", "luck", "annual", "flow"}));
  // The element sums of jia-chen, ji-si, ji-mao, ji-si, by hand; earth adds
  // up to 3.8000000000000003 in floating point.
  EXPECT_EQ(write_json(*root.find("elements")),
            "{\"wood\":2.3,\"fire\":1.2,\"earth\":3.8,\"metal\":0.6,\"water\":0.1}");
  EXPECT_EQ(*root.find("time_basis")->as_string(), "civil");
  EXPECT_EQ(*root.find("zi_hour")->as_string(), "next_day");
  EXPECT_EQ(*root.find("civil_time")->as_string(), "2024-05-15T10:30:00");
  // The civil time 10:30 less the 10.8 minutes worked for may_2024 gives 10:19:12.
  EXPECT_EQ(*root.find("solar_time")->as_string(), "2024-05-15T10:19:12");
  EXPECT_EQ(*root.find("day_master")->as_string(), "ji");
  EXPECT_EQ(*root.find("day_master_element")->as_string(), "earth");
  EXPECT_EQ(write_json(*root.find("month_term")),
            "{\"name\":\"lixia\",\"utc\":\"2024-05-05T00:10:05+00:00\"}");
  EXPECT_EQ(write_json(*root.find("next_term")),
            "{\"name\":\"mangzhong\",\"utc\":\"2024-06-05T04:09:54+00:00\"}");
  EXPECT_EQ(write_json(*root.find("lunar_date")),
            "{\"year\":2024,\"month\":4,\"leap\":false,\"day\":8,\"year_stem\":\"jia\","
            "\"year_branch\":\"chen\",\"animal\":\"dragon\"}");
  // Forward (a male, yang year): 21 d 1 h 39 min 54 s to mangzhong, three days
  // a year; the luck pillar follows the ji-si month: geng-wu (lunar-python's
  // first da yun).
  const JsonObject& luck = *root.find("luck")->as_object();
  EXPECT_EQ(*luck.find("direction")->as_string(), "forward");
  // 1 h 39 min 54 s is 5994 s, or 0.069375 days. The span of 21.069375 days divided by three days
  // a year gives 7.023125.
  EXPECT_EQ(luck.find("start_age")->as_number(), 7.023125);
  const JsonObject& first = *(*luck.find("pillars")->as_array())[0].as_object();
  EXPECT_EQ(*first.find("start")->as_string(), "2031-05-24T05:53:50.407620+00:00");
  EXPECT_EQ(*first.find("end")->as_string(), "2041-05-23T16:01:22.567620+00:00");
  EXPECT_EQ(*first.find("pillar")->as_object()->find("stem")->as_string(), "geng");
  EXPECT_EQ(*first.find("pillar")->as_object()->find("branch")->as_string(), "wu");
  // The annual pillar of 2025 is (2025 − 4) mod 60 = 41, the same rule AnnualPillarOfAnyYear works
  // for a negative year.
  EXPECT_EQ(*root.find("annual")->as_object()->find("cycle")->as_number(), 41);  // yi-si
  // lunar-python at 2024-06-10 12:00: jia-chen year, geng-wu month, yi-si day.
  const JsonObject& flow = *root.find("flow")->as_object();
  EXPECT_EQ(*flow.find("date")->as_string(), "2024-06-10");
  EXPECT_EQ(flow.find("year")->as_object()->find("cycle")->as_number(), 40);
  EXPECT_EQ(flow.find("month")->as_object()->find("cycle")->as_number(), 6);
  EXPECT_EQ(flow.find("day")->as_object()->find("cycle")->as_number(), 41);
  EXPECT_FALSE(flow.find("day")->as_object()->find("ten_god")->is_null());
  // This instant is written to the whole minute and differs by six seconds from mangzhong in the
  // passed calendar, so the flow month term does not come from that calendar's term list.
  EXPECT_EQ(write_json(*flow.find("month_term")),
            "{\"name\":\"mangzhong\",\"utc\":\"2024-06-05T04:10:00+00:00\"}");
}

TEST(ComputeBazi, LuckRunsBackwardForAFemaleOfAYangYear) {
  BaziOptions o = civil();
  o.sex = "female";
  o.luck_pillars = 2;
  const auto chart = compute_bazi(may_2024(), utc("2024-05-15T02:30:00Z"), 116.4, 480.0, o);
  ASSERT_TRUE(chart.has_value());
  ASSERT_TRUE(chart->luck.has_value());
  EXPECT_FALSE(chart->luck->forward);
  // Ten days 2 h 19 min 55 s since lixia, three days a year.
  EXPECT_EQ(chart->luck->start_age, 3.365721450617284);
  ASSERT_EQ(chart->luck->pillars.size(), 2u);
  // Running backward steps down from the ji-si month, index 5, so the pillars are 4 and then 3.
  // Forward luck would start at 6, geng-wu.
  EXPECT_EQ(chart->luck->pillars[0].pillar.cycle, 4);  // wu-chen
  EXPECT_EQ(chart->luck->pillars[1].pillar.cycle, 3);  // ding-mao
  // Each luck pillar spans ten years, so the second pillar starts exactly ten years after the
  // first.
  EXPECT_EQ(chart->luck->pillars[1].start_age, 13.365721450617285);
  EXPECT_EQ(format_iso8601(chart->luck->pillars[1].start),
            "2037-09-25T19:54:32.275017+00:00");
  // The pillars abut, with no gap or overlap, so each one's end is the next one's start.
  EXPECT_EQ(chart->luck->pillars[1].start, chart->luck->pillars[0].end);

  // Asking for zero pillars still yields a luck section, with its direction and start age but an
  // empty list. An empty sex drops the luck section altogether.
  o.luck_pillars = 0;
  const auto none = compute_bazi(may_2024(), utc("2024-05-15T02:30:00Z"), 116.4, 480.0, o);
  ASSERT_TRUE(none->luck.has_value());
  EXPECT_TRUE(none->luck->pillars.empty());
  o.sex = "";
  EXPECT_FALSE(compute_bazi(may_2024(), utc("2024-05-15T02:30:00Z"), 116.4, 480.0, o)
                   ->luck.has_value());
}

// The written instant of a jie belongs to the month that jie opens. One second earlier still falls
// in the month before.
TEST(ComputeBazi, AJieInstantOpensItsMonth) {
  const auto at = compute_bazi(may_2024(), utc("2024-05-05T00:10:05Z"), 116.4, 480.0, civil());
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->month_term.name, "lixia");
  EXPECT_EQ(at->next_term.name, "mangzhong");
  EXPECT_EQ(at->month.branch, 5);  // si
  const auto before =
      compute_bazi(may_2024(), utc("2024-05-05T00:10:04Z"), 116.4, 480.0, civil());
  EXPECT_EQ(before->month_term.name, "qingming");
  EXPECT_EQ(before->next_term.name, "lixia");
  EXPECT_EQ(before->month.branch, 4);  // chen
}

TEST(ComputeBazi, TermsOutOfOrderAreSearchedByTheListRules) {
  ChineseCalendar c = may_2024();
  // After the swap the list is out of time order, so the result shows the scan rules rather than
  // the terms' true sequence.
  std::swap(c.solar_terms.front(), c.solar_terms.back());  // mangzhong first, lichun last
  const auto chart = compute_bazi(c, utc("2024-05-15T02:30:00Z"), 116.4, 480.0, civil());
  ASSERT_TRUE(chart.has_value());
  // From the end: lichun is the last term and lies before the birth, and it
  // is also the first jie met from the end.
  EXPECT_EQ(chart->month_term.name, "lichun");
  EXPECT_EQ(chart->month.branch, 2);  // yin
  EXPECT_EQ(chart->next_term.name, "mangzhong");
}

// Flow dates in January 2025 fall before lichun, so the flow year stays 2024's (index 40). The
// flow month moves from 12 to 13 across xiaohan. 2100-12-31 lies at the top of the accepted
// flow-date range.
TEST(ComputeBazi, FlowDatesAroundTheYearsEnd) {
  struct FlowCase {
    const char* date;
    std::uint8_t year, month, day;  // lunar-python at local noon
    const char* term;
  };
  const FlowCase cases[] = {
      {"2025-01-03", 40, 12, 8, "daxue"},    // before xiaohan: 2024's daxue month
      {"2025-01-20", 40, 13, 25, "xiaohan"},  // after xiaohan: still 2024
      {"2100-12-31", 56, 24, 43, "daxue"},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.date);
    BaziOptions o = civil();
    o.date = c.date;
    const auto chart = compute_bazi(may_2024(), utc("2024-05-15T02:30:00Z"), 116.4, 480.0, o);
    ASSERT_TRUE(chart.has_value()) << message(chart.error());
    EXPECT_EQ(chart->flow->year.cycle, c.year);
    EXPECT_EQ(chart->flow->month.cycle, c.month);
    EXPECT_EQ(chart->flow->day.cycle, c.day);
    EXPECT_EQ(chart->flow->month_term.name, c.term);
  }
}

// Several cases carry more than one fault, so the error reported shows which check runs first. The
// order is zi_hour, then sex, then the term instants, then coverage of the birth, then lunar-month
// starts, and the flow date last.
TEST(ComputeBazi, FailuresInTheirOrder) {
  const Moment birth = utc("2024-05-15T02:30:00Z");
  struct FailureCase {
    const char* name;
    ChineseCalendar calendar;
    Moment moment;
    BaziOptions options;
    const char* text;
  };
  // The zi_hour and sex values are matched case-sensitively, so "Split" and "Male" are rejected.
  BaziOptions capital_split = civil("Split");
  capital_split.sex = "Male";
  BaziOptions capital_male = civil();
  capital_male.sex = "Male";
  ChineseCalendar bad_utc = may_2024();
  bad_utc.solar_terms[3].utc = "2024-03-20";
  ChineseCalendar no_terms = may_2024();
  no_terms.solar_terms.clear();
  ChineseCalendar bad_start = may_2024();
  // The error text shows that a month start has T00:00:00Z appended and is parsed as a UTC
  // midnight.
  bad_start.lunar_months[0].start = "2024/02/10";
  ChineseCalendar late_bad_start = may_2024();
  late_bad_start.lunar_months[2].start = "later";
  BaziOptions bad_date = civil();
  bad_date.date = "2024-06-10T00:00";
  BaziOptions early_date = civil();
  early_date.date = "1899-12-31";
  BaziOptions late_date = civil();
  late_date.date = "2101-01-10";
  BaziOptions bad_date_and_sex = bad_date;
  bad_date_and_sex.sex = "other";
  // At the coverage edges, a birth one second before the first lichun fails. A birth exactly at
  // the final jie also fails, since that instant would open a month with no later term.
  const FailureCase cases[] = {
      {"zi_hour first", bad_utc, birth, capital_split,
       "zi_hour must be \"next_day\" or \"split\""},
      {"sex", bad_utc, birth, capital_male, "sex must be \"male\" or \"female\""},
      {"sex before the date", may_2024(), birth, bad_date_and_sex,
       "sex must be \"male\" or \"female\""},
      {"a term's utc", bad_utc, utc("2020-01-01T00:00Z"), civil(),
       "invalid UTC date-time: 2024-03-20"},
      {"no terms", no_terms, birth, civil(), "the calendar does not cover the birth"},
      {"birth before the lichun", may_2024(), utc("2024-02-04T08:27:06Z"), civil(),
       "the calendar does not cover the birth"},
      {"birth after the last jie", may_2024(), utc("2024-06-05T04:09:54Z"), civil(),
       "the calendar does not cover the birth"},
      {"a month start", bad_start, birth, bad_date,
       "invalid UTC date-time: 2024/02/10T00:00:00Z"},
      {"the date", may_2024(), birth, bad_date, "date must be YYYY-MM-DD"},
      {"a date before 1900", may_2024(), birth, early_date,
       "date is outside the years 1900-2100"},
      {"a date in 2101", may_2024(), birth, late_date, "date is outside the years 1900-2100"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chart = compute_bazi(c.calendar, c.moment, 116.4, 480.0, c.options);
    ASSERT_FALSE(chart.has_value());
    EXPECT_EQ(message(chart.error()), c.text);
  }
  // Months after the one that holds the birth day are not read.
  EXPECT_TRUE(compute_bazi(late_bad_start, utc("2024-04-20T02:30:00Z"), 116.4, 480.0, civil())
                  .has_value());
  // No month holds the day: no lunar date, no failure.
  const auto outside = compute_bazi(may_2024(), utc("2024-04-08T02:30:00Z"), 116.4, 480.0, civil());
  ASSERT_TRUE(outside.has_value());
  EXPECT_FALSE(outside->lunar_date.has_value());
}

TEST(ComputeBazi, ExtremeOffsetsSaturate) {
  const Moment birth = utc("2024-05-15T02:30:00Z");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  BaziOptions o = civil();
  o.date = "2024-06-10";
  // A NaN offset adds nothing: the day is the UTC date's.
  const auto plain = compute_bazi(may_2024(), birth, nan, nan, o);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->civil_time, birth);
  EXPECT_EQ(plain->solar_time, birth);
  // An offset beyond the 64-bit range pins the local instant at its end;
  // nothing wraps round into a plausible date.
  const auto huge = compute_bazi(may_2024(), birth, 1e300, 1e300, civil());
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(huge->civil_time, std::numeric_limits<Moment>::max());
  EXPECT_EQ(huge->solar_time, std::numeric_limits<Moment>::max());
  o.date = "2024-06-10";
  // Only the solar offset is extreme here. With it, even an in-range flow date yields the
  // 1900-2100 range error.
  const auto far = compute_bazi(may_2024(), birth, 0.0, -1e300, o);
  ASSERT_FALSE(far.has_value());
  EXPECT_EQ(message(far.error()), "date is outside the years 1900-2100");
  // A next term near the end of time: the span saturates.
  ChineseCalendar c = may_2024();
  // This places the next term near the top of the Moment range, so the luck pillars' end instants
  // must pin at the maximum.
  c.solar_terms.back().utc = "290000-01-01T00:00:00Z";
  o = civil();
  o.sex = "male";
  o.luck_pillars = 2;
  const auto luck = compute_bazi(c, birth, 0.0, 0.0, o);
  ASSERT_TRUE(luck.has_value());
  EXPECT_EQ(luck->luck->pillars[1].end, std::numeric_limits<Moment>::max());
}

TEST(ComputeBazi, AnnualPillarOfAnyYear) {
  BaziOptions o = civil();
  // The smallest int32 shows the annual index is worked out without overflow and reduced to a
  // non-negative remainder.
  o.year = std::numeric_limits<std::int32_t>::min();
  const auto chart = compute_bazi(may_2024(), utc("2024-05-15T02:30:00Z"), 116.4, 480.0, o);
  ASSERT_TRUE(chart.has_value());
  // -2147483648 - 4 = -2147483652 = -35791395 x 60 + 48.
  EXPECT_EQ(chart->annual->cycle, 48);
}

}  // namespace
}  // namespace pv
