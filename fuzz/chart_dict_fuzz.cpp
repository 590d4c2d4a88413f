// A chart dict from the fuzzer's bytes as JSON text, as derived_chart and
// chart_dignities read it: the derived chart from several root houses (one
// outside 1..12) with and without a custom name, and the chart's dignities
// under both schemes. Any result or invalid-input error is fine.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/chart/chart_dignities.hpp"
#include "engine/chart/derived_chart.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto chart = pv::read_json(text);
  if (!chart) return 0;
  for (const std::int64_t root : {1, 7, 12, 0}) {
    const auto derived = pv::compute_derived_chart(
        *chart, root, root == 7 ? std::optional<std::string>("Turned") : std::nullopt);
    if (derived) (void)pv::write_json(*derived);
  }
  for (const std::string_view scheme : {"lilly", "dorothean"}) {
    const auto dignities = pv::compute_chart_dignities(*chart, scheme);
    if (!dignities) continue;
    std::string out;
    pv::JsonWriter w(out);
    pv::chart_dignities_result_to_json(w, *dignities);
  }
  return 0;
}
