// Election criteria: what a moment is chosen for, which conditions exclude a
// moment outright, the local hours to look in, the search step, the score a
// moment must reach, how many windows to return and the natal points to
// relate a moment to. Their JSON reader, the validation that fills the
// purpose-dependent defaults, the local-time rule and the echo of the
// resolved criteria.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/error.hpp"
#include "engine/base/time.hpp"

namespace pv {

class JsonWriter;
struct JsonValue;

// The aim of an election; the index orders the purpose tables.
enum class Purpose : std::uint8_t {
  general,
  contract,
  partnership,
  travel,
  health,
  finance,
  launch,
  career,
};

inline constexpr std::array<std::string_view, 8> purpose_words{
    "general", "contract", "partnership", "travel", "health", "finance", "launch", "career"};

inline std::string_view purpose_word(Purpose p) {
  return purpose_words[static_cast<std::size_t>(p)];
}

// Local clock hours from `from` (inclusive) to `to` (exclusive); a window
// whose `to` is below its `from` wraps past midnight.
struct HourRange {
  std::uint8_t from;  // valid 0 to 23
  std::uint8_t to;    // valid 1 to 24
};

// From the UTC instant `from` on, local time is UTC plus `minutes`.
struct UtcOffset {
  std::string from;      // UTC text
  std::int32_t minutes;  // valid when |minutes| <= kMaxUtcOffsetMinutes
};

struct NatalPoint {
  std::string name;           // a chart point name, compared exactly
  double ecliptic_longitude;  // degrees
};

// The criteria as the caller wrote them, in the order of the JSON keys and
// of the array form.
struct ElectionCriteria {
  Purpose purpose = Purpose::general;
  bool avoid_void_moon = true;
  std::optional<bool> avoid_mercury_retrograde;  // unset: by purpose
  std::optional<bool> avoid_venus_retrograde;    // unset: by purpose
  bool daytime_only = false;
  std::optional<HourRange> local_hours;
  std::vector<UtcOffset> utc_offsets;
  std::uint32_t step_minutes = 10;
  double min_score = 60.0;
  std::uint64_t max_results = 20;
  std::optional<std::vector<NatalPoint>> natal;
};

// The validated criteria that the assessment and the search read.
struct ResolvedCriteria {
  std::vector<std::pair<Moment, std::int32_t>> utc_offsets;  // by instant, stable
  std::vector<NatalPoint> natal;
  double min_score;            // [0, 100]
  std::uint64_t max_results;   // [1, 50]
  std::uint32_t step_minutes;  // [5, 60]
  Purpose purpose;
  std::optional<HourRange> local_hours;
  bool avoid_void_moon;
  bool avoid_mercury_retrograde;
  bool avoid_venus_retrograde;
  bool daytime_only;
  bool natal_given;  // natal was present, an empty list included
};

// Reads criteria from a JSON object (keys by field name) or array (fields in
// order); null gives the defaults. A failure is invalid input
// "election criteria: {}" around the reader's message.
Result<ElectionCriteria> election_criteria_from_json(const JsonValue& value);

// One UTC-offset entry as (instant, minutes); the minutes are checked before
// the text is read.
Result<std::pair<Moment, std::int32_t>> parse_utc_offset_entry(const UtcOffset& entry);

// Validates the criteria, clamps the step, score and window count, and fills
// the retrograde flags left unset from the purpose.
Result<ResolvedCriteria> resolve_election_criteria(const ElectionCriteria& criteria);

// The local clock minute (0 to 1439) of a moment under the offset table; the
// first entry's offset also serves moments before it, no entry means UTC.
unsigned local_minute_of_day(Moment moment,
                             std::span<const std::pair<Moment, std::int32_t>> utc_offsets);

bool inside_local_hours(unsigned minute_of_day, const HourRange& hours);

// The echo of the resolved criteria (the offsets and natal points are not
// written, only whether natal points were given).
void resolved_criteria_to_json(JsonWriter& w, const ResolvedCriteria& criteria);

}  // namespace pv
