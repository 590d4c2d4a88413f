// The UTC text reader on the fuzzer's bytes. A text that reads gives a
// moment whose written form reads back to the same moment; a failure
// carries the whole text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/time.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto moment = pv::parse_iso8601(text);
  if (!moment) {
    PV_FUZZ_CHECK(pv::invalid_utc_message(moment.error()) ==
                  "invalid UTC date-time: " + std::string(text));
    return 0;
  }
  const pv::CivilDateTime civil = pv::civil_from_moment(*moment);
  (void)pv::moment_to_julian_day(*moment);
  const auto again = pv::parse_iso8601(pv::format_iso8601(*moment));
  // Negative years cannot be written back; the reader never yields one.
  PV_FUZZ_CHECK(civil.year >= 0);
  PV_FUZZ_CHECK(again.has_value() && *again == *moment);
  return 0;
}
