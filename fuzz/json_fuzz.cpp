// The JSON reader on the fuzzer's bytes as text. A value that reads writes
// back to a text that reads to the same value (the written text is its own
// fixed point).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/json.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = pv::read_json(text);
  if (!value) {
    PV_FUZZ_CHECK(!value.error().empty());
    return 0;
  }
  const std::string written = pv::write_json(*value);
  const auto again = pv::read_json(written);
  PV_FUZZ_CHECK(again.has_value());
  PV_FUZZ_CHECK(pv::write_json(*again) == written);
  return 0;
}
