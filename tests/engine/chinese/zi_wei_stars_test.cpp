#include "engine/chinese/zi_wei_stars.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace pv {
namespace {

struct PalaceCase {
  const char* what;
  std::uint8_t month, hour;
  std::uint8_t life, body;
};

TEST(ZiWeiPalaces, LifeAndBodyFromMonthAndHour) {
  const PalaceCase cases[] = {
      {"month 1 at zi: both at yin", 1, 0, 2, 2},
      {"month 1 at wu: both at shen", 1, 6, 8, 8},
      {"month 7 at chou", 7, 1, 7, 9},
      {"month 12 at hai", 12, 11, 2, 0},
  };
  for (const PalaceCase& c : cases) {
    EXPECT_EQ(life_palace_of(c.month, c.hour), c.life) << c.what;
    EXPECT_EQ(body_palace_of(c.month, c.hour), c.body) << c.what;
  }
}

TEST(ZiWeiPalaces, StemsFollowTheYinPalaceOfTheYear) {
  // A jia (or ji) year puts bing at yin, so zi and chou take bing and ding;
  // a gui year puts jia at yin.
  EXPECT_EQ(palace_stem(0, 2), 2);
  EXPECT_EQ(palace_stem(5, 2), 2);
  EXPECT_EQ(palace_stem(0, 0), 2);
  EXPECT_EQ(palace_stem(0, 1), 3);
  EXPECT_EQ(palace_stem(9, 2), 0);
  EXPECT_EQ(palace_stem(9, 11), 9);
}

TEST(ZiWeiBureau, ElementIsTheLastWordOfTheNaYin) {
  struct Case {
    std::string_view nayin, element;
    unsigned number;
  };
  const Case cases[] = {{"stream_water", "water", 2}, {"heavenly_river_water", "water", 2},
                        {"forest_wood", "wood", 3},   {"gold_leaf_metal", "metal", 4},
                        {"rampart_earth", "earth", 5}, {"furnace_fire", "fire", 6}};
  for (const Case& c : cases) {
    const Bureau b = bureau_of_nayin(c.nayin);
    EXPECT_EQ(b.element, c.element) << c.nayin;
    EXPECT_EQ(b.number, c.number) << c.nayin;
  }
}

TEST(ZiWeiStars, ZiWeiByDayAndBureau) {
  struct Case {
    std::uint8_t day, bureau, branch;
  };
  const Case cases[] = {
      {1, 2, 1},   // chou
      {2, 2, 2},   // yin
      {1, 3, 4},   // chen
      {9, 6, 0},   // zi: q = 2, r = 3 (odd) counts back
      {17, 5, 2},  // yin
      {30, 6, 6},  // wu
  };
  for (const Case& c : cases)
    EXPECT_EQ(zi_wei_position(c.day, c.bureau), c.branch)
        << "day " << int(c.day) << " bureau " << int(c.bureau);
}

TEST(ZiWeiStars, TianFuMirrorsZiWei) {
  // zi_wei at yin (bureau 2, day 2) shares yin with tian_fu; at zi (bureau 6,
  // day 9) tian_fu stands at chen.
  const ZiWeiStarPositions at_yin = place_zi_wei_stars({1, 2, 0, 0, 0}, 2);
  EXPECT_EQ(at_yin.stars[0], 2);
  EXPECT_EQ(at_yin.stars[6], 2);
  const ZiWeiStarPositions at_zi = place_zi_wei_stars({1, 9, 0, 0, 0}, 6);
  EXPECT_EQ(at_zi.stars[0], 0);
  EXPECT_EQ(at_zi.stars[6], 4);
}

// Expected positions from iztro-py 0.5.0 (by_lunar), an independent Zi Wei
// Dou Shu library, for births given as lunar year, month, day and hour index.
struct PlacementCase {
  const char* what;
  ZiWeiBirth birth;
  std::uint8_t bureau, life, body;
  std::array<std::uint8_t, kZiWeiStarCount> stars;
  std::array<std::uint8_t, kZiWeiMinorStarCount> minor;
};

TEST(ZiWeiStars, EveryStarAgreesWithAnIndependentLibrary) {
  const PlacementCase cases[] = {
      {"2000 month 7 day 17 hour 6", {7, 17, 6, 6, 4}, 5, 2, 2,
       {2, 1, 11, 10, 9, 6, 2, 3, 4, 5, 6, 7, 8, 0, 10, 4, 4, 10, 1, 7, 8, 2, 9, 7, 8, 4, 5, 5},
       {11, 5, 7, 9, 2, 2, 0, 7, 1, 8, 6, 6, 6, 0, 8, 2, 4, 11, 6,
        2,  11, 1, 9, 5, 8, 6, 7, 5, 1, 6, 1, 3, 2, 2, 10, 9, 7, 6}},
      {"1984 month 1 day 1 hour 0", {1, 1, 0, 0, 0}, 6, 2, 2,
       {9, 8, 6, 5, 4, 1, 7, 8, 9, 10, 11, 0, 1, 5, 4, 10, 10, 4, 1, 7, 2, 2, 3, 1, 2, 10, 11, 11},
       {3, 9, 1, 9, 8, 4, 10, 9, 3, 4, 10, 2, 2, 6, 2, 5, 4, 7, 9,
        5, 10, 9, 5, 1, 10, 8, 9, 2, 10, 8, 5, 9, 2, 6, 6, 9, 7, 10}},
      {"2023 month 3 day 9 hour 3", {3, 9, 3, 9, 3}, 4, 1, 7,
       {1, 0, 10, 9, 8, 5, 3, 4, 5, 6, 7, 8, 9, 1, 6, 8, 7, 7, 3, 5, 0, 5, 1, 11, 0, 1, 8, 2},
       {0, 6, 3, 0, 10, 2, 0, 2, 2, 7, 7, 4, 10, 9, 5, 2, 7, 6, 5,
        11, 4, 0, 8, 4, 5, 0, 1, 5, 1, 5, 5, 11, 10, 3, 9, 8, 6, 7}},
      {"1969 month 12 day 24 hour 8", {12, 24, 8, 5, 9}, 3, 5, 9,
       {9, 8, 6, 5, 4, 1, 7, 8, 9, 10, 11, 0, 1, 5, 3, 11, 2, 0, 0, 8, 6, 11, 7, 5, 11, 6, 3, 7},
       {6, 0, 0, 6, 6, 2, 0, 0, 10, 1, 1, 2, 6, 2, 10, 11, 1, 9, 2,
        8, 2, 6, 2, 10, 3, 8, 9, 11, 7, 11, 5, 8, 4, 9, 3, 0, 10, 1}},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(life_palace_of(c.birth.month, c.birth.hour_branch), c.life) << c.what;
    EXPECT_EQ(body_palace_of(c.birth.month, c.birth.hour_branch), c.body) << c.what;
    const ZiWeiStarPositions p = place_zi_wei_stars(c.birth, c.bureau);
    for (std::size_t i = 0; i < kZiWeiStarCount; ++i)
      EXPECT_EQ(p.stars[i], c.stars[i]) << c.what << ": " << zi_wei_stars[i].name;
    for (std::size_t i = 0; i < kZiWeiMinorStarCount; ++i)
      EXPECT_EQ(p.minor[i], c.minor[i]) << c.what << ": " << zi_wei_minor_stars[i];
  }
}

std::size_t star(std::string_view name) {
  for (std::size_t i = 0; i < kZiWeiStarCount; ++i)
    if (zi_wei_stars[i].name == name) return i;
  ADD_FAILURE() << name;
  return 0;
}

TEST(ZiWeiStars, Brightness) {
  struct Case {
    std::string_view star;
    std::uint8_t branch;
    std::optional<std::string_view> word;
  };
  const Case cases[] = {
      {"zi_wei", 0, "ping"},     {"zi_wei", 1, "miao"},     {"tai_yang", 11, "xian"},
      {"tian_tong", 1, "bu"},    {"tian_xiang", 4, "de"},   {"lian_zhen", 1, "li"},
      {"wen_chang", 4, "de"},    {"ling_xing", 2, "miao"},  {"qing_yang", 1, "miao"},
      // The empty cells of qing_yang and tuo_luo have no brightness.
      {"qing_yang", 2, std::nullopt}, {"tuo_luo", 0, std::nullopt},
      // Stars outside the table have none anywhere.
      {"zuo_fu", 0, std::nullopt},    {"lu_cun", 2, std::nullopt},
      {"di_jie", 5, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(star_brightness(star(c.star), c.branch), c.word)
        << c.star << " at " << int(c.branch);
}

TEST(ZiWeiStars, TransformationsOfAStem) {
  // Positions of the 2000 month 7 chart above; its life palace is yin.
  const ZiWeiStarPositions p = place_zi_wei_stars({7, 17, 6, 6, 4}, 5);
  struct Case {
    std::uint8_t stem;
    std::array<std::string_view, 4> stars;
  };
  // Stems whose four stars include the auxiliary zuo_fu, you_bi, wen_chang
  // and wen_qu find them in the star list too.
  const Case cases[] = {
      {0, {"lian_zhen", "po_jun", "wu_qu", "tai_yang"}},
      {4, {"tan_lang", "tai_yin", "you_bi", "tian_ji"}},
      {7, {"ju_men", "tai_yang", "wen_qu", "wen_chang"}},
      {8, {"tian_liang", "zi_wei", "zuo_fu", "wu_qu"}},
  };
  for (const Case& c : cases) {
    const auto t = stem_transformations(c.stem, p.stars, 2);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(t[k].kind, transformation_kinds[k]);
      EXPECT_EQ(t[k].star, c.stars[k]);
      const std::size_t s = star(c.stars[k]);
      EXPECT_EQ(t[k].palace, zi_wei_palace_names[(2 - p.stars[s] + 12) % 12]) << c.stars[k];
      EXPECT_EQ(transformation_of(s, c.stem), transformation_kinds[k]);
    }
  }
  // Geng: tai_yang lu in the children palace (hai), wu_qu quan in wealth (xu),
  // tai_yin ke in parents (mao), tian_tong ji in health (you), as the
  // independent library places them.
  const auto geng = stem_transformations(6, p.stars, 2);
  EXPECT_EQ(geng[0].palace, "children");
  EXPECT_EQ(geng[1].palace, "wealth");
  EXPECT_EQ(geng[2].palace, "parents");
  EXPECT_EQ(geng[3].palace, "health");
  EXPECT_EQ(transformation_of(star("zi_wei"), 0), std::nullopt);
  EXPECT_EQ(transformation_of(star("zi_wei"), 1), "ke");
}

TEST(ZiWeiStars, Masters) {
  EXPECT_EQ(life_master_of(0), "tan_lang");
  EXPECT_EQ(life_master_of(2), "lu_cun");
  EXPECT_EQ(life_master_of(11), "ju_men");
  EXPECT_EQ(body_master_of(0), "huo_xing");
  EXPECT_EQ(body_master_of(4), "wen_chang");
  EXPECT_EQ(body_master_of(11), "tian_ji");
}

}  // namespace
}  // namespace pv
