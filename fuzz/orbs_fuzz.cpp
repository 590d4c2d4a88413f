// Orb settings from the fuzzer's bytes as JSON text: the merge over the
// defaults, the fixed-star orb, every merged orb value through
// lenient_number, and an aspect search among a fixed set of points under
// the merged settings; the bytes are also read as one lenient number text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/base/point_longitude.hpp"
#include "engine/chart/aspects.hpp"
#include "engine/chart/orbs.hpp"
#include "fuzz_check.hpp"

namespace {

const std::vector<pv::PointLongitude>& points() {
  static const auto& list = *new std::vector<pv::PointLongitude>{
      {"Sun", 10.0},       {"Moon", 70.5},        {"Mercury", 100.25}, {"Mars", 190.0},
      {"Jupiter", 250.0},  {"North Node", 40.0},  {"South Node", 220.0}, {"Ascendant", 130.0},
  };
  return list;
}

void read_table(const pv::OrbSettings& merged, std::string_view key) {
  const pv::JsonValue* table = merged.find(key);
  PV_FUZZ_CHECK(table != nullptr && table->as_object() != nullptr);
  for (const pv::JsonMember& m : table->as_object()->members) (void)pv::lenient_number(m.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)pv::lenient_number(pv::JsonValue{std::string(text)});
  const auto user = pv::read_json(text);
  if (!user) return 0;
  const auto merged = pv::merge_orb_settings(&*user);
  if (!merged) return 0;
  PV_FUZZ_CHECK(merged->members.size() == 7);
  read_table(*merged, "aspect_orbs");
  read_table(*merged, "planet_orbs");
  (void)pv::fixed_star_orb_setting(*merged);
  (void)pv::chart_aspects(points(), *merged);
  (void)pv::write_json(pv::JsonValue{*merged});
  return 0;
}
