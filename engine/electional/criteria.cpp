/*
 * Turns a JSON value into ElectionCriteria, then into the ResolvedCriteria that the rest of the
 * election code reads. The reader accepts each record either as an object keyed by field name or
 * as an array in field order, and reports the first failure with fixed wording.
 * resolve_election_criteria then checks the hour window, parses and sorts the UTC-offset table,
 * clamps the numbers and fills the retrograde defaults from the purpose. local_minute_of_day and
 * inside_local_hours need that sorted table and checked window, and resolved_criteria_to_json
 * echoes the result.
 */
#include "engine/electional/criteria.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>

#include "engine/base/json.hpp"
#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

// The reader's own failures: one message, which the public reader wraps.
template <class T>
using Read = std::expected<T, std::string>;

// Yields an unexpected that converts into any Read<T>, so each reader can return it whatever its
// value type.
std::unexpected<std::string> refuse(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

// The position of a name is its field index: the array form reads fields in this order, and
// read_criteria_field switches on the same index, so the two lists must change together.
constexpr std::array<std::string_view, 11> kCriteriaFields{
    "purpose",      "avoid_void_moon", "avoid_mercury_retrograde", "avoid_venus_retrograde",
    "daytime_only", "local_hours",     "utc_offsets",              "step_minutes",
    "min_score",    "max_results",     "natal"};
constexpr std::array<std::string_view, 2> kHourRangeFields{"from", "to"};
constexpr std::array<std::string_view, 2> kUtcOffsetFields{"from", "minutes"};
constexpr std::array<std::string_view, 2> kNatalPointFields{"name", "ecliptic_longitude"};

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() == 2) return "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  // Two names were handled above; three or more get the "one of " prefix, and a single name is
  // just "`a`".
  if (names.size() > 2) out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

// What a value is, as the type messages name it.
std::string unexpected_text(const JsonValue& v) {
  // One overload for each alternative of the JSON value's data; std::visit will not compile if an
  // alternative has no overload here.
  struct Describe {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return b ? "boolean `true`" : "boolean `false`"; }
    std::string operator()(std::int64_t i) const { return "integer `" + std::to_string(i) + "`"; }
    std::string operator()(std::uint64_t u) const { return "integer `" + std::to_string(u) + "`"; }
    std::string operator()(double d) const {
      std::string out = "floating point `";
      append_shortest(out, d);
      return out + "`";
    }
    std::string operator()(const std::string& s) const { return "string \"" + s + "\""; }
    std::string operator()(const JsonArray&) const { return "sequence"; }
    std::string operator()(const JsonObject&) const { return "map"; }
  };
  return std::visit(Describe{}, v.data);
}

std::unexpected<std::string> invalid_type(const JsonValue& v, std::string_view expected) {
  return refuse("invalid type: " + unexpected_text(v) + ", expected " + std::string(expected));
}

std::unexpected<std::string> invalid_length(std::size_t n, std::string_view expected) {
  return refuse("invalid length " + std::to_string(n) + ", expected " + std::string(expected));
}

std::unexpected<std::string> unknown_field(std::string_view key,
                                           std::span<const std::string_view> fields) {
  return refuse("unknown field `" + std::string(key) + "`, expected " + one_of(fields));
}

std::unexpected<std::string> missing_field(std::string_view name) {
  return refuse("missing field `" + std::string(name) + "`");
}

std::unexpected<std::string> duplicate_field(std::string_view name) {
  return refuse("duplicate field `" + std::string(name) + "`");
}

// The index of a key among a record's field names, or none.
std::optional<std::size_t> field_index(std::span<const std::string_view> fields,
                                       std::string_view key) {
  // A linear search that returns the first match.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == key) return i;
  return std::nullopt;
}

Read<bool> read_bool(const JsonValue& v) {
  if (const bool* b = v.as_bool()) return *b;
  return invalid_type(v, "a boolean");
}

Read<std::optional<bool>> read_optional_bool(const JsonValue& v) {
  // A null leaves the flag unset, and resolve_election_criteria then fills it from the purpose.
  if (v.is_null()) return std::optional<bool>();
  auto b = read_bool(v);
  if (!b) return std::unexpected(std::move(b.error()));
  return std::optional<bool>(*b);
}

// Used where the value is an integer of the wrong range, so the message says "invalid value"
// rather than "invalid type".
std::unexpected<std::string> invalid_integer(const JsonValue& v, std::string_view expected) {
  return refuse("invalid value: " + unexpected_text(v) + ", expected " + std::string(expected));
}

