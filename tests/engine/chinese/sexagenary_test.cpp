/*
 * Checks the pillar builder of the sixty-term stem-branch cycle against tables from an outside
 * library, the day-pillar case, a pillar's JSON key order, and the cycle indices of years and
 * days. Each pillar is built from a cycle index and a day-master stem. Stem and branch follow from
 * the index alone, while the ten god, the hidden stems' ten gods and the life stage also depend on
 * the day master.
 */
#include "engine/chinese/sexagenary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

struct PillarCase {
  std::uint8_t cycle;
  // With the formula below, cycle 0 meets day master 1, cycle 3 meets 0 and cycle 9 meets 8.
  std::uint8_t day_master;
  const char* ten_god;
  // Ten gods of the branch's hidden stems, in the order make_pillar stores them; the vector's size
  // is also the expected hidden_count.
  std::vector<std::string> hidden_ten_gods;
  const char* nayin;
  const char* life_stage;
};

// From tests/data/oracles/bazi_pillars.py (lunar-python's ten-god, hidden-stem
// and na yin tables and its twelve-stage offsets): every cycle index once,
// against the day master (3n + 1) mod 10, so every stem, branch, na yin and
// day master appears.
const PillarCase pillar_cases[] = {
    {0, 1, "rob_wealth", {"indirect_resource"}, "sea_metal", "sickness"},
    {1, 4, "direct_officer", {"rob_wealth", "direct_wealth", "hurting_officer"}, "sea_metal", "nurture"},
    {2, 7, "direct_officer", {"direct_wealth", "direct_officer", "direct_resource"}, "furnace_fire", "conception"},
    {3, 0, "hurting_officer", {"rob_wealth"}, "furnace_fire", "prosperity"},
    {4, 3, "hurting_officer", {"hurting_officer", "indirect_resource", "seven_killings"}, "forest_wood", "decline"},
    {5, 6, "direct_resource", {"seven_killings", "friend", "indirect_resource"}, "forest_wood", "birth"},
    {6, 9, "direct_resource", {"indirect_wealth", "seven_killings"}, "roadside_earth", "extinction"},
    {7, 2, "direct_wealth", {"hurting_officer", "rob_wealth", "direct_resource"}, "roadside_earth", "decline"},
    {8, 5, "direct_wealth", {"hurting_officer", "direct_wealth", "rob_wealth"}, "sword_metal", "bath"},
    {9, 8, "rob_wealth", {"direct_resource"}, "sword_metal", "bath"},
    {10, 1, "rob_wealth", {"direct_wealth", "seven_killings", "eating_god"}, "mountain_fire", "tomb"},
    {11, 4, "direct_officer", {"indirect_wealth", "seven_killings"}, "mountain_fire", "extinction"},
    {12, 7, "direct_officer", {"eating_god"}, "stream_water", "birth"},
    {13, 0, "hurting_officer", {"direct_wealth", "direct_resource", "direct_officer"}, "stream_water", "cap_and_belt"},
    {14, 3, "hurting_officer", {"direct_resource", "rob_wealth", "hurting_officer"}, "rampart_earth", "death"},
    {15, 6, "direct_resource", {"direct_wealth"}, "rampart_earth", "conception"},
    {16, 9, "direct_resource", {"direct_officer", "eating_god", "friend"}, "wax_metal", "nurture"},
    {17, 2, "direct_wealth", {"friend", "indirect_wealth", "eating_god"}, "wax_metal", "coming_of_age"},
    {18, 5, "direct_wealth", {"indirect_resource", "friend"}, "willow_wood", "coming_of_age"},
    {19, 8, "rob_wealth", {"direct_officer", "direct_wealth", "hurting_officer"}, "willow_wood", "nurture"},
    {20, 1, "rob_wealth", {"direct_officer", "direct_resource", "direct_wealth"}, "spring_water", "conception"},
    {21, 4, "direct_officer", {"hurting_officer"}, "spring_water", "death"},
    {22, 7, "direct_officer", {"direct_resource", "friend", "seven_killings"}, "roof_earth", "cap_and_belt"},
    {23, 0, "hurting_officer", {"indirect_resource", "friend"}, "roof_earth", "birth"},
    {24, 3, "hurting_officer", {"seven_killings"}, "thunder_fire", "extinction"},
    {25, 6, "direct_resource", {"direct_resource", "hurting_officer", "rob_wealth"}, "thunder_fire", "tomb"},
    {26, 9, "direct_resource", {"hurting_officer", "direct_wealth", "direct_officer"}, "pine_wood", "bath"},
    {27, 2, "direct_wealth", {"direct_resource"}, "pine_wood", "bath"},
    {28, 5, "direct_wealth", {"rob_wealth", "seven_killings", "indirect_wealth"}, "river_water", "decline"},
    {29, 8, "rob_wealth", {"indirect_wealth", "indirect_resource", "seven_killings"}, "river_water", "extinction"},
    {30, 1, "rob_wealth", {"eating_god", "indirect_wealth"}, "sand_metal", "birth"},
    {31, 4, "direct_officer", {"rob_wealth", "direct_resource", "direct_officer"}, "sand_metal", "decline"},
    {32, 7, "direct_officer", {"rob_wealth", "hurting_officer", "direct_resource"}, "foothill_fire", "prosperity"},
    {33, 0, "hurting_officer", {"direct_officer"}, "foothill_fire", "conception"},
    {34, 3, "hurting_officer", {"hurting_officer", "indirect_wealth", "friend"}, "plain_wood", "nurture"},
    {35, 6, "direct_resource", {"eating_god", "indirect_wealth"}, "plain_wood", "sickness"},
    {36, 9, "direct_resource", {"friend"}, "wall_earth", "coming_of_age"},
    {37, 2, "direct_wealth", {"hurting_officer", "direct_officer", "direct_wealth"}, "wall_earth", "nurture"},
    {38, 5, "direct_wealth", {"direct_officer", "direct_resource", "rob_wealth"}, "gold_leaf_metal", "death"},
    {39, 8, "rob_wealth", {"hurting_officer"}, "gold_leaf_metal", "death"},
    {40, 1, "rob_wealth", {"direct_wealth", "friend", "indirect_resource"}, "lamp_fire", "cap_and_belt"},
    {41, 4, "direct_officer", {"indirect_resource", "eating_god", "friend"}, "lamp_fire", "coming_of_age"},
    {42, 7, "direct_officer", {"seven_killings", "indirect_resource"}, "heavenly_river_water", "sickness"},
    {43, 0, "hurting_officer", {"direct_wealth", "hurting_officer", "rob_wealth"}, "heavenly_river_water", "tomb"},
    {44, 3, "hurting_officer", {"direct_wealth", "direct_officer", "hurting_officer"}, "highway_earth", "bath"},
    {45, 6, "direct_resource", {"rob_wealth"}, "highway_earth", "prosperity"},
    {46, 9, "direct_resource", {"direct_officer", "indirect_resource", "indirect_wealth"}, "hairpin_metal", "decline"},
    {47, 2, "direct_wealth", {"seven_killings", "indirect_resource"}, "hairpin_metal", "extinction"},
    {48, 5, "direct_wealth", {"indirect_wealth"}, "mulberry_wood", "extinction"},
    {49, 8, "rob_wealth", {"direct_officer", "rob_wealth", "direct_resource"}, "mulberry_wood", "decline"},
    {50, 1, "rob_wealth", {"rob_wealth", "hurting_officer", "direct_wealth"}, "creek_water", "prosperity"},
    {51, 4, "direct_officer", {"direct_officer"}, "creek_water", "bath"},
    {52, 7, "direct_officer", {"direct_resource", "indirect_wealth", "eating_god"}, "sand_earth", "tomb"},
    {53, 0, "hurting_officer", {"eating_god", "seven_killings", "indirect_wealth"}, "sand_earth", "sickness"},
    {54, 3, "hurting_officer", {"friend", "eating_god"}, "sky_fire", "coming_of_age"},
    {55, 6, "direct_resource", {"direct_resource", "direct_officer", "direct_wealth"}, "sky_fire", "cap_and_belt"},
    {56, 9, "direct_resource", {"direct_resource", "rob_wealth", "direct_officer"}, "pomegranate_wood", "death"},
    {57, 2, "direct_wealth", {"direct_wealth"}, "pomegranate_wood", "death"},
    {58, 5, "direct_wealth", {"rob_wealth", "eating_god", "indirect_resource"}, "ocean_water", "nurture"},
    {59, 8, "rob_wealth", {"friend", "eating_god"}, "ocean_water", "coming_of_age"},
};

