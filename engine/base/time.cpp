/*
 * Converts between UTC text, calendar fields and Moment, a count of microseconds from
 * 1970-01-01T00:00:00. Parsing runs read_civil, which checks syntax and field ranges, then
 * checked_moment_from_civil, which works in 128-bit arithmetic and refuses results outside Moment.
 * Formatting and the Julian day both start from civil_from_moment. The day-number conversions in
 * both directions count years from March in 400-year eras of 146097 days.
 */
#include "engine/base/time.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace pv {
namespace {

using i128 = __int128;

// C++ division truncates toward zero, while this rounds toward negative infinity: floor_div(-1,
// 400) is -1, where -1 / 400 is 0.
i128 floor_div(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, years beginning in
// March so that the leap day falls at the end of the year.
i128 days_from_civil(i128 year, i128 month, i128 day) {
  // Worked example for 2000-03-01: y=2000, era=5, yoe=0, mp=0, doy=0, doe=0, so the result is
  // 730485 - 719468 = 11017 days.
  const i128 y = (month <= 2) ? year - 1 : year;
  const i128 era = floor_div(y, 400);
  const i128 yoe = y - 400 * era;
  // March is mp 0 and February is mp 11; (153*mp+2)/5 gives the days before that month, so April
  // (mp=1) gives 155/5 = 31.
  const i128 mp = (month + 9) % 12;
  const i128 doy = (153 * mp + 2) / 5 + day - 1;
  const i128 doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
  // The constant makes 1970-01-01 day 0.
  return 146097 * era + doe - 719468;
}

i128 wide_moment(i128 year, i128 month, i128 day, i128 hour, i128 minute, i128 second,
                 i128 microsecond) {
  // The 128-bit product cannot overflow before the caller checks the range.
  return days_from_civil(year, month, day) * kMicrosPerDay +
         (hour * 3600 + minute * 60 + second) * 1'000'000 + microsecond;
}

// One number of the UTC text: an optional '+', then one or more ASCII digits
// and nothing else, fitting the field's type.
template <class T>
std::optional<T> read_field(std::string_view s) {
  // A leading "+" is accepted, but "-" and spaces are not, and a lone "+" is empty and refused;
  // from_chars still refuses a value too large for T.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The first `n` pieces of `s` cut at every `sep`; returns how many there were
// (up to n).
std::size_t split_first(std::string_view s, char sep, std::string_view* out, std::size_t n) {
  std::size_t count = 0;
  while (count < n) {
    const auto cut = s.find(sep);
    out[count++] = s.substr(0, cut);
    if (cut == std::string_view::npos) break;
    s.remove_prefix(cut + 1);
  }
  return count;
}

// The seconds fraction: ASCII digits only, the first six counting as
// microseconds (cut, not rounded), padded on the right with zeros.
std::optional<std::uint32_t> read_fraction(std::string_view f) {
  std::uint32_t micros = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c < '0' || c > '9') return std::nullopt;
    // Digits past the sixth are checked but dropped, so ".1234567" gives 123456 and ".5" is padded
    // to 500000.
    if (i < 6) micros = micros * 10 + static_cast<std::uint32_t>(c - '0');
  }
  for (std::size_t i = f.size(); i < 6; ++i) micros *= 10;
  return micros;
}

std::optional<CivilDateTime> read_civil(std::string_view text) {
  // Only "Z" or "+00:00" is removed; any other offset stays in the text, so a field holding it
  // fails to read.
  if (text.ends_with('Z')) {
    text.remove_suffix(1);
  } else if (text.ends_with("+00:00")) {
    text.remove_suffix(6);
  }
  const auto sep = text.find_first_of("T ");
  if (sep == std::string_view::npos) return std::nullopt;

  std::string_view date[3];
  if (split_first(text.substr(0, sep), '-', date, 3) < 3) return std::nullopt;
  std::string_view time[3];
  const std::size_t time_pieces = split_first(text.substr(sep + 1), ':', time, 3);
  // Seconds are optional: "2024-05-01T12:30" means 12:30:00.
  if (time_pieces < 2) return std::nullopt;

  const auto year = read_field<std::int32_t>(date[0]);
  const auto month = read_field<std::uint32_t>(date[1]);
  const auto day = read_field<std::uint32_t>(date[2]);
  const auto hour = read_field<std::uint32_t>(time[0]);
  const auto minute = read_field<std::uint32_t>(time[1]);
  if (!year || !month || !day || !hour || !minute) return std::nullopt;

  std::uint32_t second = 0;
  std::uint32_t microsecond = 0;
  if (time_pieces == 3) {
    const std::string_view seconds = time[2];
    const auto point = seconds.find('.');
    const auto whole = read_field<std::uint32_t>(seconds.substr(0, point));
    if (!whole) return std::nullopt;
    second = *whole;
    if (point != std::string_view::npos) {
      const auto fraction = read_fraction(seconds.substr(point + 1));
      if (!fraction) return std::nullopt;
      microsecond = *fraction;
    }
  }
  // The day is bounded only by 31, and the day count grows linearly with it, so 2023-02-31 gives
  // the instant of 2023-03-03. A second of 60 is refused.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      second > 59)
    return std::nullopt;
  return CivilDateTime{*year, *month, *day, *hour, *minute, second, microsecond};
}

}  // namespace