// An unsigned integer of a width; `name` is its type word ("u8", "u32",
// "u64"). Only an integer literal counts: a float is refused whatever its
// value.
Read<std::uint64_t> read_unsigned(const JsonValue& v, std::uint64_t max, std::string_view name) {
  // The sign is checked before the cast, so -1 is refused rather than wrapping to a huge unsigned
  // value. With max 255, the value 300 gives "invalid value: integer `300`, expected u8".
  if (const auto* i = std::get_if<std::int64_t>(&v.data)) {
    if (*i < 0 || static_cast<std::uint64_t>(*i) > max) return invalid_integer(v, name);
    return static_cast<std::uint64_t>(*i);
  }
  if (const auto* u = std::get_if<std::uint64_t>(&v.data)) {
    if (*u > max) return invalid_integer(v, name);
    return *u;
  }
  // A float, string, boolean, array, map or null lands here as an invalid type, even 3.0.
  return invalid_type(v, name);
}

Read<std::int32_t> read_i32(const JsonValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v.data)) {
    if (*i < std::numeric_limits<std::int32_t>::min() ||
        *i > std::numeric_limits<std::int32_t>::max())
      return invalid_integer(v, "i32");
    return static_cast<std::int32_t>(*i);
  }
  // Every integer above the signed 64-bit range is beyond i32.
  if (std::holds_alternative<std::uint64_t>(v.data)) return invalid_integer(v, "i32");
  return invalid_type(v, "i32");
}

Read<double> read_f64(const JsonValue& v) {
  if (auto d = v.as_number()) return *d;
  return invalid_type(v, "f64");
}

Read<std::string> read_string(const JsonValue& v) {
  if (const std::string* s = v.as_string()) return *s;
  return invalid_type(v, "a string");
}

// The index cast to Purpose relies on purpose_words listing the words in enum order. The match is
// exact and case-sensitive.
Read<Purpose> purpose_named(const std::string& word) {
  for (std::size_t i = 0; i < purpose_words.size(); ++i)
    if (purpose_words[i] == word) return static_cast<Purpose>(i);
  return refuse("unknown variant `" + word + "`, expected " + one_of(purpose_words));
}

// A word, or a one-key map whose key is the word and whose value is null.
Read<Purpose> read_purpose(const JsonValue& v) {
  if (const std::string* s = v.as_string()) return purpose_named(*s);
  // The map form is, for example, {"travel": null}. The key is looked up before the value is
  // checked, so {"x": 5} is reported as an unknown variant.
  if (const JsonObject* o = v.as_object()) {
    if (o->members.size() != 1)
      return refuse("invalid value: map, expected map with a single key");
    auto p = purpose_named(o->members[0].key);
    if (!p) return p;
    if (!o->members[0].value.is_null()) return invalid_type(o->members[0].value, "unit variant");
    return p;
  }
  return invalid_type(v, "string or map");
}

