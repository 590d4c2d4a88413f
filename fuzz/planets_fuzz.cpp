// Planet lists from the fuzzer's bytes as JSON text: the value as one list,
// and the synastry of the value with itself; a three-element array is also
// taken as (chart A's planets, chart B's planets, orb settings). Any result
// or invalid-input error is fine.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/chart/synastry.hpp"
#include "fuzz_check.hpp"

namespace {

void synastry(const pv::JsonValue& a, const pv::JsonValue& b,
              const std::optional<pv::JsonValue>& orbs) {
  const auto result = pv::compute_synastry(a, b, orbs);
  if (!result) return;
  std::string out;
  pv::JsonWriter w(out);
  pv::synastry_result_to_json(w, *result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = pv::read_json(text);
  if (!value) return 0;
  (void)pv::parse_planet_list(*value);
  synastry(*value, *value, std::nullopt);
  if (const pv::JsonArray* parts = value->as_array(); parts && parts->size() == 3)
    synastry((*parts)[0], (*parts)[1], (*parts)[2]);
  return 0;
}