TEST(MakePillar, AgreesWithTheOracleTables) {
  for (const PillarCase& c : pillar_cases) {
    // false marks a pillar other than the day pillar, which is what gives it a ten god.
    const Pillar p = make_pillar(c.cycle, c.day_master, false);
    // int{} prints the cycle as a number rather than as a character.
    SCOPED_TRACE(testing::Message() << "cycle " << int{c.cycle});
    // Stem is the index mod 10 and branch the index mod 12: cycle 54 gives stem 4 and branch 6,
    // the wu-wu of the day-pillar test.
    EXPECT_EQ(p.stem, c.cycle % 10);
    EXPECT_EQ(p.branch, c.cycle % 12);
    ASSERT_TRUE(p.ten_god.has_value());
    EXPECT_EQ(ten_god_names[*p.ten_god], c.ten_god);
    // ASSERT rather than EXPECT, because the loop below reads hidden_stems up to the expected
    // count.
    ASSERT_EQ(p.hidden_count, c.hidden_ten_gods.size());
    double weights = 0.0;
    for (std::size_t i = 0; i < c.hidden_ten_gods.size(); ++i) {
      EXPECT_EQ(ten_god_names[p.hidden_stems[i].ten_god], c.hidden_ten_gods[i]);
      weights += p.hidden_stems[i].weight;
    }
    // A branch's hidden-stem weights share out a whole of 1, within rounding.
    EXPECT_NEAR(weights, 1.0, 1e-12);
    EXPECT_EQ(nayin_names[p.nayin], c.nayin);
    EXPECT_EQ(life_stage_names[p.life_stage], c.life_stage);
  }
}

