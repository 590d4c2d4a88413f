/*
 * Builds a derived chart from a chart given as JSON by turning it so that a chosen root house
 * becomes house 1. Each derived house number is mapped to its radix number with radix_house_of,
 * and the matching source cusp is copied. Planets, fixed stars and Arabic parts keep their
 * original house as radix_house and are renumbered with derived_house_of, while the Ascendant and
 * Midheaven take the cusps of derived houses 1 and 10. The other chart fields are copied with
 * defaults, and a derived_data block records the root, its theme and its cusp. Non-object list
 * entries fail the whole call; other unusable values fall back to defaults.
 */
#include "engine/chart/derived_chart.hpp"

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "engine/base/saturating.hpp"
#include "engine/chart/derived_tables.hpp"

namespace pv {
namespace {

JsonValue integer(std::int64_t v) { return JsonValue{v}; }
JsonValue text(std::string_view v) { return JsonValue{std::string(v)}; }

// The value under `key` whatever its type, null included; `fallback` only
// when the key is absent.
JsonValue copied(const JsonObject& object, std::string_view key, JsonValue fallback) {
  const JsonValue* v = object.find(key);
  return v ? *v : std::move(fallback);
}

bool json_truthy(const JsonValue& v) {
  // Null and false are false, numbers are false only at zero, objects are false only when they
  // have no members, and any other alternative is false only when empty.
  return std::visit(
      [](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) return false;
        else if constexpr (std::is_same_v<T, bool>) return x;
        else if constexpr (std::is_arithmetic_v<T>) return x != 0;
        else if constexpr (std::is_same_v<T, JsonObject>) return !x.members.empty();
        else return !x.empty();
      },
      v.data);
}

// A JSON number truncated toward zero, saturating at the ends of the range
// (NaN gives 0); anything else counts as house 1.
std::int64_t house_number_of(const JsonValue& v) {
  const std::optional<double> x = v.as_number();
  if (!x) return 1;
  // For example, 4.9 gives 4 and -0.5 gives 0.
  return saturating_integer(std::trunc(*x));
}

// The first entry that is an object numbered `number`, compared as floats.
const JsonValue* numbered_house(std::span<const JsonValue> houses, unsigned number) {
  // Non-object entries are skipped. A house_number of 3.0 matches 3, while 3.5 never matches
  // anything, and null is returned when nothing matches, so callers fall back to the list
  // position.
  for (const JsonValue& h : houses) {
    const JsonObject* object = h.as_object();
    if (object == nullptr) continue;
    const JsonValue* n = object->find("house_number");
    const std::optional<double> x = n ? n->as_number() : std::nullopt;
    if (x && *x == static_cast<double>(number)) return &h;
  }
  return nullptr;
}

// Made at load, not on first use: a one-time guard taken during a call could
// be held by another thread when the process forks.
const JsonObject kEmptyHouse;

// A source house that is not an object reads as an empty one.
const JsonObject& as_house(const JsonValue& v) {
  const JsonObject* object = v.as_object();
  return object ? *object : kEmptyHouse;
}

std::string formatted_label(unsigned d, unsigned r) {
  // For d = 3 and r = 7 this gives "House 3 (Radix 7)".
  return "House " + std::to_string(d) + " (Radix " + std::to_string(r) + ")";
}

JsonValue derived_house(const JsonObject& source, unsigned d, unsigned r, unsigned root) {
  // The meaning is chosen by root and derived number; d - 1 turns the 1-based derived number into
  // an index.
  const BilingualText& meaning = house_meanings_row(root)[d - 1];
  JsonObject house;
  house.set("house_number", integer(d));
  house.set("radix_house_number", integer(r));
  // Only missing keys get defaults; a key that is present is copied as it stands, even when its
  // value is null.
  house.set("sign", copied(source, "sign", text("")));
  house.set("sign_symbol", copied(source, "sign_symbol", text("")));
  house.set("degree", copied(source, "degree", integer(0)));
  house.set("minute", copied(source, "minute", integer(0)));
  house.set("ecliptic_longitude", copied(source, "ecliptic_longitude", JsonValue{0.0}));
  house.set("symbolic_degree", copied(source, "symbolic_degree", JsonValue{}));
  house.set("degree_symbol", copied(source, "degree_symbol", JsonValue{}));
  house.set("degree_symbols", copied(source, "degree_symbols", JsonValue{}));
  house.set("meaning_en", text(meaning.en));
  house.set("meaning_it", text(meaning.it));
  house.set("derived_label", text(formatted_label(d, r)));
  return JsonValue{std::move(house)};
}

// Copies the entry and sets radix_house; returns the radix house number.
std::int64_t set_radix_house(JsonObject& entry) {
  // The original house value of any type is kept under radix_house and read as a number, so a
  // missing house counts as 1.
  JsonValue radix = copied(entry, "house", integer(1));
  const std::int64_t h = house_number_of(radix);
  entry.set("radix_house", std::move(radix));
  return h;
}

// The Ascendant takes the cusp of derived house 1, the Midheaven that of
// derived house 10, in every house system.
void set_angle(JsonObject& entry, const JsonObject& cusp, unsigned k) {
  static constexpr std::array<std::string_view, 5> place_keys{
      "sign", "sign_symbol", "degree", "minute", "ecliptic_longitude"};
  static constexpr std::array<std::string_view, 3> degree_keys{
      "symbolic_degree", "degree_symbol", "degree_symbols"};
  // Keys are dereferenced without checks, so the cusp must hold all eight; derived_house always
  // sets them.
  for (std::string_view key : place_keys) entry.set(std::string(key), *cusp.find(key));
  entry.set("house", integer(k));
  // The degree keys are replaced only when the cusp's symbolic_degree is truthy; otherwise the
  // entry keeps its own values.
  if (json_truthy(*cusp.find("symbolic_degree"))) {
    for (std::string_view key : degree_keys) entry.set(std::string(key), *cusp.find(key));
  }
}

Result<JsonArray> derived_planets(const JsonObject& chart, const JsonArray& houses,
                                  unsigned root) {
  JsonArray out;
  const JsonValue* planets_value = chart.find("planets");
  const JsonArray* planets = planets_value ? planets_value->as_array() : nullptr;
  // A chart with no planets array gives an empty list, not an error.
  if (planets == nullptr) return out;
  out.reserve(planets->size());
  for (const JsonValue& item : *planets) {
    const JsonObject* object = item.as_object();
    if (object == nullptr) return invalid_input("planets entries must be objects");
    // The copy lets every other member of the entry pass through unchanged.
    JsonObject entry = *object;
    const std::int64_t h = set_radix_house(entry);
    const JsonValue* name = entry.find("name");
    const std::string* n = name ? name->as_string() : nullptr;
    if (n && (*n == "Ascendant" || *n == "Midheaven")) {
      const unsigned k = *n == "Ascendant" ? 1 : 10;
      // houses is the derived list just built, so index 0 is derived house 1 and index 9 is
      // derived house 10, and each of its entries is an object.
      set_angle(entry, *houses[k - 1].as_object(), k);
    } else {
      // A missing name or any name other than the two angles takes the renumbered house.
      entry.set("house", integer(derived_house_of(h, root)));
    }
    out.push_back(JsonValue{std::move(entry)});
  }
  return out;
}

}  // namespace

