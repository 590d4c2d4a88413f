/*
 * Checks the conversion from day numbers to lunar dates over the table's span, the reading of
 * civil date text into day numbers, and the JSON form of a full lunar date. The date cases fix the
 * day numbers: 1970-01-01 is 2440588, 2000-01-01 is 2451545, and 1900-01-31, the table's first
 * lunar new year, is 2415051.
 */
#include "engine/chinese/lunar_dates.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/json.hpp"

namespace pv {
namespace {

struct DayCase {
  const char* what;
  std::int64_t day_number;
  // An empty date marks a day number outside the table.
  std::optional<LunarDay> date;
};

// Day numbers and lunar dates: the tabulated new-year rows, and leap-month
// starts from the lunar-python library (an independent oracle).
TEST(LunarDateOfDay, TableRowsAndEdges) {
  const DayCase cases[] = {
      {"first day of the table", 2415051, LunarDay{1900, 1, false, 1}},
      {"day before the table", 2415050, std::nullopt},
      {"1900 leap month 8 is ninth in sequence", 2415287,
       LunarDay{1900, 8, true, 1}},
      {"new year 2000", 2451580, LunarDay{2000, 1, false, 1}},
      {"last day of 1999's month 12", 2451579, LunarDay{1999, 12, false, 29}},
      {"2020-05-23 opens leap month 4", 2458993, LunarDay{2020, 4, true, 1}},
      {"2020-05-22 ends month 4 (30 days)", 2458992, LunarDay{2020, 4, false, 30}},
      {"2020-06-21 opens month 5 after the leap", 2458993 + 29, LunarDay{2020, 5, false, 1}},
      {"30th day of a long month", 2460409, LunarDay{2024, 2, false, 30}},
      {"29th day of a short month", 2460379, LunarDay{2024, 1, false, 29}},
      {"next day opens month 2", 2460380, LunarDay{2024, 2, false, 1}},
      {"2023 leap month 2", 2460026, LunarDay{2023, 2, true, 1}},
      {"2033 leap month 11", 2463954, LunarDay{2033, 11, true, 1}},
      {"last day of the table", 2488462, LunarDay{2100, 12, false, 29}},
      {"day after the table", 2488463, std::nullopt},
      {"far outside", INT64_MIN, std::nullopt},
      {"far outside above", INT64_MAX, std::nullopt},
  };
  for (const DayCase& c : cases) EXPECT_EQ(lunar_date_of_day(c.day_number), c.date) << c.what;
}

// The invariants of the table: each lunar year is 12 or 13 months of 29 or
// 30 days, and runs to the next year's new year.
TEST(LunarDateOfDay, YearsJoinWithoutGaps) {
  std::int64_t months = 0;
  std::optional<LunarDay> previous;
  // Walks every day of the table once. The first day is a day 1, so previous is set before any day
  // that does not open a month.
  for (std::int64_t d = 2415051; d <= 2488462; ++d) {
    const auto date = lunar_date_of_day(d);
    ASSERT_TRUE(date.has_value()) << d;
    if (date->day == 1) {
      ++months;
      if (previous) {
        // previous is the last day of the month just ended, so its day field is that month's
        // length.
        EXPECT_GE(previous->day, 29) << d;
        EXPECT_LE(previous->day, 30) << d;
        // Only a non-leap first month starts a new lunar year; a leap month keeps the year of the
        // month before it.
        if (date->month == 1 && !date->leap) EXPECT_EQ(date->year, previous->year + 1) << d;
      }
    } else {
      ASSERT_TRUE(previous.has_value());
      EXPECT_EQ(date->day, previous->day + 1) << d;
      EXPECT_EQ(date->month, previous->month) << d;
    }
    previous = date;
  }
  // 201 years of 12 months and 74 leap months (the table's leap bytes).
  EXPECT_EQ(months, 201 * 12 + 74);
}

struct DateText {
  const char* text;
  std::int64_t day_number;
};

TEST(DayNumberOfDate, CivilDateToDayNumber) {
  // "2024-2-1" shows that a single-digit month and day are accepted.
  const DateText cases[] = {
      {"2024-02-10", 2460351}, {"1970-01-01", 2440588}, {"2000-01-01", 2451545},
      {"1969-12-31", 2440587}, {"1900-01-31", 2415051}, {"2024-2-1", 2460342},
  };
  for (const DateText& c : cases) {
    const auto d = day_number_of_date(c.text);
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(*d, c.day_number) << c.text;
  }
}

TEST(DayNumberOfDate, RefusesTextsThatDoNotRead) {
  for (const char* text : {"2024-02-10T12:00", "tomorrow", "", "2024-13-01"}) {
    const auto d = day_number_of_date(text);
    // The message quotes the text with T00:00:00Z appended. So a date is read through the UTC
    // date-time parser as midnight, and a time part or an out-of-range month fails there.
    ASSERT_FALSE(d.has_value()) << text;
    EXPECT_EQ(engine_error_message(d.error()),
              "invalid input: invalid UTC date-time: " + std::string(text) + "T00:00:00Z");
  }
}

TEST(LunarDateJson, SevenKeysInOrder) {
  std::string out;
  JsonWriter w(out);
  // Year stem, branch and animal are passed in as strings and come out unchanged, after the four
  // numeric and boolean fields.
  write_json(w, LunarDate{1984, 1, false, 2, "jia", "zi", "rat"});
  EXPECT_EQ(out,
            R"({"year":1984,"month":1,"leap":false,"day":2,"year_stem":"jia","year_branch":"zi",)"
            R"("animal":"rat"})");
}

}  // namespace
}  // namespace pv
