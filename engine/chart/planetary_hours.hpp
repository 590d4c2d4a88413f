// Planetary hours: the day from sunrise to sunset and the night from sunset
// to the next sunrise, each cut into twelve equal hours, every hour ruled by
// one of the seven classical planets in the Chaldean order, starting from the
// ruler of the sunrise's weekday. Also the sun times of a moment and place
// that the hours are counted from.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"
#include "engine/base/time.hpp"

namespace pv {

struct KernelSet;

// The sunrise that opens the day of a moment, the sunset that ends it and
// the sunrise that ends the following night.
struct SunTimes {
  Moment sunrise;
  Moment sunset;
  Moment next_sunrise;
  bool found;  // false when the fixed 06:00 / 18:00 UTC times were used
};

struct PlanetaryHours {
  bool is_day;  // sunrise <= moment <= sunset
  std::string day_ruler;   // ruler of the sunrise's UTC weekday
  std::string hour_ruler;
  std::int64_t hour_number;  // 1 to 12 within the day or within the night
  std::string hour_type;     // "Day" or "Night"
  std::string sunrise;       // UTC text
  std::string sunset;        // UTC text
};

// The UT Julian day of a moment by plain division, (moment - J2000.0 in
// microseconds) / 1e6 / 86400 + 2451545, not by the calendar formula of
// moment_to_julian_day; exact to a double's rounding over the whole range.
double julian_day_of(Moment moment);

// A UT Julian day as a Moment, to the nearest microsecond (ties to the even
// count); saturating at the ends of the Moment range, NaN giving J2000.0.
Moment julian_day_to_moment(double jd);

// The sun times of a moment at a place (degrees, east positive), searched
// on the first kernel that covers the moment or, where its records end
// within the search, on a later one that holds the whole search
// (sun_day_frame). When the search fails (no kernel covers the dates, the
// kernel lacks the Sun or the records of every kernel that covers the
// moment end within the search) the day is 06:00 to 18:00 UTC of the
// moment's date, the next sunrise 06:00 UTC of the following day, and
// `found` is false. A read of a kernel that fails is the one error.
Result<SunTimes> sun_times(const KernelSet& kernels, Moment moment, double latitude_degrees,
                           double longitude_degrees);

// Sun times from events already found (UT Julian days); found is true.
SunTimes julian_days_to_sun_times(double sunrise, double sunset, double next_sunrise);

// The planetary hour of `moment` within the given sun times.
PlanetaryHours planetary_hour(const SunTimes& times, Moment moment);

void write_json(JsonWriter& w, const PlanetaryHours& hours);
inline void planetary_hours_to_json(JsonWriter& w, const PlanetaryHours& hours) {
  write_json(w, hours);
}

}  // namespace pv
