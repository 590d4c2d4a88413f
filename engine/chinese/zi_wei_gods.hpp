// Zi Wei Dou Shu rings and limits: the rings of gods laid round the twelve
// branches, the decade of each palace, the small-limit ages, and the star
// layer that each horoscope period (decade, year, month, day) lays over the
// birth chart. Positions are branch indices 0 (zi) to 11 (hai), modulo 12.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/chinese/zi_wei_stars.hpp"

namespace pv {

using GodNames = std::array<std::string_view, 12>;

inline constexpr GodNames boshi_gods{"bo_shi",    "li_shi",   "qing_long", "xiao_hao",
                                     "jiang_jun", "zou_shu",  "fei_lian",  "xi_shen",
                                     "bing_fu",   "da_hao",   "fu_bing",   "guan_fu"};
inline constexpr GodNames suiqian_gods{"sui_jian", "hui_qi",  "sang_men", "guan_suo",
                                       "guan_fu",  "xiao_hao", "da_hao",  "long_de",
                                       "bai_hu",   "tian_de", "diao_ke",  "bing_fu"};
inline constexpr GodNames jiangqian_gods{"jiang_xing", "pan_an",   "sui_yi",   "xi_shen",
                                         "hua_gai",    "jie_sha",  "zai_sha",  "tian_sha",
                                         "zhi_bei",    "xian_chi", "yue_sha",  "wang_shen"};

// One name placed at a branch: a god of a ring, or the palace name of a
// horoscope layer.
struct GodPlacement {
  std::string_view god;
  std::uint8_t branch;
};

using GodRing = std::array<GodPlacement, 12>;

struct StarPlacement {
  std::string_view star;
  std::uint8_t branch;
};

// Nominal ages, inclusive.
struct DecadeRange {
  std::uint8_t start;
  std::uint8_t end;
};

// The palace names and stars that a period with palace `branch` and stem
// `stem` lays over the birth chart.
struct HoroscopeLayer {
  std::uint8_t branch;
  std::uint8_t stem;
  GodRing palaces;
  std::array<Transformation, 4> transformations;  // located in the birth chart
  std::array<StarPlacement, 10> stars;
};

// Name i at branch start + i (forward) or start - i, in ring order.
GodRing god_ring(const GodNames& names, std::uint8_t start, bool forward);

// Palace name i at branch start - i.
GodRing palace_ring(std::uint8_t start);

// The branches at which the life-stage and jiangqian rings begin.
std::uint8_t life_stage_ring_start(std::uint8_t bureau_number);
std::uint8_t jiangqian_ring_start(std::uint8_t branch);

// The decade of the palace at `branch`: the life palace holds the first,
// beginning at the bureau number, and the others follow in the direction.
DecadeRange decade_of(std::uint8_t branch, std::uint8_t life, std::uint8_t bureau_number,
                      bool forward);

// The ten small-limit ages of the palace at `branch`, from 1 to 120 in steps
// of 12; the count starts at a branch set by the year branch and runs forward
// for a male, backward for a female.
std::array<std::uint8_t, 10> small_limit_ages(std::uint8_t branch, std::uint8_t year_branch,
                                              bool male);

// The layer of palace `palace` with stem `stem`; `star_branch` places tian_ma
// and hong_luan. The transformations are located through the birth chart's
// star list and life palace.
HoroscopeLayer star_layer(std::uint8_t palace, std::uint8_t stem, std::uint8_t star_branch,
                          const std::array<std::uint8_t, kZiWeiStarCount>& stars,
                          std::uint8_t life);

// {god, branch}, {star, branch}, {start, end} and the layer's five keys.
void write_json(JsonWriter& w, const GodPlacement& g);
void write_json(JsonWriter& w, const StarPlacement& s);
void write_json(JsonWriter& w, const DecadeRange& d);
void write_json(JsonWriter& w, const HoroscopeLayer& layer);

}  // namespace pv
