// The chart's points and house cusps as reported: each longitude placed in
// its sign and house, with the glyph of the point.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chart/planet_condition.hpp"

namespace pv {

class JsonWriter;

// A chart point before it is placed: a body position or one of the angles.
struct SkyPoint {
  std::string name;
  double longitude;  // ecliptic, degrees
  double speed;      // degrees per day
  bool is_retrograde;
};

struct HouseCusp {
  std::uint8_t house_number;  // 1 to 12
  std::string_view sign;
  std::string_view sign_symbol;
  std::int64_t degree;
  std::int64_t minute;
  double ecliptic_longitude;  // unchanged, not rounded
  std::int64_t symbolic_degree;
};

struct ChartPlanet {
  std::string name;
  std::string_view symbol;
  std::string_view sign;
  std::string_view sign_symbol;
  std::int64_t degree;
  std::int64_t minute;
  double ecliptic_longitude;  // unchanged, not rounded
  std::uint8_t house;         // 1 to 12
  double speed;               // degrees per day, unchanged
  bool is_retrograde;
  std::int64_t symbolic_degree;
  std::optional<PlanetCondition> condition;  // filled by the chart driver
};

// The glyph of a chart point ("ASC" and "MC" for the angles), by exact name;
// the empty text for any other name.
std::string_view point_glyph(std::string_view name);

// The house (1 to 12) holding a longitude among twelve cusps, house 1 first.
// A house whose cusps straddle 0 deg wraps; equal consecutive cusps make an
// empty house. A list that is not exactly twelve long gives house 1.
std::uint8_t house_of_longitude(double longitude, std::span<const double> cusps);

// One record per cusp, house 1 first.
std::vector<HouseCusp> house_cusp_records(std::span<const double> cusps);

// A point placed in its sign and among the cusps; condition absent.
ChartPlanet chart_planet_of(const SkyPoint& point, std::span<const double> cusps);
std::vector<ChartPlanet> chart_planet_of(std::span<const SkyPoint> points,
                                         std::span<const double> cusps);

// Objects with the keys in field order; `condition` is left out when absent.
void chart_planet_to_json(JsonWriter& w, const ChartPlanet& planet);
void house_cusp_to_json(JsonWriter& w, const HouseCusp& cusp);
inline void write_json(JsonWriter& w, const ChartPlanet& planet) { chart_planet_to_json(w, planet); }
inline void write_json(JsonWriter& w, const HouseCusp& cusp) { house_cusp_to_json(w, cusp); }

}  // namespace pv
