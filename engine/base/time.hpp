// Instants on the UTC scale, their calendar fields, UT Julian days and the
// one UTC text form in which instants enter and leave the engine.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

// Microseconds since 1970-01-01T00:00:00 UTC, proleptic Gregorian calendar,
// every day exactly 86,400 s (no leap seconds).
using Moment = std::int64_t;

inline constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

// Civil time runs at most 18 hours from UTC, either way.
inline constexpr std::int32_t kMaxUtcOffsetMinutes = 1080;

struct CivilDateTime {
  std::int32_t year;  // astronomical numbering: year 0 precedes year 1
  std::uint32_t month;
  std::uint32_t day;
  std::uint32_t hour;
  std::uint32_t minute;
  std::uint32_t second;
  std::uint32_t microsecond;
};

// The failure of parse_iso8601: the whole text as it was given.
struct InvalidUtc {
  std::string text;
};

// Fields beyond their range carry over arithmetically (30 February is
// 1 March); nothing is range-checked.
Moment moment_from_civil(std::int32_t year, std::uint32_t month, std::uint32_t day,
                         std::uint32_t hour, std::uint32_t minute, std::uint32_t second,
                         std::uint32_t microsecond);

// The same day arithmetic over 64-bit fields, refusing a result that does not
// fit the signed 64-bit microsecond count (instead of wrapping).
std::optional<Moment> checked_moment_from_civil(std::int64_t year, std::int64_t month,
                                                std::int64_t day, std::int64_t hour,
                                                std::int64_t minute, std::int64_t second,
                                                std::int64_t microsecond);

CivilDateTime civil_from_moment(Moment moment);

// UT Julian day by the classical Meeus formula, in this exact order of
// operations so that every caller gets the same bits.
double moment_to_julian_day(Moment moment);

std::expected<Moment, InvalidUtc> parse_iso8601(std::string_view text);
std::string format_iso8601(Moment moment);
std::string invalid_utc_message(const InvalidUtc& error);

}  // namespace pv
