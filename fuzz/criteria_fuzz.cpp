// Election criteria from the fuzzer's bytes as JSON text (object or array
// form): read, resolve and echo them, and place a few instants in the local
// hours of the resolved UTC offsets. Any result or invalid-input error is
// fine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/electional/criteria.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = pv::read_json(text);
  if (!value) return 0;
  const auto criteria = pv::election_criteria_from_json(*value);
  if (!criteria) return 0;
  for (const pv::UtcOffset& entry : criteria->utc_offsets) (void)pv::parse_utc_offset_entry(entry);
  const auto resolved = pv::resolve_election_criteria(*criteria);
  if (!resolved) return 0;
  std::string out;
  pv::JsonWriter w(out);
  pv::resolved_criteria_to_json(w, *resolved);
  for (const pv::Moment m : {pv::Moment{0}, pv::Moment{946728000000000}, pv::Moment{-86400000000}}) {
    const unsigned minute = pv::local_minute_of_day(m, resolved->utc_offsets);
    PV_FUZZ_CHECK(minute < 1440);
    if (resolved->local_hours) (void)pv::inside_local_hours(minute, *resolved->local_hours);
  }
  return 0;
}