// Derived house d of root R lies in radix house d + R - 1, wrapped into 1 to 12: with root 10 and
// d = 4, (4 + 8) % 12 + 1 = 1.
unsigned radix_house_of(unsigned d, unsigned root) { return (d + root - 2) % 12 + 1; }

// Inverse of radix_house_of for any integer h. With h = 1 and root = 10, (1 - 10) % 12 is -9,
// adding 12 gives 3, so the result is derived house 4.
unsigned derived_house_of(std::int64_t h, unsigned root) {
  // h % 12 lies in (-12, 12), so nothing below can overflow.
  const std::int64_t r = ((h % 12 - static_cast<std::int64_t>(root)) % 12 + 12) % 12;
  return static_cast<unsigned>(r) + 1;
}

Result<JsonValue> relabel_list_entry(const JsonValue& entry, std::string_view key,
                                     unsigned root) {
  const JsonObject* object = entry.as_object();
  // The message names the list, for example "fixed_stars entries must be objects".
  if (object == nullptr) return invalid_input(std::string(key) + " entries must be objects");
  JsonObject out = *object;
  const std::int64_t h = set_radix_house(out);
  out.set("house", integer(derived_house_of(h, root)));
  return JsonValue{std::move(out)};
}

Result<JsonArray> json_list_field(const JsonObject& chart, std::string_view key, unsigned root) {
  const JsonValue* value = chart.find(key);
  // A missing or null field is an empty list; any other non-array value is an error that quotes
  // the value.
  if (value == nullptr || value->is_null()) return JsonArray{};
  const JsonArray* list = value->as_array();
  if (list == nullptr)
    return invalid_input(std::string(key) + " must be a list, got " + write_json(*value));
  JsonArray out;
  out.reserve(list->size());
  for (const JsonValue& entry : *list) {
    auto relabelled = relabel_list_entry(entry, key, root);
    // The first bad entry fails the whole list.
    if (!relabelled) return std::unexpected(std::move(relabelled.error()));
    out.push_back(std::move(*relabelled));
  }
  return out;
}

