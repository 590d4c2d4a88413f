/*
 * Places every star of a Zi Wei Dou Shu chart from a birth's month, day, hour branch, year stem
 * and year branch, and answers the per-star questions a chart asks afterwards. All positions pass
 * through at(), which folds any signed sum into 0 to 11, so the placement formulas can subtract
 * freely. place_zi_wei_stars first fixes zi_wei from the day and bureau number, which
 * bureau_of_nayin supplies. It derives both major-star groups from that position, fills the
 * auxiliary and malefic stars, and then the minor stars, some of which read positions already
 * written. Brightness and transformation lookups use tables whose star names are resolved to
 * star-list indices at compile time.
 */
#include "engine/chinese/zi_wei_stars.hpp"

namespace pv {
namespace {

// Position arithmetic in 64 bits, reduced to a branch.
constexpr std::uint8_t at(std::int64_t position) {
  // C++ % truncates toward zero, so a negative position leaves a negative remainder: at(-3) gives
  // r = -3, and the next line adds 12 to return 9.
  const std::int64_t r = position % 12;
  return static_cast<std::uint8_t>(r < 0 ? r + 12 : r);
}

// Index of a star in the star list by its exact name (kZiWeiStarCount when absent).
constexpr std::size_t star_index(std::string_view name) {
  for (std::size_t i = 0; i < zi_wei_stars.size(); ++i)
    if (zi_wei_stars[i].name == name) return i;
  // The sentinel is one past the last valid index, so a caller must test for it before indexing
  // zi_wei_stars.
  return kZiWeiStarCount;
}

// The stars that take lu, quan, ke and ji for each stem, jia to gui.
constexpr std::array<std::array<std::string_view, 4>, 10> kFourTransformations{{
    {"lian_zhen", "po_jun", "wu_qu", "tai_yang"},
    {"tian_ji", "tian_liang", "zi_wei", "tai_yin"},
    {"tian_tong", "tian_ji", "wen_chang", "lian_zhen"},
    {"tai_yin", "tian_tong", "tian_ji", "ju_men"},
    {"tan_lang", "tai_yin", "you_bi", "tian_ji"},
    {"wu_qu", "tan_lang", "tian_liang", "wen_qu"},
    {"tai_yang", "wu_qu", "tai_yin", "tian_tong"},
    {"ju_men", "tai_yang", "wen_qu", "wen_chang"},
    {"tian_liang", "zi_wei", "zuo_fu", "wu_qu"},
    {"po_jun", "ju_men", "tai_yin", "tan_lang"},
}};

// The same stars as indices of the star list; every one of them is in it.
constexpr auto kTransformationStars = [] {
  // Runs during constant evaluation, so each name is looked up once at compile time and later
  // lookups are plain array reads.
  std::array<std::array<std::size_t, 4>, 10> out{};
  for (std::size_t s = 0; s < 10; ++s)
    for (std::size_t k = 0; k < 4; ++k) out[s][k] = star_index(kFourTransformations[s][k]);
  return out;
}();
// Compilation fails if any name in kFourTransformations is missing from the star list, which lets
// stem_transformations index zi_wei_stars with these values without a check.
static_assert([] {
  for (const auto& row : kTransformationStars)
    for (std::size_t i : row)
      if (i == kZiWeiStarCount) return false;
  return true;
}());

// none marks a branch where the star has no brightness; its value 7 is one past the end of
// kBrightnessWords, so it must be filtered out before that array is indexed, as star_brightness
// does.
enum Bright : std::uint8_t { miao, wang, de, li, ping, bu, xian, none };
constexpr std::array<std::string_view, 7> kBrightnessWords{"miao", "wang", "de", "li",
                                                           "ping", "bu",   "xian"};

struct BrightnessRow {
  std::string_view star;
  std::array<Bright, 12> by_branch;  // zi to hai
};

// Twenty rows: the fourteen major stars plus wen_chang, wen_qu, huo_xing, ling_xing, qing_yang and
// tuo_luo; the other eight entries of the star list have no row.
constexpr std::array<BrightnessRow, 20> kBrightness{{
    {"zi_wei", {ping, miao, wang, wang, de, wang, miao, miao, wang, wang, de, wang}},
    {"tian_ji", {miao, xian, de, wang, li, ping, miao, xian, de, wang, li, ping}},
    {"tai_yang", {xian, bu, wang, miao, wang, wang, wang, de, de, ping, bu, xian}},
    {"wu_qu", {wang, miao, de, li, miao, ping, wang, miao, de, li, miao, ping}},
    {"tian_tong", {wang, bu, li, ping, ping, miao, xian, bu, wang, ping, ping, miao}},
    {"lian_zhen", {ping, li, miao, ping, li, xian, ping, li, miao, ping, li, xian}},
    {"tian_fu", {miao, miao, miao, de, miao, de, wang, miao, de, wang, miao, de}},
    {"tai_yin", {miao, miao, wang, xian, xian, xian, bu, bu, li, wang, wang, miao}},
    {"tan_lang", {wang, miao, ping, li, miao, xian, wang, miao, ping, li, miao, xian}},
    {"ju_men", {wang, bu, miao, miao, xian, wang, wang, bu, miao, miao, xian, wang}},
    {"tian_xiang", {miao, miao, miao, xian, de, de, miao, de, miao, xian, de, de}},
    {"tian_liang", {miao, wang, miao, miao, miao, xian, miao, wang, xian, de, miao, xian}},
    {"qi_sha", {wang, miao, miao, wang, miao, ping, wang, miao, miao, wang, miao, ping}},
    {"po_jun", {miao, wang, de, xian, wang, ping, miao, wang, de, xian, wang, ping}},
    {"wen_chang", {de, miao, xian, li, de, miao, xian, li, de, miao, xian, li}},
    {"wen_qu", {de, miao, ping, wang, de, miao, xian, wang, de, miao, xian, wang}},
    {"huo_xing", {xian, de, miao, li, xian, de, miao, li, xian, de, miao, li}},
    {"ling_xing", {xian, de, miao, li, xian, de, miao, li, xian, de, miao, li}},
    {"qing_yang", {xian, miao, none, xian, miao, none, xian, miao, none, xian, miao, none}},
    {"tuo_luo", {none, miao, xian, none, miao, xian, none, miao, xian, none, miao, xian}},
}};

// The brightness row of each entry of the star list, matched by exact name
// (kBrightness.size() for the stars the table leaves out).
constexpr auto kBrightnessRowOfStar = [] {
  // Every entry starts at the sentinel kBrightness.size(), which is 20, and is overwritten by the
  // matching row; the table's names are distinct, so at most one row matches.
  std::array<std::size_t, kZiWeiStarCount> out{};
  for (std::size_t i = 0; i < kZiWeiStarCount; ++i) {
    out[i] = kBrightness.size();
    for (std::size_t r = 0; r < kBrightness.size(); ++r)
      if (kBrightness[r].star == zi_wei_stars[i].name) out[i] = r;
  }
  return out;
}();

// Masters by branch, zi to hai.
constexpr std::array<std::string_view, 12> kLifeMasters{
    "tan_lang",  "ju_men", "lu_cun",  "wen_qu", "lian_zhen", "wu_qu",
    "po_jun",    "wu_qu",  "lian_zhen", "wen_qu", "lu_cun",  "ju_men"};
// Indexed by the year branch; the six names repeat, so branches b and b + 6 share a body master.
constexpr std::array<std::string_view, 12> kBodyMasters{
    "huo_xing",  "tian_xiang", "tian_liang", "tian_tong", "wen_chang", "tian_ji",
    "huo_xing",  "tian_xiang", "tian_liang", "tian_tong", "wen_chang", "tian_ji"};

// Positions by stem, jia to gui.
constexpr std::array<std::uint8_t, 10> kTianKui{1, 0, 11, 11, 1, 0, 1, 6, 3, 3};
constexpr std::array<std::uint8_t, 10> kTianYue{7, 8, 9, 9, 7, 8, 7, 2, 5, 5};
// Also the anchor for qing_yang and tuo_luo, one branch to either side, and returned unchanged by
// lu_cun_of.
constexpr std::array<std::uint8_t, 10> kLuCun{2, 3, 5, 6, 5, 6, 8, 9, 11, 0};
constexpr std::array<std::uint8_t, 10> kTianGuan{7, 4, 5, 2, 3, 9, 11, 9, 10, 6};
constexpr std::array<std::uint8_t, 10> kTianFuBlessing{9, 8, 0, 11, 3, 2, 6, 5, 6, 5};
constexpr std::array<std::uint8_t, 10> kTianChu{5, 6, 0, 5, 6, 8, 2, 6, 9, 11};
// By stem mod 5.
constexpr std::array<std::uint8_t, 5> kJieLu{8, 6, 4, 2, 0};
// Like kJieLu, read with stem mod 5, so stems s and s + 5 give the same branch.
constexpr std::array<std::uint8_t, 5> kKongWang{9, 7, 5, 3, 1};
// By branch mod 4.
constexpr std::array<std::uint8_t, 4> kTianMa{2, 11, 8, 5};
// These two hold offsets added to the hour branch and folded by at(), unlike the tables beside
// them, which hold branches directly.
constexpr std::array<std::uint8_t, 4> kHuoXingOffset{2, 3, 1, 9};
constexpr std::array<std::uint8_t, 4> kLingXingOffset{10, 10, 3, 10};
constexpr std::array<std::uint8_t, 4> kXianChi{9, 6, 3, 0};
constexpr std::array<std::uint8_t, 4> kHuaGai{4, 1, 10, 7};
// By year branch.
constexpr std::array<std::uint8_t, 12> kFeiLian{8, 9, 10, 5, 6, 7, 2, 3, 4, 11, 0, 1};
// With three entries, year branches b, b + 3, b + 6 and b + 9 share a po_sui branch.
constexpr std::array<std::uint8_t, 3> kPoSui{5, 1, 9};  // by branch mod 3
// By ((year branch - 2) mod 12) div 3, the season of the year branch.
constexpr std::array<std::uint8_t, 4> kGuChen{5, 8, 11, 2};
constexpr std::array<std::uint8_t, 4> kGuaSu{1, 4, 7, 10};
// By month.
constexpr std::array<std::uint8_t, 6> kJieShen{8, 10, 0, 2, 4, 6};       // (M - 1) div 2
// These month tables take M from 1 to 12; the index expression beside each maps that range onto
// the table's length.
constexpr std::array<std::uint8_t, 4> kTianWu{5, 8, 2, 11};              // (M - 1) mod 4
constexpr std::array<std::uint8_t, 6> kYinSha{2, 0, 10, 8, 6, 4};        // (M - 1) mod 6
constexpr std::array<std::uint8_t, 12> kTianYueMoon{10, 5, 4, 2, 7, 3,   // M = 1 to 12
                                                   11, 7, 2, 6, 10, 2};

}  // namespace

// The life palace counts forward from yin by the month and back by the hour: M = 1, t = 0 gives 2;
// M = 3, t = 5 gives at(-1) = 11.
std::uint8_t life_palace_of(std::uint8_t month, std::uint8_t hour_branch) {
  return at(std::int64_t{month} + 1 - hour_branch);
}

// Month and hour both count forward here: M = 1, t = 0 gives 2; M = 12, t = 11 gives at(24) = 0.
std::uint8_t body_palace_of(std::uint8_t month, std::uint8_t hour_branch) {
  return at(std::int64_t{month} + hour_branch + 1);
}

std::uint8_t palace_stem(std::uint8_t year_stem, std::uint8_t branch) {
  // Stems s and s + 5 give the same yin stem: jia (0) and ji (5) both start at 2.
  const int yin_stem = (2 * (year_stem % 5) + 2) % 10;
  // The branch is counted from yin, so zi and chou are the tenth and eleventh palaces. For year
  // stem 0, branch 2 gets stem 2, branch 0 gets (2 + 10) % 10 = 2 and branch 1 gets 3.
  return static_cast<std::uint8_t>((yin_stem + at(std::int64_t{branch} - 2)) % 10);
}

Bureau bureau_of_nayin(std::string_view nayin) {
  struct Entry {
    std::string_view element;
    std::uint8_t number;
  };
  constexpr std::array<Entry, 5> kBureaus{
      {{"water", 2}, {"wood", 3}, {"metal", 4}, {"earth", 5}, {"fire", 6}}};
  // With no underscore, rfind gives npos and npos + 1 wraps to 0, so the whole name is taken as
  // the element; "x_wood" yields "wood".
  const std::string_view element = nayin.substr(nayin.rfind('_') + 1);
  // Exact match on the element word; a word outside the table falls through to the first entry,
  // water with number 2.
  for (const Entry& e : kBureaus)
    if (e.element == element) return Bureau{e.element, e.number};
  // Every na yin name ends in one of the five elements.
  return Bureau{kBureaus[0].element, kBureaus[0].number};
}

// Expects a bureau number from 2 to 6, as bureau_of_nayin gives, and a day from 1.
std::uint8_t zi_wei_position(std::uint8_t day, std::uint8_t bureau_number) {
  const std::int64_t q = (day + bureau_number - 1) / bureau_number;  // ceil(D / number)
  // r is how many days must be added to D to reach a multiple of the bureau number, 0 to number -
  // 1.
  const std::int64_t r = q * bureau_number - day;
  // q + 1 counts from yin, so q = 1 lands on 2; an even r moves forward by r and an odd r moves
  // back by r. D = 4 with number 3: q = 2, r = 2, so at(5). D = 1 with number 2: q = 1, r = 1, so
  // at(1). D = 6 with number 6: r = 0, so at(2).
  return r % 2 == 0 ? at(q + 1 + r) : at(q + 1 - r);
}

ZiWeiStarPositions place_zi_wei_stars(const ZiWeiBirth& birth, std::uint8_t bureau_number) {
  const std::int64_t m = birth.month;
  const std::int64_t d = birth.day;
  const std::int64_t t = birth.hour_branch;
  const std::uint8_t sy = birth.year_stem;
  const std::uint8_t yb = birth.year_branch;
  // Held as signed 64-bit values so tian_cai, tian_shou, tian_shi and tian_shang can go below zero
  // before at() folds them.
  const std::int64_t life = life_palace_of(birth.month, birth.hour_branch);
  const std::int64_t body = body_palace_of(birth.month, birth.hour_branch);

  // Zero-initialised; every entry of both arrays is then written below.
  ZiWeiStarPositions p{};
  auto& s = p.stars;
  // The zi_wei group counts back from zi_wei, the tian_fu group forward from
  // tian_fu, which mirrors zi_wei across the yin-shen axis.
  const std::int64_t z = zi_wei_position(birth.day, bureau_number);
  // z + f is 4 mod 12: z = 2 gives f = 2, z = 0 gives f = 4, and z = 5 gives f = 11.
  const std::int64_t f = at(4 - z);
  // Offsets back from zi_wei for the first six entries of the star list, in list order, so tian_ji
  // sits at z - 1 and lian_zhen at z - 8.
  constexpr std::array<std::uint8_t, 6> kZiWeiGroup{0, 1, 3, 4, 5, 8};
  // Offsets forward from tian_fu for entries 6 to 13, with tian_fu itself at offset 0 and po_jun
  // at f + 10.
  constexpr std::array<std::uint8_t, 8> kTianFuGroup{0, 1, 2, 3, 4, 5, 6, 10};
  for (std::size_t i = 0; i < kZiWeiGroup.size(); ++i) s[i] = at(z - kZiWeiGroup[i]);
  for (std::size_t i = 0; i < kTianFuGroup.size(); ++i) s[6 + i] = at(f + kTianFuGroup[i]);

  // Kept signed so that tuo_luo at stem 9, where lu_cun is 0, comes out as at(-1) = 11.
  const std::int64_t lu_cun = kLuCun[sy];
  s[14] = at(m + 3);                          // zuo_fu
  s[15] = at(11 - m);                         // you_bi
  s[16] = at(10 - t);                         // wen_chang
  s[17] = at(t + 4);                          // wen_qu
  s[18] = kTianKui[sy];                       // tian_kui
  s[19] = kTianYue[sy];                       // tian_yue
  s[20] = static_cast<std::uint8_t>(lu_cun);  // lu_cun
  s[21] = kTianMa[yb % 4];                    // tian_ma
  s[22] = at(lu_cun + 1);                     // qing_yang
  s[23] = at(lu_cun - 1);                     // tuo_luo
  s[24] = at(t + kHuoXingOffset[yb % 4]);     // huo_xing
  s[25] = at(t + kLingXingOffset[yb % 4]);    // ling_xing
  s[26] = at(11 - t);                         // di_kong
  s[27] = at(t + 11);                         // di_jie

  const std::int64_t y = yb;
  // Shifting by 2 puts yin, mao and chen in season 0; zi becomes at(-2) = 10 and chou becomes 11,
  // so both join hai in season 3.
  const std::size_t season = at(y - 2) / 3;
  // xun_kong: Yb - Sy + 10 is even, since a year's stem and branch share parity.
  const std::int64_t xun = y - sy + 10;
  // Written in the order of zi_wei_minor_stars, which is the only link between a value and its
  // name. san_tai, ba_zuo, en_guang and tian_gui read zuo_fu, you_bi, wen_chang and wen_qu, so the
  // star array must be filled first.
  p.minor = {
      at(3 - y),                          // hong_luan
      at(9 - y),                          // tian_xi
      at(m),                              // tian_yao
      kXianChi[yb % 4],                   // xian_chi
      kJieShen[(m - 1) / 2],              // jie_shen
      at(s[14] + d - 1),                  // san_tai
      at(s[15] - (d - 1)),                // ba_zuo
      at(s[16] + d - 2),                  // en_guang
      at(s[17] + d - 2),                  // tian_gui
      at(y + 4),                          // long_chi
      at(10 - y),                         // feng_ge
      at(life + y),                       // tian_cai
      at(body + y),                       // tian_shou
      at(t + 6),                          // tai_fu
      at(t + 2),                          // feng_gao
      kTianWu[(m - 1) % 4],               // tian_wu
      kHuaGai[yb % 4],                    // hua_gai
      kTianGuan[sy],                      // tian_guan
      kTianFuBlessing[sy],                // tian_fu_blessing
      kTianChu[sy],                       // tian_chu
      kTianYueMoon[m - 1],                // tian_yue_moon
      at(y + 9),                          // tian_de
      at(y + 5),                          // yue_de
      at(y + 1),                          // tian_kong
      at(yb % 2 == 0 ? xun : xun + 1),    // xun_kong
      kJieLu[sy % 5],                     // jie_lu
      kKongWang[sy % 5],                  // kong_wang
      kGuChen[season],                    // gu_chen
      kGuaSu[season],                     // gua_su
      kFeiLian[yb],                       // fei_lian
      kPoSui[yb % 3],                     // po_sui
      at(m + 8),                          // tian_xing
      kYinSha[(m - 1) % 6],               // yin_sha
      at(6 - y),                          // tian_ku
      at(y + 6),                          // tian_xu
      at(life - 5),                       // tian_shi
      at(life - 7),                       // tian_shang
      at(10 - y),                         // nian_jie
  };
  return p;
}

// star must be below kZiWeiStarCount and branch below 12. tian_ji (1) at branch 1 gives "xian";
// qing_yang at branch 2 hits a none cell and lu_cun has no row, so both return none.
std::optional<std::string_view> star_brightness(std::size_t star, std::uint8_t branch) {
  const std::size_t row = kBrightnessRowOfStar[star];
  if (row == kBrightness.size()) return std::nullopt;
  const Bright b = kBrightness[row].by_branch[branch];
  if (b == none) return std::nullopt;
  return kBrightnessWords[b];
}

std::array<Transformation, 4> stem_transformations(
    std::uint8_t stem, const std::array<std::uint8_t, kZiWeiStarCount>& stars, std::uint8_t life) {
  std::array<Transformation, 4> out{};
  for (std::size_t k = 0; k < 4; ++k) {
    // Checked at compile time, so this is always a valid star-list entry.
    const std::size_t star = kTransformationStars[stem][k];
    // Palace i lies at life - i, so the palace index is life minus the star's branch: life 2 and a
    // star at 11 give at(-9) = 3, the children palace.
    out[k] = Transformation{transformation_kinds[k], zi_wei_stars[star].name,
                            zi_wei_palace_names[at(std::int64_t{life} - stars[star])]};
  }
  return out;
}

// Stars in no row, such as qi_sha, tian_fu and tian_xiang, get none for every stem; stem must be
// below 10.
std::optional<std::string_view> transformation_of(std::size_t star, std::uint8_t stem) {
  for (std::size_t k = 0; k < 4; ++k)
    if (kTransformationStars[stem][k] == star) return transformation_kinds[k];
  return std::nullopt;
}

// Both index a 12-entry table directly, so the branch must be 0 to 11.
std::string_view life_master_of(std::uint8_t life_branch) { return kLifeMasters[life_branch]; }
std::string_view body_master_of(std::uint8_t year_branch) { return kBodyMasters[year_branch]; }

// These stem lookups have no range check, so stem must be 0 to 9.
std::uint8_t tian_kui_of(std::uint8_t stem) { return kTianKui[stem]; }
std::uint8_t tian_yue_of(std::uint8_t stem) { return kTianYue[stem]; }
std::uint8_t lu_cun_of(std::uint8_t stem) { return kLuCun[stem]; }
// Reduces the branch mod 4 itself, so any value is accepted.
std::uint8_t tian_ma_of(std::uint8_t branch) { return kTianMa[branch % 4]; }

// Writes one object holding the three strings, in the order kind, star, palace.
void write_json(JsonWriter& w, const Transformation& t) {
  w.begin_object();
  w.field("kind", t.kind);
  w.field("star", t.star);
  w.field("palace", t.palace);
  w.end_object();
}

}  // namespace pv
