/*
 * Places names round the twelve branches and computes the time limits and star layers of Zi Wei
 * charts. god_ring is the one placement routine: palace_ring is it run backward, and star_layer
 * joins a palace ring with stem transformations and ten stars placed from the layer's stem and
 * star branch. decade_of and small_limit_ages turn a palace's distance from the life palace, or
 * from a start set by the year branch, into ages. The write_json overloads emit each type as an
 * object, branches by name.
 */
#include "engine/chinese/zi_wei_gods.hpp"

#include "engine/chinese/sexagenary.hpp"

namespace pv {
namespace {

// The remainder is corrected upward so negative positions wrap: at(-1) is 11.
constexpr std::uint8_t at(std::int64_t position) {
  const std::int64_t r = position % 12;
  return static_cast<std::uint8_t>(r < 0 ? r + 12 : r);
}

// The horoscope's own wen_chang and wen_qu by stem, jia to gui.
constexpr std::array<std::uint8_t, 10> kLayerWenChang{5, 6, 8, 9, 8, 9, 11, 0, 2, 3};
constexpr std::array<std::uint8_t, 10> kLayerWenQu{9, 8, 6, 5, 6, 5, 3, 2, 0, 11};

}  // namespace

// Name i goes at start + i or start - i; e.g. start 10 forward puts name 2 at branch 0.
GodRing god_ring(const GodNames& names, std::uint8_t start, bool forward) {
  GodRing ring{};
  for (std::int64_t i = 0; i < 12; ++i)
    ring[i] = GodPlacement{names[i], at(forward ? start + i : start - i)};
  return ring;
}

GodRing palace_ring(std::uint8_t start) {
  return god_ring(zi_wei_palace_names, start, false);
}

std::uint8_t life_stage_ring_start(std::uint8_t bureau_number) {
  // Water 2 and earth 5 at shen, wood 3 at hai, metal 4 at si, fire 6 at yin.
  constexpr std::array<std::uint8_t, 5> kStart{8, 11, 5, 8, 2};
  // bureau_number must be 2 to 6 to index the table.
  return kStart[bureau_number - 2];
}

std::uint8_t jiangqian_ring_start(std::uint8_t branch) {
  constexpr std::array<std::uint8_t, 4> kStart{0, 9, 6, 3};
  // Branches equal modulo 4 share a start: 1, 5 and 9 all begin at 9.
  return kStart[branch % 4];
}

DecadeRange decade_of(std::uint8_t branch, std::uint8_t life, std::uint8_t bureau_number,
                      bool forward) {
  // k counts steps from the life palace in the decade direction; e.g. life 2, branch 5, bureau 4,
  // forward gives k 3 and ages 34 to 43.
  const std::uint8_t k =
      forward ? at(std::int64_t{branch} - life) : at(std::int64_t{life} - branch);
  const auto start = static_cast<std::uint8_t>(10 * k + bureau_number);
  return DecadeRange{start, static_cast<std::uint8_t>(start + 9)};
}

std::array<std::uint8_t, 10> small_limit_ages(std::uint8_t branch, std::uint8_t year_branch,
                                              bool male) {
  constexpr std::array<std::uint8_t, 4> kStart{10, 7, 4, 1};
  const std::int64_t m = kStart[year_branch % 4];
  // l is the branch's offset from the start in the count direction; e.g. year branch 0 sets the
  // start at 10, so a male's branch 10 gets l 0 and ages 1, 13, up to 109.
  const std::uint8_t l = male ? at(branch - m) : at(m - branch);
  std::array<std::uint8_t, 10> ages{};
  for (std::size_t j = 0; j < ages.size(); ++j)
    ages[j] = static_cast<std::uint8_t>(l + 1 + 12 * j);
  return ages;
}

HoroscopeLayer star_layer(std::uint8_t palace, std::uint8_t stem, std::uint8_t star_branch,
                          const std::array<std::uint8_t, kZiWeiStarCount>& stars,
                          std::uint8_t life) {
  const std::int64_t lu_cun = lu_cun_of(stem);
  // hong_luan counts backward from branch 3 and tian_xi sits opposite it; qing_yang and tuo_luo
  // flank lu_cun one branch either side.
  const std::uint8_t hong_luan = at(3 - std::int64_t{star_branch});
  return HoroscopeLayer{
      palace,
      stem,
      palace_ring(palace),
      stem_transformations(stem, stars, life),
      {{
          {"tian_kui", tian_kui_of(stem)},
          {"tian_yue", tian_yue_of(stem)},
          {"wen_chang", kLayerWenChang[stem]},
          {"wen_qu", kLayerWenQu[stem]},
          {"lu_cun", static_cast<std::uint8_t>(lu_cun)},
          {"qing_yang", at(lu_cun + 1)},
          {"tuo_luo", at(lu_cun - 1)},
          {"tian_ma", tian_ma_of(star_branch)},
          {"hong_luan", hong_luan},
          {"tian_xi", at(hong_luan + 6)},
      }},
  };
}

void write_json(JsonWriter& w, const GodPlacement& g) {
  w.begin_object();
  w.field("god", g.god);
  w.field("branch", branch_names[g.branch]);
  w.end_object();
}

void write_json(JsonWriter& w, const StarPlacement& s) {
  w.begin_object();
  w.field("star", s.star);
  w.field("branch", branch_names[s.branch]);
  w.end_object();
}

void write_json(JsonWriter& w, const DecadeRange& d) {
  w.begin_object();
  w.field("start", unsigned{d.start});
  w.field("end", unsigned{d.end});
  w.end_object();
}

void write_json(JsonWriter& w, const HoroscopeLayer& layer) {
  w.begin_object();
  w.field("branch", branch_names[layer.branch]);
  w.field("stem", stem_names[layer.stem]);
  w.key("palaces");
  w.begin_array();
  for (const GodPlacement& p : layer.palaces) write_json(w, p);
  w.end_array();
  w.key("transformations");
  w.begin_array();
  for (const Transformation& t : layer.transformations) write_json(w, t);
  w.end_array();
  w.key("stars");
  w.begin_array();
  for (const StarPlacement& s : layer.stars) write_json(w, s);
  w.end_array();
  w.end_object();
}

}  // namespace pv