Result<JsonValue> compute_derived_chart(const JsonValue& base_chart, std::int64_t root_house,
                                        const std::optional<std::string>& custom_name) {
  const JsonObject* chart = base_chart.as_object();
  if (chart == nullptr) return invalid_input("base chart must be an object");
  // A root outside 1 to 12 falls back to 1, which maps every house to itself, rather than failing.
  const unsigned root =
      root_house >= 1 && root_house <= 12 ? static_cast<unsigned>(root_house) : 1u;

  // A chart with fewer than twelve houses is read with the whole-sign houses
  // from 0 Aries instead; a longer list takes part whole.
  std::vector<JsonValue> whole_sign;
  // source may view whole_sign, which is declared first so that it lives at least as long as the
  // view.
  std::span<const JsonValue> source;
  const JsonValue* houses_value = chart->find("houses");
  const JsonArray* given = houses_value ? houses_value->as_array() : nullptr;
  if (given && given->size() >= 12) {
    source = *given;
  } else {
    whole_sign = derived_house_cusps(0, 12);
    source = whole_sign;
  }

  JsonArray houses;
  houses.reserve(12);
  for (unsigned d = 1; d <= 12; ++d) {
    const unsigned r = radix_house_of(d, root);
    // The cusp is found by its house_number, or else by position r - 1, which is in range because
    // source always has at least twelve entries.
    const JsonValue* match = numbered_house(source, r);
    houses.push_back(derived_house(as_house(match ? *match : source[r - 1]), d, r, root));
  }

  // Planets are built after the houses because the angles copy derived cusps 1 and 10. The errors
  // below are checked in order: planets, then fixed stars, then Arabic parts.
  auto planets = derived_planets(*chart, houses, root);
  if (!planets) return std::unexpected(std::move(planets.error()));
  auto fixed_stars = json_list_field(*chart, "fixed_stars", root);
  if (!fixed_stars) return std::unexpected(std::move(fixed_stars.error()));
  auto arabic_parts = json_list_field(*chart, "arabic_parts", root);
  if (!arabic_parts) return std::unexpected(std::move(arabic_parts.error()));

  const JsonValue* user_name = chart->find("user_name");
  // A user_name that is missing or falsy (null, empty and so on) becomes "Radix Chart"; a truthy
  // non-string is kept and later written as JSON text into the name.
  const JsonValue base_name =
      user_name && json_truthy(*user_name) ? *user_name : text("Radix Chart");
  const BilingualText& theme = root_house_theme(root);
  std::string name;
  // An empty custom name counts as none. Otherwise root 7 with no user name gives "Radix Chart
  // [Derived H7 - " followed by the theme's English text and "]".
  if (custom_name && !custom_name->empty()) {
    name = *custom_name;
  } else {
    const std::string* base_text = base_name.as_string();
    name = (base_text ? *base_text : write_json(base_name)) + " [Derived H" +
           std::to_string(root) + " - " + std::string(theme.en) + "]";
  }

  // The root's own cusp: the house numbered R, else the first of the list.
  const JsonValue* root_match = numbered_house(source, root);
  // source[0] is always valid, since source holds at least twelve entries.
  const JsonObject& root_source = as_house(root_match ? *root_match : source[0]);
  JsonObject root_cusp;
  root_cusp.set("house_number", integer(root));
  // Missing keys become null here, unlike the defaults used by derived_house.
  for (std::string_view key : {"sign", "degree", "minute", "ecliptic_longitude"})
    root_cusp.set(std::string(key), copied(root_source, key, JsonValue{}));

  JsonObject theme_names;
  theme_names.set("name_en", text(theme.en));
  theme_names.set("name_it", text(theme.it));

  const JsonValue derived_from_id = copied(*chart, "id", JsonValue{});
  JsonObject derived_data;
  derived_data.set("derived_root_house", integer(root));
  derived_data.set("derived_from_id", derived_from_id);
  derived_data.set("derived_from_name", base_name);
  derived_data.set("root_house_theme", JsonValue{std::move(theme_names)});
  derived_data.set("root_cusp", JsonValue{std::move(root_cusp)});
  derived_data.set("meanings", JsonValue{bilingual_label_map(house_meanings_row(root), 0)});

  JsonObject out;
  // The new chart has a null id, and its origin is recorded under derived_from_id.
  out.set("id", JsonValue{});
  out.set("chart_type", text("DERIVED"));
  out.set("user_name", text(name));
  out.set("birth_datetime", copied(*chart, "birth_datetime", JsonValue{}));
  out.set("local_datetime", copied(*chart, "local_datetime", JsonValue{}));
  out.set("timezone", copied(*chart, "timezone", text("UTC")));
  out.set("timezone_offset", copied(*chart, "timezone_offset", text("+00:00")));
  out.set("timezone_abbr", copied(*chart, "timezone_abbr", text("UTC")));
  out.set("is_dst", copied(*chart, "is_dst", JsonValue{false}));
  out.set("dst_offset", copied(*chart, "dst_offset", text("+00:00")));
  out.set("raw_offset", copied(*chart, "raw_offset", text("+00:00")));
  out.set("house_system", copied(*chart, "house_system", text("P")));
  out.set("zodiac_type", copied(*chart, "zodiac_type", text("tropical")));
  out.set("zodiac_type_label", copied(*chart, "zodiac_type_label", text("Tropical")));
  out.set("ayanamsa", copied(*chart, "ayanamsa", JsonValue{}));
  out.set("ayanamsa_name", copied(*chart, "ayanamsa_name", JsonValue{}));
  out.set("ayanamsa_value", copied(*chart, "ayanamsa_value", JsonValue{}));
  out.set("ayanamsa_formatted", copied(*chart, "ayanamsa_formatted", text("")));
  out.set("orb_settings", copied(*chart, "orb_settings", JsonValue{JsonObject{}}));
  out.set("coordinates", copied(*chart, "coordinates", JsonValue{JsonObject{}}));
  out.set("planets", JsonValue{std::move(*planets)});
  out.set("houses", JsonValue{std::move(houses)});
  // Aspects are copied as they stand, with no renumbering.
  out.set("aspects", copied(*chart, "aspects", JsonValue{JsonArray{}}));
  out.set("fixed_stars", JsonValue{std::move(*fixed_stars)});
  out.set("arabic_parts", JsonValue{std::move(*arabic_parts)});
  out.set("temperament", copied(*chart, "temperament", JsonValue{JsonObject{}}));
  out.set("lunar_status", copied(*chart, "lunar_status", JsonValue{JsonObject{}}));
  // derived_from_id and derived_from_name appear both at the top level and inside derived_data.
  out.set("derived_from_id", derived_from_id);
  out.set("derived_from_name", base_name);
  out.set("derived_house", integer(root));
  out.set("derived_data", JsonValue{std::move(derived_data)});
  return JsonValue{std::move(out)};
}

}  // namespace pv
