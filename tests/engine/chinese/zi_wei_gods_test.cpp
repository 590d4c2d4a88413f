#include "engine/chinese/zi_wei_gods.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "engine/chinese/zi_wei_stars.hpp"

namespace pv {
namespace {

// The god of each branch, zi to hai.
std::array<std::string_view, 12> by_branch(const GodRing& ring) {
  std::array<std::string_view, 12> out{};
  for (const GodPlacement& g : ring) out[g.branch] = g.god;
  return out;
}

TEST(ZiWeiGods, RingsRunFromTheirStart) {
  const GodRing forward = god_ring(suiqian_gods, 4, true);
  EXPECT_EQ(forward[0].god, "sui_jian");
  EXPECT_EQ(forward[0].branch, 4);
  EXPECT_EQ(forward[1].branch, 5);
  EXPECT_EQ(forward[11].branch, 3);
  const GodRing backward = god_ring(boshi_gods, 1, false);
  EXPECT_EQ(backward[1].god, "li_shi");
  EXPECT_EQ(backward[1].branch, 0);
  EXPECT_EQ(backward[2].branch, 11);
  const GodRing palaces = palace_ring(2);
  EXPECT_EQ(palaces[0].god, "life");
  EXPECT_EQ(palaces[1].god, "siblings");
  EXPECT_EQ(palaces[1].branch, 1);
  EXPECT_EQ(palaces[11].branch, 3);
}

// The rings of the 2000 month 7 day 17 wu-hour male chart (geng chen year,
// earth bureau 5, lu_cun at shen), branch by branch from zi, as iztro-py
// 0.5.0 lays them.
TEST(ZiWeiGods, RingsAgreeWithAnIndependentLibrary) {
  const std::array<std::string_view, 12> boshi{
      "jiang_jun", "zou_shu", "fei_lian", "xi_shen", "bing_fu",  "da_hao",
      "fu_bing",   "guan_fu", "bo_shi",   "li_shi",  "qing_long", "xiao_hao"};
  const std::array<std::string_view, 12> suiqian{
      "bai_hu",   "tian_de",  "diao_ke",  "bing_fu",  "sui_jian", "hui_qi",
      "sang_men", "guan_suo", "guan_fu",  "xiao_hao", "da_hao",   "long_de"};
  const std::array<std::string_view, 12> jiangqian{
      "jiang_xing", "pan_an",   "sui_yi",   "xi_shen", "hua_gai",  "jie_sha",
      "zai_sha",    "tian_sha", "zhi_bei",  "xian_chi", "yue_sha", "wang_shen"};
  EXPECT_EQ(by_branch(god_ring(boshi_gods, lu_cun_of(6), true)), boshi);
  EXPECT_EQ(by_branch(god_ring(suiqian_gods, 4, true)), suiqian);
  EXPECT_EQ(by_branch(god_ring(jiangqian_gods, jiangqian_ring_start(4), true)), jiangqian);
  EXPECT_EQ(life_stage_ring_start(5), 8);  // "birth" at shen
}

TEST(ZiWeiGods, RingStarts) {
  // Bureaus water 2 to fire 6.
  EXPECT_EQ(life_stage_ring_start(2), 8);
  EXPECT_EQ(life_stage_ring_start(3), 11);
  EXPECT_EQ(life_stage_ring_start(4), 5);
  EXPECT_EQ(life_stage_ring_start(6), 2);
  EXPECT_EQ(jiangqian_ring_start(0), 0);
  EXPECT_EQ(jiangqian_ring_start(1), 9);
  EXPECT_EQ(jiangqian_ring_start(6), 6);
  EXPECT_EQ(jiangqian_ring_start(11), 3);
}

TEST(ZiWeiLimits, DecadesFollowTheDirection) {
  // Life palace at yin, bureau 5: the life palace holds 5 to 14; forward the
  // next decade is at mao (life + 1), backward at chou.
  EXPECT_EQ(decade_of(2, 2, 5, true).start, 5);
  EXPECT_EQ(decade_of(2, 2, 5, true).end, 14);
  EXPECT_EQ(decade_of(3, 2, 5, true).start, 15);
  EXPECT_EQ(decade_of(1, 2, 5, false).start, 15);
  EXPECT_EQ(decade_of(3, 2, 5, false).start, 115);
  EXPECT_EQ(decade_of(3, 2, 5, false).end, 124);
  EXPECT_EQ(decade_of(1, 2, 2, true).start, 112);
}

TEST(ZiWeiLimits, SmallLimitAges) {
  // Year branch chen starts the count at xu; a male counts forward, a female
  // backward.
  const std::array<std::uint8_t, 10> from_one{1, 13, 25, 37, 49, 61, 73, 85, 97, 109};
  EXPECT_EQ(small_limit_ages(10, 4, true), from_one);
  EXPECT_EQ(small_limit_ages(10, 4, false), from_one);
  EXPECT_EQ(small_limit_ages(11, 4, true)[0], 2);
  EXPECT_EQ(small_limit_ages(9, 4, false)[0], 2);
  EXPECT_EQ(small_limit_ages(9, 4, true)[9], 120);
  // Year branch yin (mod 4 = 2) starts at chen.
  EXPECT_EQ(small_limit_ages(4, 2, true)[0], 1);
}

TEST(ZiWeiLayers, StarLayerOfAStem) {
  const ZiWeiStarPositions p = place_zi_wei_stars({7, 17, 6, 6, 4}, 5);
  // A jia layer at palace wu with tian_ma and hong_luan placed from zi.
  const HoroscopeLayer layer = star_layer(6, 0, 0, p.stars, 2);
  EXPECT_EQ(layer.branch, 6);
  EXPECT_EQ(layer.stem, 0);
  EXPECT_EQ(layer.palaces[0].god, "life");
  EXPECT_EQ(layer.palaces[0].branch, 6);
  EXPECT_EQ(layer.palaces[4].branch, 2);
  EXPECT_EQ(layer.transformations[0].star, "lian_zhen");
  // Located in the birth chart: lian_zhen stands in its career palace (wu).
  EXPECT_EQ(layer.transformations[0].palace, "career");
  const std::array<std::pair<std::string_view, std::uint8_t>, 10> stars{{
      {"tian_kui", 1}, {"tian_yue", 7}, {"wen_chang", 5}, {"wen_qu", 9}, {"lu_cun", 2},
      {"qing_yang", 3}, {"tuo_luo", 1}, {"tian_ma", 2}, {"hong_luan", 3}, {"tian_xi", 9}}};
  for (std::size_t i = 0; i < stars.size(); ++i) {
    EXPECT_EQ(layer.stars[i].star, stars[i].first);
    EXPECT_EQ(layer.stars[i].branch, stars[i].second) << stars[i].first;
  }
  // The layer's own wen_chang and wen_qu differ from the birth chart's.
  const HoroscopeLayer gui = star_layer(0, 9, 11, p.stars, 2);
  EXPECT_EQ(gui.stars[2].branch, 3);
  EXPECT_EQ(gui.stars[3].branch, 11);
  EXPECT_EQ(gui.stars[4].branch, 0);
  EXPECT_EQ(gui.stars[6].branch, 11);  // tuo_luo wraps below zi
  EXPECT_EQ(gui.stars[7].branch, 5);   // tian_ma by hai
  EXPECT_EQ(gui.stars[8].branch, 4);   // hong_luan 3 - 11
}

}  // namespace
}  // namespace pv
