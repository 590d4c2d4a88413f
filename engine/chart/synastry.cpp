/*
 * Turns JSON planet lists into named longitudes and compares them by cross-aspects: synastry
 * compares two given lists, and a transit compares a natal list with the points of a chart it
 * computes. parse_planet_item reads one element and parse_planet_list calls it in order, returning
 * the first error unchanged. Both compute functions parse all their JSON before any other work, so
 * a malformed list fails before find_cross_aspects or compute_chart runs. The two writers emit the
 * result structs as JSON objects, with keys in the order they are written.
 */
#include "engine/chart/synastry.hpp"

#include "engine/base/time.hpp"
#include "engine/chart/orbs.hpp"

namespace pv {

// A non-object item, a missing "name" and a non-string "name" all collapse into the same error,
// because each null pointer short-circuits the next lookup.
Result<PointLongitude> parse_planet_item(const JsonValue& item) {
  const JsonObject* object = item.as_object();
  const JsonValue* name = object ? object->find("name") : nullptr;
  const std::string* text = name ? name->as_string() : nullptr;
  if (text == nullptr) return invalid_input("every planet needs a name");
  // Dereferencing object is valid here: text can only be non-null when object was non-null.
  const JsonValue* longitude = object->find("ecliptic_longitude");
  if (longitude == nullptr) return invalid_input(*text + " has no ecliptic_longitude");
  // The error of lenient_number is passed through as it is, so the message names the bad value
  // rather than the planet.
  const Result<double> value = lenient_number(*longitude);
  if (!value) return std::unexpected(value.error());
  return PointLongitude{*text, *value};
}

Result<std::vector<PointLongitude>> parse_planet_list(const JsonValue& list) {
  const JsonArray* items = list.as_array();
  if (items == nullptr) return invalid_input("planets must be a list");
  std::vector<PointLongitude> points;
  points.reserve(items->size());
  for (const JsonValue& item : *items) {
    Result<PointLongitude> point = parse_planet_item(item);
    // The first bad element aborts the whole list; the points already parsed are discarded.
    if (!point) return std::unexpected(std::move(point.error()));
    points.push_back(std::move(*point));
  }
  return points;
}

Result<SynastryResult> compute_synastry(const JsonValue& chart_a_planets,
                                        const JsonValue& chart_b_planets,
                                        const std::optional<JsonValue>& orb_settings) {
  const auto a = parse_planet_list(chart_a_planets);
  if (!a) return std::unexpected(a.error());
  const auto b = parse_planet_list(chart_b_planets);
  if (!b) return std::unexpected(b.error());
  // The first list passed is chart A's and the second chart B's; swapping them swaps base and
  // overlay in every cross-aspect.
  auto aspects = find_cross_aspects(*a, *b, orb_settings);
  if (!aspects) return std::unexpected(std::move(aspects.error()));
  return SynastryResult{std::move(*aspects)};
}

Result<TransitResult> compute_transit(const KernelSet& kernels, const ChartRequest& request,
                                      const JsonValue& natal_planets) {
  const auto natal = parse_planet_list(natal_planets);
  if (!natal) return std::unexpected(natal.error());
  auto chart = compute_chart(kernels, request);
  if (!chart) return std::unexpected(std::move(chart.error()));

  std::vector<PointLongitude> transit_points;
  // Every chart point is copied by name and longitude only, so angles and any other points of the
  // chart take part in the aspects too.
  transit_points.reserve(chart->planets.size());
  for (const ChartPlanet& p : chart->planets)
    transit_points.push_back(PointLongitude{p.name, p.ecliptic_longitude});
  // The natal list goes first and the orb settings come from the chart request.
  auto aspects = find_cross_aspects(*natal, transit_points, request.orb_settings);
  if (!aspects) return std::unexpected(std::move(aspects.error()));

  // The chart's vectors are moved into the result only after the aspects have been found from
  // them. The values are given by position, so their order must follow the field order of
  // TransitResult.
  return TransitResult{std::move(chart->planets),
                       std::move(chart->houses),
                       std::move(*aspects),
                       format_iso8601(request.moment),
                       request.latitude,
                       request.longitude,
                       chart->zodiac_type,
                       chart->ayanamsa,
                       chart->ayanamsa_name,
                       chart->ayanamsa_value,
                       std::move(chart->ayanamsa_formatted)};
}

void synastry_result_to_json(JsonWriter& w, const SynastryResult& result) {
  w.begin_object();
  w.list_field("cross_aspects", result.cross_aspects);
  w.end_object();
}

// The order of these calls is the key order of the JSON object.
void transit_result_to_json(JsonWriter& w, const TransitResult& result) {
  w.begin_object();
  w.list_field("transit_planets", result.transit_planets);
  w.list_field("transit_houses", result.transit_houses);
  w.list_field("cross_aspects", result.cross_aspects);
  w.field("transit_datetime", result.transit_datetime);
  w.field("transit_lat", result.transit_lat);
  w.field("transit_lon", result.transit_lon);
  w.field("zodiac_type", result.zodiac_type);
  w.field("ayanamsa", result.ayanamsa);
  w.field("ayanamsa_name", result.ayanamsa_name);
  w.field("ayanamsa_value", result.ayanamsa_value);
  w.field("ayanamsa_formatted", result.ayanamsa_formatted);
  w.end_object();
}

}  // namespace pv
