/*
 * Re-judges the dignities of a chart given as JSON under a named scheme, with no ephemeris. The
 * planets list is filtered down to the kept points, and the first Sun and first Ascendant fix the
 * sect. Each kept entry goes to planet_condition, and the entries together with the readable
 * aspects go to chart_receptions. Items that cannot be read are dropped without failing the call;
 * only a missing planets array or a missing Sun or Ascendant is an error. Point names view the
 * static table, while aspect bodies view the chart's own strings.
 */
#include "engine/chart/chart_dignities.hpp"

#include <array>
#include <optional>

#include "engine/chart/aspects.hpp"
#include "engine/chart/dignities.hpp"

namespace pv {
namespace {

// The points a chart's planet list contributes: the seven planets and the
// Ascendant, whose longitude gives the sect.
constexpr std::array<std::string_view, 8> kept_names{
    "Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Ascendant"};

// The kept name equal to `name`, pointing into the table.
std::optional<std::string_view> kept_name(std::string_view name) {
  // Returning the table's own view rather than `name` lets the entry outlive the JSON string it
  // was read from.
  for (std::string_view n : kept_names)
    if (n == name) return n;
  return std::nullopt;
}

// A longitude or speed counts only as a JSON number; a numeric text does not.
std::optional<double> number_member(const JsonObject& object, std::string_view key) {
  const JsonValue* v = object.find(key);
  // A missing key and a value of any other type both give nullopt, so callers cannot tell them
  // apart.
  return v ? v->as_number() : std::nullopt;
}

std::optional<PointEntry> planet_entry(const JsonValue& item) {
  const JsonObject* object = item.as_object();
  if (object == nullptr) return std::nullopt;
  const JsonValue* name = object->find("name");
  const std::string* text = name ? name->as_string() : nullptr;
  if (text == nullptr) return std::nullopt;
  const std::optional<std::string_view> kept = kept_name(*text);
  if (!kept) return std::nullopt;
  const std::optional<double> longitude = number_member(*object, "ecliptic_longitude");
  if (!longitude) return std::nullopt;
  return PointEntry{*kept, *longitude, number_member(*object, "speed").value_or(0.0)};
}

// An aspect as the reception rule reads it; the texts point into the chart
// value and the aspect table.
struct ReadAspect {
  std::string_view body1;
  std::string_view body2;
  std::string_view aspect_type;
};

// Skips the item unless all three members are strings and the type equals an aspect_rows name
// exactly, case included; the type is stored as the row's own view.
std::optional<ReadAspect> aspect_entry(const JsonValue& item) {
  const JsonObject* object = item.as_object();
  if (object == nullptr) return std::nullopt;
  const JsonValue* body1 = object->find("body1");
  const JsonValue* body2 = object->find("body2");
  const JsonValue* type = object->find("aspect_type");
  const std::string* b1 = body1 ? body1->as_string() : nullptr;
  const std::string* b2 = body2 ? body2->as_string() : nullptr;
  const std::string* t = type ? type->as_string() : nullptr;
  if (b1 == nullptr || b2 == nullptr || t == nullptr) return std::nullopt;
  for (const AspectRow& row : aspect_rows)
    if (row.name == *t) return ReadAspect{*b1, *b2, row.name};
  return std::nullopt;
}

// With duplicates the first entry wins, so a second Sun later in the list never sets the sect.
const PointEntry* first_named(const std::vector<PointEntry>& entries, std::string_view name) {
  for (const PointEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

Result<ChartDignities> compute_chart_dignities(const JsonValue& chart,
                                               std::string_view dignity_scheme) {
  // The result echoes the word of the parsed scheme, not the input text.
  const DignityScheme scheme = parse_dignity_scheme(dignity_scheme);
  const JsonObject* object = chart.as_object();
  const JsonValue* planets_value = object ? object->find("planets") : nullptr;
  const JsonArray* planets = planets_value ? planets_value->as_array() : nullptr;
  // A chart that is not an object also ends here, because a null object leaves planets null.
  if (planets == nullptr) return invalid_input("chart_dignities: the chart has no planets");

  std::vector<PointEntry> entries;
  for (const JsonValue& item : *planets)
    if (const auto entry = planet_entry(item)) entries.push_back(*entry);
  // The lookups run on the filtered entries, so a Sun whose longitude is not a number counts as
  // missing.
  const PointEntry* sun = first_named(entries, "Sun");
  const PointEntry* ascendant = first_named(entries, "Ascendant");
  if (sun == nullptr || ascendant == nullptr)
    return invalid_input("chart_dignities: the chart needs the Sun and the Ascendant");
  const double sun_longitude = sun->longitude;
  const double ascendant_longitude = ascendant->longitude;

  std::vector<ReadAspect> aspects;
  // object is non-null here, since the planets check above has already returned otherwise. A
  // missing or non-array aspects member gives an empty aspect list, not an error.
  const JsonValue* aspects_value = object->find("aspects");
  if (const JsonArray* list = aspects_value ? aspects_value->as_array() : nullptr) {
    for (const JsonValue& item : *list)
      if (const auto aspect = aspect_entry(item)) aspects.push_back(*aspect);
  }

  ChartDignities result;
  result.dignity_scheme = dignity_scheme_word(scheme);
  result.sect = sect_word(is_diurnal_chart(sun_longitude, ascendant_longitude));
  for (const PointEntry& e : entries) {
    // The Ascendant has no condition of its own.
    auto condition = planet_condition(e.name, e.longitude, e.speed, sun_longitude,
                                      ascendant_longitude, scheme);
    // Entries for which planet_condition gives nothing are left out, so conditions keeps chart
    // order but can be shorter than entries.
    if (condition) result.conditions.push_back({std::string(e.name), *condition});
  }
  result.receptions = chart_receptions(entries, aspects, scheme);
  return result;
}

void chart_dignities_result_to_json(JsonWriter& w, const ChartDignities& result) {
  // Writes the four keys in this fixed order.
  w.begin_object();
  w.field("dignity_scheme", result.dignity_scheme);
  w.field("sect", result.sect);
  w.list_field("conditions", result.conditions);
  w.list_field("receptions", result.receptions);
  w.end_object();
}

}  // namespace pv
