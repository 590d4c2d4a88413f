// Zi Wei Dou Shu star placement: the twelve palaces and their stems, the
// five-element bureau, the 28 major, auxiliary and malefic stars and the 38
// minor stars of a birth, star brightness and the four transformations of a
// heavenly stem.
//
// Positions are earthly-branch indices, 0 (zi) to 11 (hai); every sum or
// difference of positions is taken modulo 12, never negative. Stems are
// indices 0 (jia) to 9 (gui).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/json.hpp"

namespace pv {

inline constexpr std::size_t kZiWeiStarCount = 28;
inline constexpr std::size_t kZiWeiMinorStarCount = 38;

// Palace i lies at branch (life - i): the palaces run backwards through the
// branches from the life palace.
inline constexpr std::array<std::string_view, 12> zi_wei_palace_names{
    "life",   "siblings", "spouse", "children", "wealth",   "health",
    "travel", "friends",  "career", "property", "fortune", "parents"};

inline constexpr std::array<std::string_view, 4> transformation_kinds{"lu", "quan", "ke", "ji"};

struct ZiWeiStar {
  std::string_view name;
  std::string_view kind;  // "major", "auxiliary" or "malefic"
};

// The chart's star list, fixed in size and order for every chart: the six
// stars of the zi_wei group, the eight of the tian_fu group, then the
// auxiliary and malefic stars.
inline constexpr std::array<ZiWeiStar, kZiWeiStarCount> zi_wei_stars{{
    {"zi_wei", "major"},      {"tian_ji", "major"},       {"tai_yang", "major"},
    {"wu_qu", "major"},       {"tian_tong", "major"},     {"lian_zhen", "major"},
    {"tian_fu", "major"},     {"tai_yin", "major"},       {"tan_lang", "major"},
    {"ju_men", "major"},      {"tian_xiang", "major"},    {"tian_liang", "major"},
    {"qi_sha", "major"},      {"po_jun", "major"},        {"zuo_fu", "auxiliary"},
    {"you_bi", "auxiliary"},  {"wen_chang", "auxiliary"}, {"wen_qu", "auxiliary"},
    {"tian_kui", "auxiliary"}, {"tian_yue", "auxiliary"}, {"lu_cun", "auxiliary"},
    {"tian_ma", "auxiliary"}, {"qing_yang", "malefic"},   {"tuo_luo", "malefic"},
    {"huo_xing", "malefic"},  {"ling_xing", "malefic"},   {"di_kong", "malefic"},
    {"di_jie", "malefic"},
}};

// The minor stars, in their fixed order; they carry no kind, brightness or
// transformation.
inline constexpr std::array<std::string_view, kZiWeiMinorStarCount> zi_wei_minor_stars{
    "hong_luan", "tian_xi",     "tian_yao",  "xian_chi",         "jie_shen", "san_tai",
    "ba_zuo",    "en_guang",    "tian_gui",  "long_chi",         "feng_ge",  "tian_cai",
    "tian_shou", "tai_fu",      "feng_gao",  "tian_wu",          "hua_gai",  "tian_guan",
    "tian_fu_blessing", "tian_chu", "tian_yue_moon", "tian_de",  "yue_de",   "tian_kong",
    "xun_kong",  "jie_lu",      "kong_wang", "gu_chen",          "gua_su",   "fei_lian",
    "po_sui",    "tian_xing",   "yin_sha",   "tian_ku",          "tian_xu",  "tian_shi",
    "tian_shang", "nian_jie"};

// What the placement reads from a birth.
struct ZiWeiBirth {
  std::uint8_t month;        // M, the placement month, 1 to 12
  std::uint8_t day;          // D, the lunar day of birth, from 1
  std::uint8_t hour_branch;  // t
  std::uint8_t year_stem;    // Sy, of the lunar year of birth
  std::uint8_t year_branch;  // Yb
};

struct Bureau {
  std::string_view element;  // "water", "wood", "metal", "earth" or "fire"
  std::uint8_t number;       // 2 to 6
};

// Branch positions of the star list and of the minor stars, by list index.
struct ZiWeiStarPositions {
  std::array<std::uint8_t, kZiWeiStarCount> stars;
  std::array<std::uint8_t, kZiWeiMinorStarCount> minor;
};

struct Transformation {
  std::string_view kind;    // "lu", "quan", "ke" or "ji"
  std::string_view star;
  std::string_view palace;  // the name of the birth-chart palace that holds the star
};

std::uint8_t life_palace_of(std::uint8_t month, std::uint8_t hour_branch);
std::uint8_t body_palace_of(std::uint8_t month, std::uint8_t hour_branch);

// The stem of the palace at a branch: counted on from the yin palace, whose
// stem is (2 * (year stem mod 5) + 2) mod 10.
std::uint8_t palace_stem(std::uint8_t year_stem, std::uint8_t branch);

// The bureau of a na yin name: its element is the name's last word.
Bureau bureau_of_nayin(std::string_view nayin);

// The branch of zi_wei for a lunar day under a bureau number.
std::uint8_t zi_wei_position(std::uint8_t day, std::uint8_t bureau_number);

// Every star of the two lists placed for a birth.
ZiWeiStarPositions place_zi_wei_stars(const ZiWeiBirth& birth, std::uint8_t bureau_number);

// The brightness word of entry `star` of the star list at a branch; none for
// stars outside the brightness table and for its empty cells.
std::optional<std::string_view> star_brightness(std::size_t star, std::uint8_t branch);

// The four stars of a stem (lu, quan, ke, ji), each named with the palace of
// the birth chart (life palace at `life`) that holds it.
std::array<Transformation, 4> stem_transformations(
    std::uint8_t stem, const std::array<std::uint8_t, kZiWeiStarCount>& stars, std::uint8_t life);

// The transformation that a stem gives entry `star` of the star list, if any.
std::optional<std::string_view> transformation_of(std::size_t star, std::uint8_t stem);

// The life master by the branch of the life palace, the body master by the
// year branch.
std::string_view life_master_of(std::uint8_t life_branch);
std::string_view body_master_of(std::uint8_t year_branch);

// Positions by stem shared by the birth chart and the horoscope layers.
std::uint8_t tian_kui_of(std::uint8_t stem);
std::uint8_t tian_yue_of(std::uint8_t stem);
std::uint8_t lu_cun_of(std::uint8_t stem);
// tian_ma by a branch (the year branch, or a layer's own branch).
std::uint8_t tian_ma_of(std::uint8_t branch);

// {kind, star, palace}.
void write_json(JsonWriter& w, const Transformation& t);

}  // namespace pv
