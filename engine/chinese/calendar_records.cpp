/*
 * Converts ChineseCalendar records to and from JSON. Writing walks the calendar and emits one
 * object per record, with keys in field order. Reading goes through read_record, which takes the
 * record's name, field names and per-index reader from its Fields specialisation. Each field
 * reader either fills its target or sets the one shared error string and returns false, and the
 * first failure ends the whole read. found, kind_error and length_error build every message.
 */
#include "engine/chinese/calendar_records.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

// The reader's messages name what was found and what was expected in the
// wording of the structure reader callers know ("invalid type: string
// \"x\", expected a boolean").

void append_quoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (u < 0x20 || u == 0x7f) {
          out += "\\u{";
          if (u >> 4) out += kHex[u >> 4];
          out += kHex[u & 0xF];
          out += '}';
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Names a value by kind and, for scalars, by value as well, e.g. integer `300` or string "x".
// Arrays and objects are named only as sequence or map.
std::string found(const JsonValue& v) {
  struct Visit {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return b ? "boolean `true`" : "boolean `false`"; }
    std::string operator()(std::int64_t i) const { return "integer `" + std::to_string(i) + "`"; }
    std::string operator()(std::uint64_t u) const { return "integer `" + std::to_string(u) + "`"; }
    std::string operator()(double d) const {
      std::string out = "floating point `";
      if (std::isfinite(d)) append_shortest(out, d);
      else out += std::isnan(d) ? "NaN" : (d > 0 ? "inf" : "-inf");
      return out + "`";
    }
    std::string operator()(const std::string& s) const {
      std::string out = "string ";
      append_quoted(out, s);
      return out;
    }
    std::string operator()(const JsonArray&) const { return "sequence"; }
    std::string operator()(const JsonObject&) const { return "map"; }
  };
  return std::visit(Visit{}, v.data);
}

std::string kind_error(const JsonValue& v, std::string_view expected) {
  return "invalid type: " + found(v) + ", expected " + std::string(expected);
}

// Serves both an array that is too short (expected is the record's "with N elements" text) and one
// that is too long.
std::string length_error(std::size_t count, std::string_view expected) {
  return "invalid length " + std::to_string(count) + ", expected " + std::string(expected);
}

// Each field reader fills its target or leaves a message in `error`.
using Error = std::string;

// Any JSON number; an integer as its nearest double.
bool read_field(JsonValue& v, double& out, Error& error) {
  if (const std::optional<double> x = v.as_number()) {
    out = *x;
    return true;
  }
  error = kind_error(v, "f64");
  return false;
}

// The string is moved out, so the JSON value is consumed by the read.
bool read_field(JsonValue& v, std::string& out, Error& error) {
  if (auto* s = std::get_if<std::string>(&v.data)) {
    out = std::move(*s);
    return true;
  }
  error = kind_error(v, "a string");
  return false;
}

bool read_field(JsonValue& v, bool& out, Error& error) {
  if (const bool* b = v.as_bool()) {
    out = *b;
    return true;
  }
  error = kind_error(v, "a boolean");
  return false;
}

// Any other integer type is named i32. The records' integer fields are u8, u16 and i32.
template <class Int>
constexpr std::string_view integer_type_name() {
  if constexpr (std::is_same_v<Int, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<Int, std::uint16_t>) return "u16";
  else return "i32";
}

// Only an integral JSON number within range: one written with a fraction or
// an exponent is a float, whatever its value.
template <class Int>
  requires std::is_integral_v<Int> && (!std::is_same_v<Int, bool>)
bool read_field(JsonValue& v, Int& out, Error& error) {
  const auto* i = std::get_if<std::int64_t>(&v.data);
  if (!i && !std::holds_alternative<std::uint64_t>(v.data)) {
    error = kind_error(v, integer_type_name<Int>());
    return false;
  }
  // An integer above the signed 64-bit range is beyond every field's range.
  if (!i || *i < std::numeric_limits<Int>::min() || *i > std::numeric_limits<Int>::max()) {
    error = "invalid value: " + found(v) + ", expected " + std::string(integer_type_name<Int>());
    return false;
  }
  out = static_cast<Int>(*i);
  return true;
}

template <class Record>
bool read_record(JsonValue& v, Record& out, Error& error);

template <class Record>
bool read_field(JsonValue& v, std::vector<Record>& out, Error& error) {
  auto* items = std::get_if<JsonArray>(&v.data);
  if (!items) {
    error = kind_error(v, "a sequence");
    return false;
  }
  // Clearing first means a failed read leaves only the records read before the bad item, plus the
  // default-constructed one being filled. The error is that of the first bad item.
  out.clear();
  out.reserve(items->size());
  for (JsonValue& item : *items) {
    out.emplace_back();
    if (!read_record(item, out.back(), error)) return false;
  }
  return true;
}

// Per record: its name in messages, its field names in declaration order and
// the reading of field i.
template <class Record>
struct Fields;

