// Synastry and transits: one list of points compared with another by
// cross-aspects. Synastry compares two planet lists and needs no ephemeris;
// a transit computes the chart of a moment and place and compares its points
// with a natal planet list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/base/json.hpp"
#include "engine/base/point_longitude.hpp"
#include "engine/chart/aspects.hpp"
#include "engine/chart/chart.hpp"

namespace pv {

// A planet list: a JSON array of objects, each with a string "name" and an
// "ecliptic_longitude" that lenient_number reads (a number, a boolean or a
// numeric text); other keys are ignored. Names are taken unchanged,
// longitudes as read (not normalised), in array order, duplicates kept.
// Fails with "planets must be a list", "every planet needs a name",
// "{name} has no ecliptic_longitude" or "not a number: {}", for the first
// element that fails.
Result<std::vector<PointLongitude>> parse_planet_list(const JsonValue& list);

// One element of a planet list.
Result<PointLongitude> parse_planet_item(const JsonValue& item);

struct SynastryResult {
  std::vector<CrossAspect> cross_aspects;
};

struct TransitResult {
  std::vector<ChartPlanet> transit_planets;  // with their conditions
  std::vector<HouseCusp> transit_houses;
  std::vector<CrossAspect> cross_aspects;  // transit points (overlay) to natal (base)
  std::string transit_datetime;            // UTC text of the request's moment
  double transit_lat;                      // degrees, as requested
  double transit_lon;
  std::string_view zodiac_type;  // "tropical" or "sidereal"
  std::optional<std::string_view> ayanamsa;
  std::optional<std::string_view> ayanamsa_name;
  std::optional<double> ayanamsa_value;
  std::optional<std::string> ayanamsa_formatted;
};

// Cross-aspects from chart B's points (overlay) to chart A's (base), under
// the caller's orb settings merged over the defaults.
Result<SynastryResult> compute_synastry(const JsonValue& chart_a_planets,
                                        const JsonValue& chart_b_planets,
                                        const std::optional<JsonValue>& orb_settings);

// The chart of the request (without the planetary hour) and the
// cross-aspects of its points, angles included, to the natal list. The natal
// list is read before any position is sought.
Result<TransitResult> compute_transit(const KernelSet& kernels, const ChartRequest& request,
                                      const JsonValue& natal_planets);

void synastry_result_to_json(JsonWriter& w, const SynastryResult& result);
void transit_result_to_json(JsonWriter& w, const TransitResult& result);

}  // namespace pv
