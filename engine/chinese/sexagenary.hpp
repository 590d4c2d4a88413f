// The sexagenary cycle and its vocabulary: heavenly stems, earthly branches,
// the five elements, hidden stems, ten gods, na yin and the twelve life
// stages; and the pillar of one cycle index read against a day master.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/json.hpp"

namespace pv {

// Elements 0 to 4.
inline constexpr std::array<std::string_view, 5> element_names{"wood", "fire", "earth",
                                                                "metal", "water"};

// Stems 0 ("jia") to 9 ("gui"); the element of stem s is s div 2, even stems
// are yang.
inline constexpr std::array<std::string_view, 10> stem_names{
    "jia", "yi", "bing", "ding", "wu", "ji", "geng", "xin", "ren", "gui"};

// Branches 0 ("zi") to 11 ("hai").
inline constexpr std::array<std::string_view, 12> branch_names{
    "zi", "chou", "yin", "mao", "chen", "si", "wu", "wei", "shen", "you", "xu", "hai"};
inline constexpr std::array<std::string_view, 12> animal_names{
    "rat", "ox", "tiger", "rabbit", "dragon", "snake",
    "horse", "goat", "monkey", "rooster", "dog", "pig"};
inline constexpr std::array<std::uint8_t, 12> branch_elements{4, 2, 0, 0, 2, 1,
                                                              1, 2, 3, 3, 2, 4};

// The stems a branch hides, main stem first.
struct BranchHiddenStems {
  std::uint8_t count;
  std::array<std::uint8_t, 3> stems;
};
inline constexpr std::array<BranchHiddenStems, 12> branch_hidden_stems{{
    {1, {9, 0, 0}},  // zi: gui
    {3, {5, 9, 7}},  // chou: ji, gui, xin
    {3, {0, 2, 4}},  // yin: jia, bing, wu
    {1, {1, 0, 0}},  // mao: yi
    {3, {4, 1, 9}},  // chen: wu, yi, gui
    {3, {2, 6, 4}},  // si: bing, geng, wu
    {2, {3, 5, 0}},  // wu: ding, ji
    {3, {5, 3, 1}},  // wei: ji, ding, yi
    {3, {6, 8, 4}},  // shen: geng, ren, wu
    {1, {7, 0, 0}},  // you: xin
    {3, {4, 7, 3}},  // xu: wu, xin, ding
    {2, {8, 0, 0}},  // hai: ren, jia
}};

// The weight of each hidden stem depends only on how many the branch hides.
inline constexpr std::array<std::array<double, 3>, 3> hidden_stem_weights{{
    {1.0, 0.0, 0.0},
    {0.7, 0.3, 0.0},
    {0.6, 0.3, 0.1},
}};

inline constexpr std::array<std::string_view, 10> ten_god_names{
    "friend",         "rob_wealth",     "eating_god",        "hurting_officer",
    "indirect_wealth", "direct_wealth", "seven_killings",    "direct_officer",
    "indirect_resource", "direct_resource"};

// Indexed by cycle div 2.
inline constexpr std::array<std::string_view, 30> nayin_names{
    "sea_metal",      "furnace_fire",    "forest_wood",          "roadside_earth",
    "sword_metal",    "mountain_fire",   "stream_water",         "rampart_earth",
    "wax_metal",      "willow_wood",     "spring_water",         "roof_earth",
    "thunder_fire",   "pine_wood",       "river_water",          "sand_metal",
    "foothill_fire",  "plain_wood",      "wall_earth",           "gold_leaf_metal",
    "lamp_fire",      "heavenly_river_water", "highway_earth",   "hairpin_metal",
    "mulberry_wood",  "creek_water",     "sand_earth",           "sky_fire",
    "pomegranate_wood", "ocean_water"};

inline constexpr std::array<std::string_view, 12> life_stage_names{
    "birth", "bath",  "cap_and_belt", "coming_of_age", "prosperity", "decline",
    "sickness", "death", "tomb",      "extinction",    "conception", "nurture"};

// The branch at which each day-master stem stands at "birth".
inline constexpr std::array<std::uint8_t, 10> birth_branches{11, 6, 2, 9, 2, 9, 5, 0, 8, 3};

// The non-negative remainder of a by m (m > 0).
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t m) {
  const std::int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// Cycle index 0 (jia-zi) to 59 of a Gregorian or lunar year number.
constexpr std::uint8_t year_cycle(std::int64_t year) {
  return static_cast<std::uint8_t>(floor_mod(year - 4, 60));
}

// Cycle index of the day with Julian Day Number `day_number`.
constexpr std::uint8_t day_cycle(std::int64_t day_number) {
  return static_cast<std::uint8_t>(floor_mod(day_number - 11, 60));
}

// Cycle index of a stem and a branch of equal parity.
constexpr std::uint8_t cycle_of(std::int64_t stem, std::int64_t branch) {
  return static_cast<std::uint8_t>(floor_mod(6 * stem - 5 * branch, 60));
}

// Ten god index of stem s against day master d.
constexpr std::uint8_t ten_god_of(std::uint8_t s, std::uint8_t d) {
  const int p = (s % 2 == d % 2) ? 0 : 1;
  return static_cast<std::uint8_t>(2 * floor_mod(s / 2 - d / 2 + 5, 5) + p);
}

// Life stage index of branch b in the cycle of day master d: yang stems
// count forward from their birth branch, yin stems backward.
constexpr std::uint8_t life_stage_of(std::uint8_t b, std::uint8_t d) {
  const int B = birth_branches[d];
  return static_cast<std::uint8_t>(d % 2 == 0 ? floor_mod(b - B, 12) : floor_mod(B - b, 12));
}

struct HiddenStem {
  std::uint8_t stem;
  std::uint8_t ten_god;  // against the day master
  double weight;
};

// One pillar: every text of its record follows from these indices.
struct Pillar {
  std::uint8_t cycle;  // 0 to 59
  std::uint8_t stem;   // cycle mod 10
  std::uint8_t branch;  // cycle mod 12
  std::optional<std::uint8_t> ten_god;  // none for the birth's day pillar
  std::uint8_t hidden_count;
  std::array<HiddenStem, 3> hidden_stems;  // the first hidden_count, main first
  std::uint8_t nayin;       // index into nayin_names
  std::uint8_t life_stage;  // index into life_stage_names
};

// The pillar of cycle index n (0 to 59) read against day-master stem d;
// `is_day` leaves out its ten god.
Pillar make_pillar(std::uint8_t n, std::uint8_t d, bool is_day);

// The pillar as its JSON object: stem, branch, cycle, element, polarity,
// branch_element, animal, ten_god, hidden_stems, nayin, life_stage.
void write_pillar(JsonWriter& w, const Pillar& p);

}  // namespace pv
