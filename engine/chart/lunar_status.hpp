// The Moon of a chart: phase from the Sun-Moon elongation, illumination and
// age, sign, house and speed, a short dignity word, and its lunar mansion
// among the 28 mansions of the Arabic tradition.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/chart/chart_points.hpp"

namespace pv {

// One of the 28 mansions, each 360/28 degrees wide from 0 Aries. The start
// and end are stored rounded to 2 decimals; the mansion of a longitude is
// found from the exact width, not from these.
struct LunarMansion {
  std::uint8_t number;  // 1 to 28
  std::string_view arabic_name;
  std::string_view name;
  std::string_view sign;  // the sign or signs the mansion spans
  double degree_start;
  double degree_end;
};

struct LunarStatus {
  std::string_view phase_key;
  std::string_view phase_name;
  std::uint8_t phase_quarter;  // 1 to 4
  std::string_view glyph;
  double elongation;               // Moon - Sun, [0, 360), 2 decimals
  double illumination_percentage;  // 1 decimal
  double moon_age_days;            // 1 decimal
  bool is_waxing;
  std::string_view moon_sign;
  std::int64_t moon_degree;
  std::int64_t moon_minute;
  double moon_longitude;  // 3 decimals
  std::uint8_t moon_house;
  double moon_speed;  // degrees per day, 2 decimals
  std::string_view speed_status;
  std::string_view essential_dignity;
  LunarMansion lunar_mansion;
};

// The mansion holding an ecliptic longitude: index floor(longitude / (360/28))
// taken modulo 28, against the exact boundaries k * 360/28 (a longitude that
// is not finite gives the first mansion).
const LunarMansion& lunar_mansion_of(double longitude);

// The status of the first point named "Moon", measured from the first point
// named "Sun" (0 Aries without one); absent when there is no Moon.
std::optional<LunarStatus> compute_lunar_status(std::span<const ChartPlanet> points);

void write_json(JsonWriter& w, const LunarMansion& m);
void write_json(JsonWriter& w, const LunarStatus& s);
// The chart's optional status: the record, or {} when absent.
void lunar_status_to_json(JsonWriter& w, const std::optional<LunarStatus>& s);

}  // namespace pv
