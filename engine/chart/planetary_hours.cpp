#include "engine/chart/planetary_hours.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/astronomy/almanac.hpp"
#include "engine/base/saturating.hpp"

namespace pv {
namespace {

constexpr Moment kJ2000 = 946'728'000'000'000;  // 2000-01-01T12:00:00 UTC, JD 2451545.0
constexpr std::int64_t kMicrosPerHour = 3'600'000'000;

// Day rulers by weekday, Monday first.
constexpr std::string_view kDayRulers[7] = {"Moon",  "Mars",   "Mercury", "Jupiter",
                                            "Venus", "Saturn", "Sun"};
// The Chaldean order, slowest to fastest.
constexpr std::string_view kChaldean[7] = {"Saturn", "Jupiter", "Mars", "Sun",
                                           "Venus",  "Mercury", "Moon"};
// The index of a ruler in the Chaldean order.
constexpr int chaldean_index(std::string_view planet) {
  int i = 0;
  while (i < 6 && kChaldean[i] != planet) ++i;
  return i;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The hour 1 to 12 reached `elapsed` seconds into a span of `length`
// seconds, each hour lasting at least one second.
std::int64_t hour_in(double elapsed, double length) {
  const double hour = std::fmax(length / 12.0, 1.0);
  const double n = std::trunc(elapsed / hour) + 1.0;
  if (std::isnan(n)) return 1;
  if (n < 1.0) return 1;
  if (n > 12.0) return 12;
  return static_cast<std::int64_t>(n);
}

}  // namespace

double julian_day_of(Moment moment) {
  // The difference is taken exactly, for moments at either end of the range.
  const double micros = static_cast<double>(static_cast<__int128>(moment) - kJ2000);
  return micros / 1e6 / 86400.0 + 2451545.0;
}

Moment julian_day_to_moment(double jd) {
  const double d = jd - 2451545.0;
  const double w = std::trunc(d);
  std::int64_t count = saturating_mul(saturating_integer(w), kMicrosPerDay);
  const double f = d - w;
  if (f != 0.0) {
    const double x = f * 86400000000.0;
    const std::int64_t t = saturating_integer(x);
    count = saturating_add(count, t);
    const double r = x - static_cast<double>(t);
    if (r != 0.0) {
      // |r| < 1: the nearest integer is -1, 0 or 1; a half goes to whichever
      // neighbour leaves the total even.
      std::int64_t step = 0;
      if (std::fabs(r) > 0.5) {
        step = r > 0.0 ? 1 : -1;
      } else if (std::fabs(r) == 0.5 && (count & 1) != 0) {
        step = r > 0.0 ? 1 : -1;
      }
      count = saturating_add(count, step);
    }
  }
  return saturating_add(count, kJ2000);
}

SunTimes julian_days_to_sun_times(double sunrise, double sunset, double next_sunrise) {
  return {julian_day_to_moment(sunrise), julian_day_to_moment(sunset),
          julian_day_to_moment(next_sunrise), true};
}

Result<SunTimes> sun_times(const KernelSet& kernels, Moment moment, double latitude_degrees,
                           double longitude_degrees) {
  const Result<DayFrame> frame =
      sun_day_frame(kernels, julian_day_of(moment), latitude_degrees, longitude_degrees);
  if (frame) return julian_days_to_sun_times(frame->sunrise, frame->sunset, frame->next_sunrise);
  if (is_read_failure(frame.error())) return std::unexpected(frame.error());

  // The search failed (no kernel, no Sun, records that end too soon in
  // every kernel that covers the moment): fixed hours of its UTC date.
  const Moment midnight = saturating_mul(floor_div(moment, kMicrosPerDay), kMicrosPerDay);
  return SunTimes{saturating_add(midnight, 6 * kMicrosPerHour),
                  saturating_add(midnight, 18 * kMicrosPerHour),
                  saturating_add(midnight, 30 * kMicrosPerHour), false};
}

PlanetaryHours planetary_hour(const SunTimes& times, Moment moment) {
  // Weekday of the sunrise's UTC date; 1970-01-01 was a Thursday (3).
  const std::int64_t days = floor_div(times.sunrise, kMicrosPerDay);
  const int weekday = static_cast<int>(((days + 3) % 7 + 7) % 7);
  const int c = chaldean_index(kDayRulers[weekday]);

  const double sunrise = static_cast<double>(times.sunrise) / 1e6;
  const double sunset = static_cast<double>(times.sunset) / 1e6;
  const double next_sunrise = static_cast<double>(times.next_sunrise) / 1e6;
  const double t = static_cast<double>(moment) / 1e6;

  const bool is_day = sunrise <= t && t <= sunset;
  std::int64_t n;
  int offset;
  if (is_day) {
    n = hour_in(t - sunrise, sunset - sunrise);
    offset = 0;
  } else {
    offset = 12;
    n = t < sunrise ? 12 : hour_in(t - sunset, next_sunrise - sunset);
  }

  PlanetaryHours hours;
  hours.is_day = is_day;
  hours.day_ruler = kDayRulers[weekday];
  hours.hour_ruler = kChaldean[(c + n + offset - 1) % 7];
  hours.hour_number = n;
  hours.hour_type = is_day ? "Day" : "Night";
  hours.sunrise = format_iso8601(times.sunrise);
  hours.sunset = format_iso8601(times.sunset);
  return hours;
}

void write_json(JsonWriter& w, const PlanetaryHours& hours) {
  w.begin_object();
  w.field("is_day", hours.is_day);
  w.field("day_ruler", hours.day_ruler);
  w.field("hour_ruler", hours.hour_ruler);
  w.field("hour_number", hours.hour_number);
  w.field("hour_type", hours.hour_type);
  w.field("sunrise", hours.sunrise);
  w.field("sunset", hours.sunset);
  w.end_object();
}

}  // namespace pv
