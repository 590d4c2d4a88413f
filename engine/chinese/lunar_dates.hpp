// Chinese lunar dates: the day number of a calendar's "YYYY-MM-DD" text, and
// the lunar date of a day from the built-in table of lunar years 1900-2100.
// Day numbers are Julian Day Numbers (1970-01-01 is 2440588).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"

namespace pv {

inline constexpr std::int64_t kUnixEpochDayNumber = 2440588;

// A lunar date with its year's sexagenary stem, branch and animal.
struct LunarDate {
  std::int32_t year;   // the Gregorian year in which the lunar year began
  std::uint8_t month;  // 1 to 12
  bool leap;           // a leap month repeats the number of the month before it
  std::uint8_t day;    // 1 to 30
  std::string_view year_stem;
  std::string_view year_branch;
  std::string_view animal;
};

// The calendar part of a lunar date, as the table gives it.
struct LunarDay {
  std::int32_t year;
  std::uint8_t month;
  bool leap;
  std::uint8_t day;
  bool operator==(const LunarDay&) const = default;
};

// The day number of a "YYYY-MM-DD" text, read as that date at 00:00 UTC;
// a text that does not read is "invalid UTC date-time: {text}T00:00:00Z".
Result<std::int64_t> day_number_of_date(std::string_view text);

// The lunar date of a day number; none outside the table's lunar years
// 1900-2100 (day numbers 2415051 to 2488462).
std::optional<LunarDay> lunar_date_of_day(std::int64_t day_number);

// Decodes the built-in lunar-year table unless done already (one-time
// initialisation), so that a caller can have it ready before threads compute.
void load_lunar_year_table();

// The seven fields as one JSON object.
void write_json(JsonWriter& w, const LunarDate& date);

}  // namespace pv