// A two-field record, from an object (`fields` by name; other keys refused
// unless `ignore_others`) or a two-element array. `set(i, value)` reads
// field i.
template <class T, class Set>
Read<T> read_pair_record(const JsonValue& v, std::span<const std::string_view> fields,
                         std::string_view record, bool ignore_others, Set&& set) {
  // Value-initialised, so a field that is never set stays zero or empty.
  T out{};
  if (const JsonArray* a = v.as_array()) {
    // The elements are read in order before the length is judged, so the
    // first bad element is the one reported.
    for (std::size_t i = 0; i < 2 && i < a->size(); ++i) {
      auto ok = set(out, i, (*a)[i]);
      if (!ok) return std::unexpected(std::move(ok.error()));
    }
    // For [7] the field "from" is read first and only then is the length refused, with "invalid
    // length 1, expected struct HourRange with 2 elements".
    if (a->size() < 2) return invalid_length(a->size(), std::string(record) + " with 2 elements");
    if (a->size() > 2) return invalid_length(a->size(), "fewer elements in array");
    return out;
  }
  const JsonObject* o = v.as_object();
  if (!o) return invalid_type(v, record);
  // Tracks which fields were set, so that a repeated key is reported as a duplicate and an absent
  // one as missing.
  bool seen[2] = {false, false};
  for (const JsonMember& m : o->members) {
    const auto i = field_index(fields, m.key);
    if (!i) {
      // With ignore_others, keys outside the two fields are passed over instead of refused.
      if (ignore_others) continue;
      return unknown_field(m.key, fields);
    }
    if (seen[*i]) return duplicate_field(fields[*i]);
    seen[*i] = true;
    auto ok = set(out, *i, m.value);
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  // The fields are checked in order, so an object with neither field reports the first field name
  // as missing.
  for (std::size_t i = 0; i < 2; ++i)
    if (!seen[i]) return missing_field(fields[i]);
  return out;
}

Read<std::optional<HourRange>> read_local_hours(const JsonValue& v) {
  if (v.is_null()) return std::optional<HourRange>();
  auto r = read_pair_record<HourRange>(
      v, kHourRangeFields, "struct HourRange", false,
      [](HourRange& h, std::size_t i, const JsonValue& x) -> Read<void> {
        // Any u8 is accepted here; the 0–23 and 1–24 limits are enforced later by
        // resolve_election_criteria.
        auto hour = read_unsigned(x, 255, "u8");
        if (!hour) return std::unexpected(std::move(hour.error()));
        (i == 0 ? h.from : h.to) = static_cast<std::uint8_t>(*hour);
        return {};
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return std::optional<HourRange>(*r);
}

Read<std::vector<UtcOffset>> read_utc_offsets(const JsonValue& v) {
  const JsonArray* a = v.as_array();
  // Unlike local_hours and natal, null is refused here. An empty array is accepted and means UTC
  // throughout.
  if (!a) return invalid_type(v, "a sequence");
  std::vector<UtcOffset> out;
  out.reserve(a->size());
  for (const JsonValue& item : *a) {
    auto entry = read_pair_record<UtcOffset>(
        item, kUtcOffsetFields, "struct UtcOffset", false,
        [](UtcOffset& e, std::size_t i, const JsonValue& x) -> Read<void> {
          if (i == 0) {
            auto s = read_string(x);
            if (!s) return std::unexpected(std::move(s.error()));
            e.from = std::move(*s);
          } else {
            auto m = read_i32(x);
            if (!m) return std::unexpected(std::move(m.error()));
            e.minutes = *m;
          }
          return {};
        });
    if (!entry) return std::unexpected(std::move(entry.error()));
    out.push_back(std::move(*entry));
  }
  return out;
}

Read<std::optional<std::vector<NatalPoint>>> read_natal(const JsonValue& v) {
  // A null leaves natal unset, while an empty array gives an empty list; resolve records the
  // difference in natal_given.
  if (v.is_null()) return std::optional<std::vector<NatalPoint>>();
  const JsonArray* a = v.as_array();
  if (!a) return invalid_type(v, "a sequence");
  std::vector<NatalPoint> out;
  out.reserve(a->size());
  for (const JsonValue& item : *a) {
    // Other keys are passed over, so a chart's planet objects serve as they are.
    auto point = read_pair_record<NatalPoint>(
        item, kNatalPointFields, "struct NatalPoint", true,
        [](NatalPoint& p, std::size_t i, const JsonValue& x) -> Read<void> {
          if (i == 0) {
            auto s = read_string(x);
            if (!s) return std::unexpected(std::move(s.error()));
            p.name = std::move(*s);
          } else {
            auto d = read_f64(x);
            if (!d) return std::unexpected(std::move(d.error()));
            p.ecliptic_longitude = *d;
          }
          return {};
        });
    if (!point) return std::unexpected(std::move(point.error()));
    out.push_back(std::move(*point));
  }
  return std::optional<std::vector<NatalPoint>>(std::move(out));
}

// Reads field i of the criteria from its value.
Read<void> read_criteria_field(ElectionCriteria& c, std::size_t i, const JsonValue& v) {
  // `read` is the reader's result taken by value; on success its value is moved into the field,
  // and on failure its message is passed on.
  const auto store = [](auto& target, auto read) -> Read<void> {
    if (!read) return std::unexpected(std::move(read.error()));
    target = std::move(*read);
    return {};
  };
  // The cases follow kCriteriaFields. Only natal, index 10, reaches the default, because both
  // callers keep i below the field count.
  switch (i) {
    case 0: return store(c.purpose, read_purpose(v));
    case 1: return store(c.avoid_void_moon, read_bool(v));
    case 2: return store(c.avoid_mercury_retrograde, read_optional_bool(v));
    case 3: return store(c.avoid_venus_retrograde, read_optional_bool(v));
    case 4: return store(c.daytime_only, read_bool(v));
    case 5: return store(c.local_hours, read_local_hours(v));
    case 6: return store(c.utc_offsets, read_utc_offsets(v));
    case 7: {
      // Read as a u32 here; resolve_election_criteria later clamps the step to 5–60.
      auto n = read_unsigned(v, std::numeric_limits<std::uint32_t>::max(), "u32");
      if (!n) return std::unexpected(std::move(n.error()));
      c.step_minutes = static_cast<std::uint32_t>(*n);
      return {};
    }
    case 8: return store(c.min_score, read_f64(v));
    case 9: return store(c.max_results, read_unsigned(v, std::numeric_limits<std::uint64_t>::max(), "u64"));
    default: return store(c.natal, read_natal(v));
  }
}

Read<ElectionCriteria> read_criteria(const JsonValue& v) {
  // Starts from the defaults in ElectionCriteria's member initialisers, so null, a short array or
  // an object without some keys keeps those defaults.
  ElectionCriteria c;
  if (v.is_null()) return c;
  if (const JsonArray* a = v.as_array()) {
    // The fields in order, then the length: a bad field before the end of
    // the record is reported before an array that is too long.
    for (std::size_t i = 0; i < a->size() && i < kCriteriaFields.size(); ++i) {
      auto ok = read_criteria_field(c, i, (*a)[i]);
      if (!ok) return std::unexpected(std::move(ok.error()));
    }
    if (a->size() > kCriteriaFields.size())
      return invalid_length(a->size(), "fewer elements in array");
    return c;
  }
  const JsonObject* o = v.as_object();
  if (!o) return invalid_type(v, "struct ElectionCriteria");
  // The object form has no missing-field check, because every criteria field has a default.
  std::array<bool, kCriteriaFields.size()> seen{};
  for (const JsonMember& m : o->members) {
    const auto i = field_index(kCriteriaFields, m.key);
    if (!i) return unknown_field(m.key, kCriteriaFields);
    if (seen[*i]) return duplicate_field(kCriteriaFields[*i]);
    seen[*i] = true;
    auto ok = read_criteria_field(c, *i, m.value);
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  return c;
}

}  // namespace

Result<ElectionCriteria> election_criteria_from_json(const JsonValue& value) {
  auto c = read_criteria(value);
  // The reader's message is prefixed here, once, rather than in each reader.
  if (!c) return invalid_input("election criteria: " + c.error());
  return std::move(*c);
}

Result<std::pair<Moment, std::int32_t>> parse_utc_offset_entry(const UtcOffset& entry) {
  // The range is checked before the text is parsed, so an entry that is bad in both ways reports
  // the offset.
  if (entry.minutes > kMaxUtcOffsetMinutes || entry.minutes < -kMaxUtcOffsetMinutes)
    return invalid_input("UTC offset " + std::to_string(entry.minutes) + " is out of range");
  auto instant = parse_iso8601(entry.from);
  if (!instant) return invalid_input("utc_offsets: " + invalid_utc_message(instant.error()));
  return std::pair<Moment, std::int32_t>(*instant, entry.minutes);
}

Result<ResolvedCriteria> resolve_election_criteria(const ElectionCriteria& c) {
  if (c.local_hours) {
    const HourRange& h = *c.local_hours;
    // A window such as from 22 to 6 is allowed and wraps past midnight. Equal ends, a from above
    // 23, a to of 0 or a to above 24 are all refused; midnight as an end is written 24.
    if (h.from == h.to || h.from > 23 || h.to == 0 || h.to > 24)
      return invalid_input("local_hours needs 0 <= from <= 23, 1 <= to <= 24 and from != to");
  }
  ResolvedCriteria r;
  r.utc_offsets.reserve(c.utc_offsets.size());
  for (const UtcOffset& entry : c.utc_offsets) {
    auto pair = parse_utc_offset_entry(entry);
    if (!pair) return std::unexpected(std::move(pair.error()));
    r.utc_offsets.push_back(*pair);
  }
  // A stable sort, so entries with the same instant keep their input order. local_minute_of_day
  // picks the last of them, so the one written later wins.
  std::stable_sort(r.utc_offsets.begin(), r.utc_offsets.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // This is checked before the clamp, because std::clamp passes NaN through unchanged.
  if (!std::isfinite(c.min_score)) return invalid_input("min_score must be a number");
  r.min_score = std::clamp(c.min_score, 0.0, 100.0);
  // For example, a max_results of 0 becomes 1 and 1000 becomes 50. A step of 1 minute becomes 5,
  // and 90 becomes 60.
  r.max_results = std::clamp<std::uint64_t>(c.max_results, 1, 50);
  r.step_minutes = std::clamp<std::uint32_t>(c.step_minutes, 5, 60);
  r.purpose = c.purpose;
  r.local_hours = c.local_hours;
  r.avoid_void_moon = c.avoid_void_moon;
  // An explicit flag always wins. Otherwise Mercury retrograde is avoided for contract, travel and
  // launch, and Venus retrograde for partnership.
  r.avoid_mercury_retrograde = c.avoid_mercury_retrograde.value_or(
      c.purpose == Purpose::contract || c.purpose == Purpose::travel ||
      c.purpose == Purpose::launch);
  r.avoid_venus_retrograde = c.avoid_venus_retrograde.value_or(c.purpose == Purpose::partnership);
  r.daytime_only = c.daytime_only;
  // This is true even for an empty natal list, as long as the key was present.
  r.natal_given = c.natal.has_value();
  if (c.natal) r.natal = *c.natal;
  return r;
}

unsigned local_minute_of_day(Moment moment,
                             std::span<const std::pair<Moment, std::int32_t>> utc_offsets) {
  // With no offset entries, the offset stays 0 and local time is UTC.
  std::int64_t minutes = 0;
  if (!utc_offsets.empty()) {
    // The last entry whose instant is not after the moment; the first one
    // when the moment precedes them all.
    const auto after = std::upper_bound(
        utc_offsets.begin(), utc_offsets.end(), moment,
        [](Moment m, const std::pair<Moment, std::int32_t>& e) { return m < e.first; });
    // If the moment precedes every entry, after equals begin and the first entry's offset is used.
    minutes = (after == utc_offsets.begin() ? after : after - 1)->second;
  }
  // The moment reduced to its day first: the offset added to it then stays
  // far inside the range.
  std::int64_t in_day = (moment % kMicrosPerDay + minutes * 60'000'000) % kMicrosPerDay;
  // C++ % truncates toward zero, so a moment before zero leaves a negative remainder, which is
  // lifted back into the day.
  if (in_day < 0) in_day += kMicrosPerDay;
  // The result runs from 0 to 1439.
  return static_cast<unsigned>(in_day / 60'000'000);
}

bool inside_local_hours(unsigned m, const HourRange& hours) {
  // A `to` of 24 gives 1440, which no minute reaches, so the window runs to the end of the day.
  const unsigned from = hours.from * 60u;
  const unsigned to = hours.to * 60u;
  // The plain window excludes its end: for 9 to 17, minute 1020 (17:00) is outside.
  if (hours.from <= hours.to) return from <= m && m < to;
  // For a wrapping window from 22 to 6, minutes 1380 (23:00) and 300 (05:00) are inside, while 720
  // (12:00) is not. Equal ends would make the plain branch empty, but resolve refuses them.
  return m >= from || m < to;
}

// Writes the resolved values, so the defaults and clamps that were applied are visible, rather
// than the criteria as the caller wrote them.
void resolved_criteria_to_json(JsonWriter& w, const ResolvedCriteria& c) {
  w.begin_object();
  w.field("purpose", purpose_word(c.purpose));
  w.field("avoid_void_moon", c.avoid_void_moon);
  w.field("avoid_mercury_retrograde", c.avoid_mercury_retrograde);
  w.field("avoid_venus_retrograde", c.avoid_venus_retrograde);
  w.field("daytime_only", c.daytime_only);
  w.key("local_hours");
  if (c.local_hours) {
    w.begin_object();
    w.field("from", unsigned{c.local_hours->from});
    w.field("to", unsigned{c.local_hours->to});
    w.end_object();
  } else {
    w.null();
  }
  w.field("step_minutes", c.step_minutes);
  w.field("min_score", c.min_score);
  w.key("max_results");
  // After the clamp, max_results is at most 50, so the signed cast keeps its value.
  w.integer(static_cast<std::int64_t>(c.max_results));
  // The natal key carries only whether natal points were given, as a boolean, not the points
  // themselves.
  w.field("natal", c.natal_given);
  w.end_object();
}

}  // namespace pv
