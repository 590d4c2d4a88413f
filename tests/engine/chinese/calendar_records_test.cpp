/*
 * Tests the JSON writer and reader for ChineseCalendar. to_text writes a calendar through
 * JsonWriter. from_text parses the text into a JSON value and then reads a calendar from it,
 * returning the reader's error string on failure. Together they cover the written key order, round
 * trips, structs given as positional arrays or as objects, and the exact wording of each failure
 * message.
 */
#include "engine/chinese/calendar_records.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// Two terms and two months with distinct, non-round values, so the written numbers and their order
// are checked exactly.
ChineseCalendar sample_calendar() {
  return ChineseCalendar{
      -13.948116041235462,
      {SolarTerm{"lichun", 315, true, "2024-02-04T08:27:08+00:00"},
       SolarTerm{"yushui", 330, false, "2024-02-19T04:13:00+00:00"}},
      {LunarMonth{2023, 12, false, "2024-01-11", 30}, LunarMonth{2024, 1, false, "2024-02-10", 29}}};
}

std::string to_text(const ChineseCalendar& c) {
  std::string out;
  JsonWriter w(out);
  chinese_calendar_to_json(w, c);
  return out;
}

// Only the JSON syntax step is asserted here; structural failures come back in the returned error
// string.
std::expected<ChineseCalendar, std::string> from_text(const std::string& text) {
  auto v = read_json(text);
  EXPECT_TRUE(v.has_value()) << text;
  return chinese_calendar_from_json(std::move(*v));
}

// Keys follow each struct's field order, and the output has no whitespace at all.
TEST(ChineseCalendarJson, WritesKeysInFieldOrder) {
  EXPECT_EQ(to_text(sample_calendar()),
            R"({"equation_of_time":-13.948116041235462,"solar_terms":[)"
            R"({"name":"lichun","longitude":315,"jie":true,"utc":"2024-02-04T08:27:08+00:00"},)"
            R"({"name":"yushui","longitude":330,"jie":false,"utc":"2024-02-19T04:13:00+00:00"}],)"
            R"("lunar_months":[{"year":2023,"month":12,"leap":false,"start":"2024-01-11","days":30},)"
            R"({"year":2024,"month":1,"leap":false,"start":"2024-02-10","days":29}]})");
}

// Reading the written text back must give a calendar equal to the original, field for field.
TEST(ChineseCalendarJson, WrittenFormReadsBackEqual) {
  const auto back = from_text(to_text(sample_calendar()));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, sample_calendar());
}

// Each struct may be a positional array or an object with its keys in any order, and the two forms
// can mix within one list. Unknown keys such as note are skipped whatever they hold. The rows also
// show that month 13 and zero days pass, since only the types and widths are checked.
TEST(ChineseCalendarJson, ArrayFormsMixFreely) {
  const auto c = from_text(
      R"([3, [["lichun", 315, true, "t"], {"utc": "u", "jie": false, "longitude": 330,)"
      R"( "name": "yushui", "note": [1, {"x": null}]}], [[2024, 13, true, "s", 0]]])");
  ASSERT_TRUE(c.has_value()) << c.error();
  EXPECT_EQ(*c, (ChineseCalendar{3.0,
                                 {SolarTerm{"lichun", 315, true, "t"},
                                  SolarTerm{"yushui", 330, false, "u"}},
                                 {LunarMonth{2024, 13, true, "s", 0}}}));
  // Empty term and month lists are accepted.
  const auto empty = from_text("[12.5, [], []]");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, (ChineseCalendar{12.5, {}, {}}));
}

struct BadCalendar {
  const char* what;
  const char* text;
  const char* message;
};

