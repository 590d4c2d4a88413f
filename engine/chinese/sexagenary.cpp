/*
 * Builds a pillar's indices from a cycle index and a day-master stem, then writes them as names
 * through the vocabulary tables.
 */
#include "engine/chinese/sexagenary.hpp"

namespace pv {

// For example, n = 0 (jia-zi) against d = 0 gives stem 0, branch 0 and ten god friend, plus one
// hidden stem gui (direct_resource, weight 1.0). It also gives nayin 0 (sea_metal) and life stage
// 1 (bath), since jia's birth branch is 11 and (0 - 11) mod 12 = 1.
Pillar make_pillar(std::uint8_t n, std::uint8_t d, bool is_day) {
  // Value-initialised, so a day pillar's ten god stays empty and unused hidden slots stay zero.
  Pillar p{};
  p.cycle = n;
  p.stem = n % 10;
  p.branch = n % 12;
  if (!is_day) p.ten_god = ten_god_of(p.stem, d);
  const BranchHiddenStems& hidden = branch_hidden_stems[p.branch];
  p.hidden_count = hidden.count;
  for (std::uint8_t i = 0; i < hidden.count; ++i) {
    const std::uint8_t h = hidden.stems[i];
    p.hidden_stems[i] = {h, ten_god_of(h, d), hidden_stem_weights[hidden.count - 1][i]};
  }
  p.nayin = n / 2;
  p.life_stage = life_stage_of(p.branch, d);
  return p;
}

void write_pillar(JsonWriter& w, const Pillar& p) {
  w.begin_object();
  w.field("stem", stem_names[p.stem]);
  w.field("branch", branch_names[p.branch]);
  w.field("cycle", unsigned{p.cycle});
  w.field("element", element_names[p.stem / 2]);
  w.field("polarity", p.stem % 2 == 0 ? "yang" : "yin");
  w.field("branch_element", element_names[branch_elements[p.branch]]);
  w.field("animal", animal_names[p.branch]);
  w.key("ten_god");
  if (p.ten_god) {
    w.string(ten_god_names[*p.ten_god]);
  } else {
    w.null();
  }
  w.key("hidden_stems");
  w.begin_array();
  for (std::uint8_t i = 0; i < p.hidden_count; ++i) {
    const HiddenStem& h = p.hidden_stems[i];
    w.begin_object();
    w.field("stem", stem_names[h.stem]);
    w.field("element", element_names[h.stem / 2]);
    w.field("ten_god", ten_god_names[h.ten_god]);
    w.field("weight", h.weight);
    w.end_object();
  }
  w.end_array();
  w.field("nayin", nayin_names[p.nayin]);
  w.field("life_stage", life_stage_names[p.life_stage]);
  w.end_object();
}

}  // namespace pv
