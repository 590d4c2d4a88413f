// The chart driver: positions and houses of a moment and place, every chart
// technique run over them in a fixed order, and the chart's JSON form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chart/aspects.hpp"
#include "engine/chart/ayanamsa.hpp"
#include "engine/chart/chart_points.hpp"
#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/chart/fixed_stars.hpp"
#include "engine/chart/houses.hpp"
#include "engine/base/json.hpp"
#include "engine/chart/lots.hpp"
#include "engine/chart/lunar_status.hpp"
#include "engine/chart/orbs.hpp"
#include "engine/chart/planetary_hours.hpp"
#include "engine/chart/receptions.hpp"
#include "engine/chart/temperament.hpp"
#include "engine/base/time.hpp"
#include "engine/chinese/calendar_records.hpp"

namespace pv {

// The options of one chart, filled from the caller's arguments; the engine
// only reads it.
struct ChartRequest {
  std::string house_system = "P";
  std::string zodiac_type = "tropical";
  std::string ayanamsa = "galcent_0sag";
  std::string dignity_scheme = "lilly";
  std::optional<JsonValue> orb_settings;
  Moment moment = 0;
  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive
  bool chinese_calendar = false;
};

// The positions and houses of one chart moment.
struct Sky {
  AyanamsaValue ayanamsa;
  HouseCusps cusps;
  std::vector<HouseCusp> houses;
  std::vector<ChartPlanet> planets;  // bodies in table order, then the two angles
  std::string_view zodiac_type;      // "tropical" or "sidereal"
  std::string_view ayanamsa_key;
  double julian_day;  // UT
  bool is_sidereal;
};

struct Chart {
  std::string house_system;  // the request's text, unchanged
  std::string_view zodiac_type;
  std::optional<std::string_view> ayanamsa;
  std::optional<std::string_view> ayanamsa_name;
  std::optional<double> ayanamsa_value;
  std::optional<std::string> ayanamsa_formatted;
  double precession_rate_arcsec_yr;
  OrbSettings orb_settings;  // merged over the defaults
  std::vector<ChartPlanet> planets;
  std::vector<std::string_view> unavailable_bodies;  // sorted
  std::vector<HouseCusp> houses;
  std::vector<Aspect> aspects;  // among the points, then the star conjunctions
  std::vector<FixedStar> fixed_stars;
  std::vector<ArabicPart> arabic_parts;
  Temperament temperament;
  std::optional<LunarStatus> lunar_status;
  std::optional<std::string_view> sect;
  std::string_view dignity_scheme;  // the scheme in force
  std::vector<Reception> receptions;
  std::vector<AntiscionContact> antiscia;
  std::optional<PlanetaryHours> planetary_hours;
  std::optional<ChineseCalendar> chinese_calendar;  // asked for and computable
};

Result<Sky> compute_sky(const KernelSet& kernels, const ChartRequest& request);

// Appends the Ascendant and the Midheaven to the points and places them all.
std::vector<ChartPlanet> build_planet_points(std::vector<SkyPoint> points,
                                             const HouseCusps& cusps);

Result<Chart> compute_chart(const KernelSet& kernels, const ChartRequest& request);

// compute_chart with the planetary hour of the moment and place.
Result<Chart> chart_with_planetary_hours(const KernelSet& kernels, const ChartRequest& request);

// The chart as one JSON object, and its keys alone into an object the
// caller has opened (the horary and election results continue it).
void chart_to_json(JsonWriter& w, const Chart& chart);
void chart_fields_to_json(JsonWriter& w, const Chart& chart);

}  // namespace pv