// Expected texts: the reader's message pieces with the found values written
// as the structure reader names them.
TEST(ChineseCalendarJson, FailuresNameFoundAndExpected) {
  // Rows cover the top level, each list, each struct's array length and each field's type.
  // Integers are range-checked against their target width, and a fraction or exponent makes a
  // number floating point. An integer above 2^64 − 1 is read as floating point. The first failing
  // element stops reading, even before an over-long array's length is judged.
  const BadCalendar cases[] = {
      {"a string", R"("calendar")", R"(invalid type: string "calendar", expected struct ChineseCalendar)"},
      {"null", "null", "invalid type: null, expected struct ChineseCalendar"},
      {"two elements", "[1, []]", "invalid length 2, expected struct ChineseCalendar with 3 elements"},
      {"four elements", "[1, [], [], 4]", "invalid length 4, expected fewer elements in array"},
      {"an element fails before the length",
       R"([1, [], "x", 4])", R"(invalid type: string "x", expected a sequence)"},
      {"no lunar_months", R"({"equation_of_time": 1, "solar_terms": []})",
       "missing field `lunar_months`"},
      {"first missing in declaration order", R"({"lunar_months": []})",
       "missing field `equation_of_time`"},
      {"equation as text", R"({"equation_of_time": "3", "solar_terms": [], "lunar_months": []})",
       R"(invalid type: string "3", expected f64)"},
      {"terms as an object", R"([0, {}, []])", "invalid type: map, expected a sequence"},
      {"term neither array nor object", R"([0, [true], []])",
       "invalid type: boolean `true`, expected struct SolarTerm"},
      {"month neither array nor object", R"([0, [], [7]])",
       "invalid type: integer `7`, expected struct LunarMonth"},
      {"short term", R"([0, [["a", 15, true]], []])",
       "invalid length 3, expected struct SolarTerm with 4 elements"},
      {"short month", R"([0, [], [[1, 2]]])",
       "invalid length 2, expected struct LunarMonth with 5 elements"},
      {"longitude with a fraction", R"([0, [["a", 15.5, true, "t"]], []])",
       "invalid type: floating point `15.5`, expected u16"},
      {"longitude with an exponent", R"([0, [["a", 1e1, true, "t"]], []])",
       "invalid type: floating point `10.0`, expected u16"},
      {"longitude too large", R"([0, [["a", 70000, true, "t"]], []])",
       "invalid value: integer `70000`, expected u16"},
      {"longitude negative", R"([0, [["a", -15, true, "t"]], []])",
       "invalid value: integer `-15`, expected u16"},
      {"longitude of 2^64 - 1", R"([0, [["a", 18446744073709551615, true, "t"]], []])",
       "invalid value: integer `18446744073709551615`, expected u16"},
      {"longitude of 2^64", R"([0, [["a", 18446744073709551616, true, "t"]], []])",
       "invalid type: floating point `1.8446744073709552e+19`, expected u16"},
      {"year of 2^63", R"([0, [], [[9223372036854775808, 1, false, "s", 29]]])",
       "invalid value: integer `9223372036854775808`, expected i32"},
      {"jie of 2^63", R"([0, [["a", 15, 9223372036854775808, "t"]], []])",
       "invalid type: integer `9223372036854775808`, expected a boolean"},
      {"jie not a boolean", R"([0, [["a", 15, 1, "t"]], []])",
       "invalid type: integer `1`, expected a boolean"},
      {"name not a string", R"([0, [[null, 15, true, "t"]], []])",
       "invalid type: null, expected a string"},
      {"year beyond 32 bits", R"([0, [], [[2147483648, 1, false, "s", 29]]])",
       "invalid value: integer `2147483648`, expected i32"},
      {"month beyond 8 bits", R"([0, [], [{"year": 1, "month": 256, "leap": false, "start": "s", "days": 29}]])",
       "invalid value: integer `256`, expected u8"},
      {"days as a list", R"([0, [], [[1, 1, false, "s", []]]])",
       "invalid type: sequence, expected u8"},
      {"quote in found text", R"([0, [], [[1, 1, false, "s", "a\"b"]]])",
       R"(invalid type: string "a\"b", expected u8)"},
      {"first failing element ends the list",
       R"([0, [["a", 15, true, "t"], ["b", 1.5, true, "t"], 3], []])",
       "invalid type: floating point `1.5`, expected u16"},
  };
  // Each row must fail, with exactly the expected text.
  for (const BadCalendar& c : cases) {
    const auto r = from_text(c.text);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), c.message) << c.what;
  }
}

}  // namespace
}  // namespace pv