// names must stay in the same order as read's cases. The last field is the default case, which is
// reached only with i = k - 1, since read_record never passes an index of k or more.
template <>
struct Fields<ChineseCalendar> {
  static constexpr std::string_view kind = "struct ChineseCalendar";
  static constexpr std::string_view with_count = "struct ChineseCalendar with 3 elements";
  static constexpr std::array<std::string_view, 3> names = {"equation_of_time", "solar_terms",
                                                            "lunar_months"};
  static bool read(ChineseCalendar& r, std::size_t i, JsonValue& v, Error& e) {
    switch (i) {
      case 0: return read_field(v, r.equation_of_time, e);
      case 1: return read_field(v, r.solar_terms, e);
      default: return read_field(v, r.lunar_months, e);
    }
  }
};

template <>
struct Fields<SolarTerm> {
  static constexpr std::string_view kind = "struct SolarTerm";
  static constexpr std::string_view with_count = "struct SolarTerm with 4 elements";
  static constexpr std::array<std::string_view, 4> names = {"name", "longitude", "jie", "utc"};
  static bool read(SolarTerm& r, std::size_t i, JsonValue& v, Error& e) {
    switch (i) {
      case 0: return read_field(v, r.name, e);
      case 1: return read_field(v, r.longitude, e);
      case 2: return read_field(v, r.jie, e);
      default: return read_field(v, r.utc, e);
    }
  }
};

template <>
struct Fields<LunarMonth> {
  static constexpr std::string_view kind = "struct LunarMonth";
  static constexpr std::string_view with_count = "struct LunarMonth with 5 elements";
  static constexpr std::array<std::string_view, 5> names = {"year", "month", "leap", "start",
                                                            "days"};
  static bool read(LunarMonth& r, std::size_t i, JsonValue& v, Error& e) {
    switch (i) {
      case 0: return read_field(v, r.year, e);
      case 1: return read_field(v, r.month, e);
      case 2: return read_field(v, r.leap, e);
      case 3: return read_field(v, r.start, e);
      default: return read_field(v, r.days, e);
    }
  }
};

template <class Record>
bool read_record(JsonValue& v, Record& out, Error& error) {
  using F = Fields<Record>;
  constexpr std::size_t k = F::names.size();
  if (auto* items = std::get_if<JsonArray>(&v.data)) {
    if (items->size() < k) {
      error = length_error(items->size(), F::with_count);
      return false;
    }
    // Fields are read before any excess length is checked, so an overlong array that also holds a
    // bad field reports the bad field.
    for (std::size_t i = 0; i < k; ++i)
      if (!F::read(out, i, (*items)[i], error)) return false;
    // For SolarTerm, 3 elements give "invalid length 3, expected struct SolarTerm with 4
    // elements", and 5 valid elements give "invalid length 5, expected fewer elements in array".
    if (items->size() > k) {
      error = length_error(items->size(), "fewer elements in array");
      return false;
    }
    return true;
  }
  if (auto* object = std::get_if<JsonObject>(&v.data)) {
    std::array<bool, k> given{};
    // Keys matching no field are skipped. A repeated key is read again, so its last value stands.
    // A bad value stops the read before missing fields are checked.
    for (JsonMember& m : object->members) {
      for (std::size_t i = 0; i < k; ++i) {
        if (m.key != F::names[i]) continue;
        if (!F::read(out, i, m.value, error)) return false;
        given[i] = true;
        break;
      }
    }
    // Only the first missing field in declaration order is reported.
    for (std::size_t i = 0; i < k; ++i) {
      if (!given[i]) {
        error = "missing field `" + std::string(F::names[i]) + "`";
        return false;
      }
    }
    return true;
  }
  // A scalar or null in place of a record gives, e.g., "invalid type: null, expected struct
  // LunarMonth".
  error = kind_error(v, F::kind);
  return false;
}

// The keys match Fields<SolarTerm>::names, so written output reads back through
// chinese_calendar_from_json.
void write_term(JsonWriter& w, const SolarTerm& t) {
  w.begin_object();
  w.field("name", t.name);
  // Integer fields are widened to int for the writer's field call.
  w.field("longitude", static_cast<int>(t.longitude));
  w.field("jie", t.jie);
  w.field("utc", t.utc);
  w.end_object();
}

void write_month(JsonWriter& w, const LunarMonth& m) {
  w.begin_object();
  w.field("year", static_cast<int>(m.year));
  w.field("month", static_cast<int>(m.month));
  w.field("leap", m.leap);
  w.field("start", m.start);
  w.field("days", static_cast<int>(m.days));
  w.end_object();
}

}  // namespace

// The keys and their order match Fields<ChineseCalendar>, and each list is written through the
// same per-record writers.
void chinese_calendar_to_json(JsonWriter& w, const ChineseCalendar& calendar) {
  w.begin_object();
  w.field("equation_of_time", calendar.equation_of_time);
  w.key("solar_terms");
  w.begin_array();
  for (const SolarTerm& t : calendar.solar_terms) write_term(w, t);
  w.end_array();
  w.key("lunar_months");
  w.begin_array();
  for (const LunarMonth& m : calendar.lunar_months) write_month(w, m);
  w.end_array();
  w.end_object();
}

// The value is taken by value because string fields are moved out of it. On failure only the
// message is returned, and the partly filled calendar is dropped.
std::expected<ChineseCalendar, std::string> chinese_calendar_from_json(JsonValue value) {
  ChineseCalendar calendar{};
  Error error;
  if (!read_record(value, calendar, error)) return std::unexpected(std::move(error));
  return calendar;
}

}  // namespace pv
