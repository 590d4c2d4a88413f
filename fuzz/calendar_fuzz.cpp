// A Chinese calendar from the fuzzer's bytes as JSON text, in either of its
// forms: a calendar that reads writes back to one that reads equal, and
// casts a Ba Zi chart (or refuses it with an invalid-input error).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/base/time.hpp"
#include "engine/chinese/bazi.hpp"
#include "engine/chinese/calendar_records.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = pv::read_json(text);
  if (!value) return 0;
  const auto calendar = pv::chinese_calendar_from_json(std::move(*value));
  if (!calendar) {
    PV_FUZZ_CHECK(!calendar.error().empty());
    return 0;
  }
  std::string written;
  pv::JsonWriter writer(written);
  pv::chinese_calendar_to_json(writer, *calendar);
  auto again = pv::read_json(written);
  PV_FUZZ_CHECK(again.has_value());
  const auto back = pv::chinese_calendar_from_json(std::move(*again));
  // A non-finite equation of time is written as null, which does not read.
  if (std::isfinite(calendar->equation_of_time)) PV_FUZZ_CHECK(back.has_value() && *back == *calendar);

  pv::BaziOptions options;
  options.year = 2024;
  options.sex = "female";
  options.date = "2024-06-01";
  const auto birth = pv::parse_iso8601("2024-03-01T12:00:00Z");
  PV_FUZZ_CHECK(birth.has_value());
  const auto chart = pv::compute_bazi(*calendar, *birth, 116.4, 480.0, options);
  if (chart) {
    std::string out;
    pv::JsonWriter w(out);
    pv::bazi_chart_to_json(w, *chart);
  }
  return 0;
}