Moment moment_from_civil(std::int32_t year, std::uint32_t month, std::uint32_t day,
                         std::uint32_t hour, std::uint32_t minute, std::uint32_t second,
                         std::uint32_t microsecond) {
  // Out-of-range years wrap like the 64-bit arithmetic they overflow.
  return static_cast<Moment>(static_cast<unsigned __int128>(
      wide_moment(year, month, day, hour, minute, second, microsecond)));
}

std::optional<Moment> checked_moment_from_civil(std::int64_t year, std::int64_t month,
                                                std::int64_t day, std::int64_t hour,
                                                std::int64_t minute, std::int64_t second,
                                                std::int64_t microsecond) {
  // Fields of 2^63 cannot overflow 128-bit arithmetic, even multiplied out.
  const i128 m = wide_moment(year, month, day, hour, minute, second, microsecond);
  // A date outside Moment's range gives nullopt rather than a wrapped value, unlike
  // moment_from_civil.
  if (m < std::numeric_limits<Moment>::min() || m > std::numeric_limits<Moment>::max())
    return std::nullopt;
  return static_cast<Moment>(m);
}

CivilDateTime civil_from_moment(Moment moment) {
  // C++ / and % truncate toward zero, so a negative moment is shifted one day back to keep micros
  // in [0, kMicrosPerDay). For example, -1 gives day -1 with kMicrosPerDay-1 microseconds, which
  // is 1969-12-31T23:59:59.999999.
  std::int64_t days = moment / kMicrosPerDay;
  std::int64_t micros = moment % kMicrosPerDay;
  if (micros < 0) {
    micros += kMicrosPerDay;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // Because mp counts from March, mp 10 and 11 are January and February of the following year,
  // which is why a year is added when month <= 2.
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  const std::int64_t seconds = micros / 1'000'000;
  return CivilDateTime{static_cast<std::int32_t>(year),
                       static_cast<std::uint32_t>(month),
                       static_cast<std::uint32_t>(day),
                       static_cast<std::uint32_t>(seconds / 3600),
                       static_cast<std::uint32_t>(seconds / 60 % 60),
                       static_cast<std::uint32_t>(seconds % 60),
                       static_cast<std::uint32_t>(micros % 1'000'000)};
}

// Builds a Julian day from the calendar fields, using b for the Gregorian correction. For
// 2000-01-01T12:00: y=1999, m=13, b=-13, and 428 + 2452653 + 1 + 0.5 - 13 - 1524.5 = 2451545.0.
double moment_to_julian_day(Moment moment) {
  const CivilDateTime c = civil_from_moment(moment);
  double y = c.year;
  double m = c.month;
  if (c.month <= 2) {
    y -= 1.0;
    m += 12.0;
  }
  const double a = std::floor(y / 100.0);
  const double b = 2.0 - a + std::floor(a / 4.0);
  const double f = (c.second / 3600.0 + (c.hour + c.minute / 60.0)) + c.microsecond / 3.6e9;
  return (((std::floor(30.6001 * (m + 1.0)) + std::floor(365.25 * (y + 4716.0))) + c.day) +
          f / 24.0) +
         b - 1524.5;
}

std::expected<Moment, InvalidUtc> parse_iso8601(std::string_view text) {
  const auto civil = read_civil(text);
  std::optional<Moment> moment;
  if (civil)
    moment = checked_moment_from_civil(civil->year, civil->month, civil->day, civil->hour,
                                       civil->minute, civil->second, civil->microsecond);
  // A text that does not parse and a date outside Moment's range give the same InvalidUtc, which
  // carries the whole input.
  if (!moment) return std::unexpected(InvalidUtc{std::string(text)});
  return *moment;
}

std::string format_iso8601(Moment moment) {
  const CivilDateTime c = civil_from_moment(moment);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u", c.year, c.month,
                        c.day, c.hour, c.minute, c.second);
  // The fraction is written only when it is nonzero, and the offset is always "+00:00", a form
  // that parse_iso8601 reads back.
  if (c.microsecond != 0)
    n += std::snprintf(buf + n, sizeof buf - n, ".%06u", c.microsecond);
  std::string out(buf, static_cast<std::size_t>(n));
  out += "+00:00";
  return out;
}

std::string invalid_utc_message(const InvalidUtc& error) {
  return "invalid UTC date-time: " + error.text;
}

}  // namespace pv
