// Derived (turned) charts: an existing chart, given as JSON, read from one of
// its houses. The radix house chosen as root becomes house 1, the next one
// house 2, and so on round the circle; the houses of the planets, fixed stars
// and lots are relabelled, the chart's other fields copied, and each derived
// house gets its meaning in English and Italian. No astronomy is done and no
// number is recomputed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"

namespace pv {

// The radix house that becomes derived house d, and the derived house of
// radix house h, for a root house 1..12. Inverse on 1..12; any h is brought
// into 1..12 without overflow.
unsigned radix_house_of(unsigned d, unsigned root);
unsigned derived_house_of(std::int64_t h, unsigned root);

// The derived chart object, keys in their fixed order. A root outside 1..12
// is taken as 1; `custom_name`, when given and not empty, names the chart.
// Fails with "base chart must be an object", "planets entries must be
// objects", "{key} must be a list, got {json}" or "{key} entries must be
// objects" (for fixed_stars and arabic_parts), checked in that order.
Result<JsonValue> compute_derived_chart(const JsonValue& base_chart, std::int64_t root_house,
                                        const std::optional<std::string>& custom_name);

// The list under `key` with every entry relabelled: absent or null gives an
// empty list, an array its entries, anything else the list error.
Result<JsonArray> json_list_field(const JsonObject& chart, std::string_view key, unsigned root);

// A copy of one entry with `radix_house` (its old `house`, 1 when it had
// none) and `house` (the derived house) set.
Result<JsonValue> relabel_list_entry(const JsonValue& entry, std::string_view key, unsigned root);

}  // namespace pv
