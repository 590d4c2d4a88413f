// The Chinese calendar of a moment as records (solar terms from the last
// lichun, lunar months around the moment, the equation of time), their JSON
// form, and the reading of that form back from a caller's value.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {

// One of the 24 solar terms: the instant the Sun's apparent longitude of date
// reaches `longitude` degrees (a multiple of 15).
struct SolarTerm {
  std::string name;
  std::uint16_t longitude;
  bool jie;          // one of the twelve sectional terms (longitude mod 30 = 15)
  std::string utc;   // UT instant rounded to the second, UTC text
  bool operator==(const SolarTerm&) const = default;
};

// One lunar month, numbered in the Chinese lunar year it belongs to.
struct LunarMonth {
  std::int32_t year;   // months 11, 12 (and a leap after them): the Gregorian year
                       // their month 11 began in; months 1 to 10: that year + 1
  std::uint8_t month;  // 1 to 12; a leap month repeats the number before it
  bool leap;
  std::string start;   // China-time civil date of the first day, "YYYY-MM-DD"
  std::uint8_t days;   // 29 or 30
  bool operator==(const LunarMonth&) const = default;
};

struct ChineseCalendar {
  double equation_of_time;  // minutes, apparent minus mean solar time
  std::vector<SolarTerm> solar_terms;    // in time order
  std::vector<LunarMonth> lunar_months;  // in time order
  bool operator==(const ChineseCalendar&) const = default;
};

// One JSON object; keys in field order, lists as arrays of objects.
void chinese_calendar_to_json(JsonWriter& w, const ChineseCalendar& calendar);

// Reads a calendar in which every record may be an object (keys in any
// order, unknown keys ignored) or an array of its fields in order. A failure
// is one message naming what was found and what was expected.
std::expected<ChineseCalendar, std::string> chinese_calendar_from_json(JsonValue value);

}  // namespace pv
