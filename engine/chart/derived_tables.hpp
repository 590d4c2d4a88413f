// The texts and built-in houses of derived (turned) charts: the theme of each
// radix house taken as root, the meaning of every derived house seen from
// every root, both in English and Italian, the numbered bilingual object that
// carries a row of meanings into a result, and the twelve whole-sign houses
// that stand in for a chart's missing houses.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {

struct BilingualText {
  std::string_view en;
  std::string_view it;
};

// The theme of radix house `root` (1 to 12) as the root of a derived chart.
const BilingualText& root_house_theme(unsigned root);

// The twelve meanings of the derived houses 1 to 12 when radix house `root`
// (1 to 12) is the root; row 1 holds the natal meanings.
std::span<const BilingualText, 12> house_meanings_row(unsigned root);

// Whole-sign house objects for the sign indices first .. last - 1 (each in
// 0..11): house_number, degree (the cusp's whole-degree longitude, 30 i),
// minute 0, sign, sign_symbol, ecliptic_longitude (30 i as a float).
std::vector<JsonValue> derived_house_cusps(unsigned first, unsigned last);

// {"start + p + 1": {"en": ..., "it": ...}, ...} for the texts in order.
JsonObject bilingual_label_map(std::span<const BilingualText> texts, unsigned start);

}  // namespace pv