TEST(MakePillar, DayPillarHasNoTenGodButKeepsItsHiddenStems) {
  // true marks the day pillar, which gets no ten god; here the day master 4 is the pillar's own
  // stem. Its hidden stems keep their stems and weights.
  const Pillar p = make_pillar(54, 4, true);  // wu-wu, the day of 2000-01-01
  EXPECT_FALSE(p.ten_god.has_value());
  ASSERT_EQ(p.hidden_count, 2);
  EXPECT_EQ(stem_names[p.hidden_stems[0].stem], "ding");
  // Exact equality: the stored weight must be the same double as the literal 0.7, not a computed
  // value that rounds near it.
  EXPECT_EQ(p.hidden_stems[0].weight, 0.7);
  EXPECT_EQ(stem_names[p.hidden_stems[1].stem], "ji");
  EXPECT_EQ(p.hidden_stems[1].weight, 0.3);
}

TEST(MakePillar, WritesEveryKeyInOrder) {
  std::string out;
  JsonWriter w(out);
  // The same cycle-1 pillar as the second row of pillar_cases, but against day master 0 instead of
  // 4. Its hidden ten gods and life stage (cap_and_belt, not nurture) therefore differ from that
  // row.
  write_pillar(w, make_pillar(1, 0, false));  // yi-chou against jia
  // Keys run from stem, branch and cycle through element, polarity, branch element and animal to
  // ten god, hidden stems, na yin and life stage. Each hidden stem carries its own element and ten
  // god.
  EXPECT_EQ(out,
            "{\"stem\":\"yi\",\"branch\":\"chou\",\"cycle\":1,\"element\":\"wood\","
            "\"polarity\":\"yin\",\"branch_element\":\"earth\",\"animal\":\"ox\","
            "\"ten_god\":\"rob_wealth\",\"hidden_stems\":["
            "{\"stem\":\"ji\",\"element\":\"earth\",\"ten_god\":\"direct_wealth\",\"weight\":0.6},"
            "{\"stem\":\"gui\",\"element\":\"water\",\"ten_god\":\"direct_resource\",\"weight\":0.3},"
            "{\"stem\":\"xin\",\"element\":\"metal\",\"ten_god\":\"direct_officer\",\"weight\":0.1}],"
            "\"nayin\":\"sea_metal\",\"life_stage\":\"cap_and_belt\"}");
}

TEST(Sexagenary, YearDayAndStemBranchIndices) {
  EXPECT_EQ(day_cycle(2451545), 54);  // 2000-01-01: wu-wu
  // year_cycle is the year less 4, taken mod 60: 1984 - 4 = 1980 gives 0, and 2024 - 4 = 2020
  // gives 40.
  EXPECT_EQ(year_cycle(1984), 0);     // jia-zi
  EXPECT_EQ(year_cycle(2024), 40);    // jia-chen
  // Year 3 gives -1 before the modulus, and floor_mod turns it into 59 rather than a negative
  // remainder.
  EXPECT_EQ(year_cycle(3), 59);       // non-negative remainder before year 4
  // The expected value subtracts 4 from the lowest 32-bit integer in 64-bit arithmetic. So
  // year_cycle must form year - 4 without wrapping at that bound.
  EXPECT_EQ(year_cycle(-2147483648LL), floor_mod(-2147483652LL, 60));
  // Every index 0 to 59 comes back from its own stem and branch, so cycle_of inverts the (n mod
  // 10, n mod 12) pair over the whole cycle.
  for (int n = 0; n < 60; ++n) EXPECT_EQ(cycle_of(n % 10, n % 12), n);
}

}  // namespace
}  // namespace pv
