/*
 * Checks the table of sectional-term (jie) instants for 1900 to 2100, and the lookup that maps a
 * moment to the jie month holding it. Expected values are written as UTC text and turned into
 * Moments by utc, so each comparison is between Moments.
 */
#include "engine/chinese/jie_table.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace pv {
namespace {

// Dereferences the parse result without checking it, so every text passed here must be a valid ISO
// 8601 date-time.
Moment utc(const char* text) { return *parse_iso8601(text); }

// The telling rows of the table's description (whole minutes since 1900).
TEST(JieTable, TellingRows) {
  EXPECT_EQ(jie_instant(1900, 0), utc("1900-01-05T18:04Z"));
  EXPECT_EQ(jie_instant(1900, 1), utc("1900-02-04T05:51Z"));
  EXPECT_EQ(jie_instant(2024, 1), utc("2024-02-04T08:27Z"));
  EXPECT_EQ(jie_instant(2100, 0), utc("2100-01-05T07:31Z"));
  EXPECT_EQ(jie_instant(2100, 11), utc("2100-12-07T01:42Z"));
  EXPECT_EQ(jie_instant(1899, 11), std::nullopt);
  EXPECT_EQ(jie_instant(2101, 0), std::nullopt);
}

TEST(JieTable, RisesStrictlyAndKeepsEachJieInItsMonth) {
  std::optional<Moment> last;
  // last carries over from December of one year to January of the next, so the strict rise is
  // checked across year boundaries as well as within each year.
  for (std::int32_t year = jie_first_year; year <= jie_last_year; ++year) {
    for (std::uint8_t k = 0; k < 12; ++k) {
      const auto t = jie_instant(year, k);
      ASSERT_TRUE(t.has_value());
      // int{k} prints the index as a number; streaming the uint8_t itself would print a character.
      if (last) ASSERT_LT(*last, *t) << year << " " << int{k};
      const CivilDateTime c = civil_from_moment(*t);
      // Sectional terms fall between the 3rd and the 9th of their month.
      EXPECT_EQ(c.year, year);
      // Index k belongs to civil month k + 1: index 0 (xiaohan) lands in January and index 11 in
      // December.
      EXPECT_EQ(c.month, k + 1u);
      EXPECT_GE(c.day, 3u);
      EXPECT_LE(c.day, 9u);
      last = t;
    }
  }
}

struct JieMonthCase {
  const char* name;
  Moment t;
  // An empty index marks a moment with no jie at or before it; year and boundary are then unused.
  std::optional<std::uint8_t> index;
  std::int32_t year;
  const char* boundary;
};

TEST(JieMonthAt, FindsTheLastJieAtOrBefore) {
  // The cases straddle boundaries by a second. They show that early January still belongs to the
  // previous year's index 11 and that 2100's last month reaches into 2101. The extreme Moment
  // values give no result.
  const JieMonthCase cases[] = {
      {"before 1900", utc("1899-12-31T23:59Z"), std::nullopt, 0, nullptr},
      {"1900 before its xiaohan", utc("1900-01-05T18:03:59Z"), std::nullopt, 0, nullptr},
      {"1900 xiaohan exactly", utc("1900-01-05T18:04Z"), 0, 1900, "1900-01-05T18:04Z"},
      {"early January: last year's daxue", utc("2024-01-02T00:00Z"), 11, 2023,
       "2023-12-07T09:33Z"},
      {"between xiaohan and lichun", utc("2024-02-04T08:26:59Z"), 0, 2024,
       "2024-01-05T20:49Z"},
      {"lichun exactly opens its month", utc("2024-02-04T08:27Z"), 1, 2024,
       "2024-02-04T08:27Z"},
      {"last month of the table", utc("2100-12-31T12:00Z"), 11, 2100, "2100-12-07T01:42Z"},
      {"2101 reads as 2100's daxue month", utc("2101-06-01T00:00Z"), 11, 2100,
       "2100-12-07T01:42Z"},
      {"2102", utc("2102-01-01T00:00Z"), std::nullopt, 0, nullptr},
      {"far past", std::numeric_limits<Moment>::min(), std::nullopt, 0, nullptr},
      {"far future", std::numeric_limits<Moment>::max(), std::nullopt, 0, nullptr},
  };
  for (const JieMonthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = jie_month_at(c.t);
    if (!c.index) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->index, *c.index);
    EXPECT_EQ(found->year, c.year);
    // The boundary is the jie instant that opened the month, not the queried moment.
    EXPECT_EQ(found->boundary, utc(c.boundary));
  }
}

}  // namespace
}  // namespace pv
