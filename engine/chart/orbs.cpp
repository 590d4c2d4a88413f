#include "engine/chart/orbs.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/base/text.hpp"

namespace pv {

namespace {

struct NamedOrb {
  std::string_view name;
  double orb;
};

constexpr NamedOrb kDefaultAspectOrbs[] = {
    {"Conjunction", 8.0}, {"Sextile", 6.0},      {"Square", 7.0},  {"Trine", 8.0},
    {"Opposition", 8.0},  {"Semi-Sextile", 2.5}, {"Quincunx", 3.0},
};

constexpr NamedOrb kDefaultPlanetOrbs[] = {
    {"Sun", 15.0},       {"Moon", 12.0},       {"Mercury", 7.0},    {"Venus", 7.0},
    {"Mars", 8.0},       {"Jupiter", 9.0},     {"Saturn", 9.0},     {"Uranus", 5.0},
    {"Neptune", 5.0},    {"Pluto", 5.0},       {"North Node", 5.0}, {"South Node", 5.0},
    {"Chiron", 5.0},     {"Lilith", 5.0},      {"Ascendant", 5.0},  {"Midheaven", 5.0},
};

constexpr double kDefaultFixedStarOrb = 1.5;

JsonValue orb_table(const NamedOrb* first, const NamedOrb* last) {
  JsonObject table;
  table.members.reserve(static_cast<std::size_t>(last - first));
  for (const NamedOrb* o = first; o != last; ++o)
    table.members.push_back({std::string(o->name), JsonValue{o->orb}});
  return JsonValue{std::move(table)};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal literal: optional sign, digits with an optional fraction or a
// fraction alone, optional exponent "e" with optional sign and digits. The
// text is already lower-cased, so "E" has become "e".
std::optional<double> parse_decimal(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissa = i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  const std::size_t mantissa_end = i;
  long long exponent = 0;
  if (i < s.size() && s[i] == 'e') {
    ++i;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    for (; i < s.size() && is_digit(s[i]); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');  // saturates
    if (exponent_negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data() + mantissa, s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: the decimal magnitude of the
    // leading digit tells which, and the nearest float is infinity or zero.
    long long leading = static_cast<long long>(int_digits);
    std::size_t k = mantissa;
    for (; k < mantissa_end; ++k) {
      if (s[k] == '.') continue;
      if (s[k] != '0') break;
      --leading;
    }
    value = leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{} || end != s.data() + s.size()) {
    return std::nullopt;  // cannot happen after the grammar check above
  }
  return negative ? -value : value;
}

// The number a text stands for, after trimming Unicode white space,
// lower-casing and removing underscores. The words and literals are all
// ASCII, and no non-ASCII capital lower-cases to ASCII letters of theirs
// (U+0130 becomes "i" with a combining dot), so full lower-casing accepts
// exactly the texts that lowering ASCII capitals alone would.
std::optional<double> number_from_text(std::string_view text) {
  std::string s;
  for (char c : unicode_lower(trim_unicode_space(text)))
    if (c != '_') s += c;
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (s == "inf" || s == "+inf" || s == "infinity" || s == "+infinity") return inf;
  if (s == "-inf" || s == "-infinity") return -inf;
  if (s == "nan" || s == "+nan" || s == "-nan") return std::numeric_limits<double>::quiet_NaN();
  return parse_decimal(s);
}

}  // namespace

OrbSettings default_orb_settings() {
  OrbSettings settings;
  settings.members.reserve(7);
  settings.members.push_back({"method", JsonValue{std::string("moiety_hybrid")}});
  settings.members.push_back({"include_minor_aspects", JsonValue{false}});
  settings.members.push_back({"include_chiron", JsonValue{false}});
  settings.members.push_back({"include_lilith", JsonValue{false}});
  settings.members.push_back(
      {"aspect_orbs", orb_table(std::begin(kDefaultAspectOrbs), std::end(kDefaultAspectOrbs))});
  settings.members.push_back(
      {"planet_orbs", orb_table(std::begin(kDefaultPlanetOrbs), std::end(kDefaultPlanetOrbs))});
  settings.members.push_back({"fixed_star_orb", JsonValue{kDefaultFixedStarOrb}});
  return settings;
}

Result<OrbSettings> merge_orb_settings(const JsonValue* user) {
  OrbSettings merged = default_orb_settings();
  const JsonObject* given = user ? user->as_object() : nullptr;
  if (given == nullptr || given->members.empty()) return merged;

  if (const JsonValue* method = given->find("method")) *merged.find("method") = *method;

  if (const JsonValue* orb = given->find("fixed_star_orb")) {
    const Result<double> x = lenient_number(*orb);
    if (!x) return std::unexpected(x.error());
    // A JSON number cannot hold NaN or infinity.
    *merged.find("fixed_star_orb") = std::isfinite(*x) ? JsonValue{*x} : JsonValue{nullptr};
  }

  for (std::string_view key : {std::string_view("aspect_orbs"), std::string_view("planet_orbs")}) {
    const JsonValue* table = given->find(key);
    if (table == nullptr) continue;
    const JsonObject* entries = table->as_object();
    if (entries == nullptr)
      return invalid_input(std::string(key) + " must be an object, got " + write_json(*table));
    // Values are copied unchecked; a search reads them when it needs them.
    JsonKeyIndex target(*merged.find(key)->as_object());
    for (const JsonMember& m : entries->members) target.set(m.key, m.value);
  }
  return merged;
}

Result<double> lenient_number(const JsonValue& value) {
  if (const bool* b = value.as_bool()) return *b ? 1.0 : 0.0;
  if (const std::optional<double> x = value.as_number()) return *x;
  if (const std::string* text = value.as_string()) {
    if (const std::optional<double> x = number_from_text(*text)) return *x;
    return invalid_input("not a number: " + *text);
  }
  return invalid_input("not a number: " + write_json(value));
}

Result<double> fixed_star_orb_setting(const OrbSettings& settings) {
  if (const JsonValue* orb = settings.find("fixed_star_orb")) return lenient_number(*orb);
  return kDefaultFixedStarOrb;
}

}  // namespace pv
