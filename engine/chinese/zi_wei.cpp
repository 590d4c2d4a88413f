/*
 * Casts the Zi Wei Dou Shu chart of a birth and writes it as JSON. compute_zi_wei first builds the
 * Ba Zi chart to get the lunar date and hour branch. From these it derives the placement month,
 * the life and body palaces, the bureau and the star positions, then lays the twelve palaces
 * backward through the branches from the life palace with their stars, gods, decades and small
 * limits. When a year or date is given, horoscope_of reads the finished palaces through a Birth
 * record and adds the decade, yearly, monthly and daily layers. The writers emit absent decades,
 * layers and horoscope as null, but absent small-limit ages as an empty array.
 */
#include "engine/chinese/zi_wei.hpp"

#include <string>
#include <utility>

#include "engine/chinese/sexagenary.hpp"

namespace pv {
namespace {

// Wraps a signed sum or difference of branches to a branch index; the palace and layer arithmetic
// below often goes negative before wrapping.
constexpr std::uint8_t at(std::int64_t position) {
  return static_cast<std::uint8_t>(floor_mod(position, 12));
}

// The palace (index in palace order) of each childhood year before the first
// decade, by nominal age 1 to 6.
constexpr std::array<std::uint8_t, 6> kChildhoodPalaces{0, 4, 5, 2, 10, 8};

// What the horoscope reads from the birth chart.
struct Birth {
  std::int32_t lunar_year;
  std::uint8_t year_stem;
  std::uint8_t month;  // M
  std::uint8_t hour_branch;
  // Branch of the life palace; palace i of the chart sits at branch life - i.
  std::uint8_t life;
  std::uint8_t bureau_number;
  bool has_sex;
  // Not owned: it points at the star positions placed in compute_zi_wei, which must outlive the
  // horoscope_of call.
  const std::array<std::uint8_t, kZiWeiStarCount>* stars;
};

// Needs options.date or options.year. A date overrides the year with the lunar year of that date,
// and only a date adds the monthly and daily layers. Decades and small limits are read from the
// palaces, so without a sex they stay empty.
Result<Horoscope> horoscope_of(const Birth& birth, const std::array<Palace, 12>& palaces,
                               const ZiWeiOptions& options) {
  Horoscope h{};
  std::int64_t day_number = 0;
  std::optional<LunarDay> lunar;
  if (options.date) {
    const auto day = day_number_of_date(*options.date);
    if (!day) return invalid_input("date must be YYYY-MM-DD");
    day_number = *day;
    lunar = lunar_date_of_day(day_number);
    if (!lunar) return invalid_input("date is outside the lunar years 1900-2100");
    h.year = lunar->year;
  } else {
    // Reached only with a year, since the caller builds a horoscope only when a date or a year is
    // given.
    h.year = *options.year;
  }
  // Both years are 32-bit; their difference is taken in 64 bits.
  h.nominal_age = std::int64_t{h.year} - birth.lunar_year + 1;
  // yh and sh are the branch and stem of the horoscope year, from its place in the sixty-year
  // cycle.
  const std::uint8_t year_c = year_cycle(h.year);
  const std::uint8_t yh = year_c % 12;
  const std::uint8_t sh = year_c % 10;
  const auto& stars = *birth.stars;

  // The decade palace is the first palace whose decade range holds the age; palaces have decades
  // only when a sex was given.
  std::optional<std::uint8_t> decade_branch;
  for (const Palace& p : palaces) {
    if (p.decade && p.decade->start <= h.nominal_age && h.nominal_age <= p.decade->end) {
      decade_branch = p.branch;
      break;
    }
  }
  // Before the first decade: the life palace's decade starts at the bureau number, so younger ages
  // have none. Age k uses palace index kChildhoodPalaces[k - 1], turned into a branch as palace
  // order does (life - index); e.g. life 2, age 2 gives index 4 and branch 10.
  if (!decade_branch && birth.has_sex && h.nominal_age >= 1 && h.nominal_age <= 6 &&
      h.nominal_age < birth.bureau_number) {
    decade_branch = at(std::int64_t{birth.life} - kChildhoodPalaces[h.nominal_age - 1]);
    h.childhood = true;
  }
  if (decade_branch) {
    const std::uint8_t x = *decade_branch;
    // The decade layer's stem is the palace stem of its branch under the birth year stem.
    h.decade = star_layer(x, palace_stem(birth.year_stem, x), x, stars, birth.life);
  }

  // Small-limit ages are 8-bit, so ages outside 0 to 255 cannot match and the search is skipped.
  if (h.nominal_age >= 0 && h.nominal_age <= 255) {
    for (const Palace& p : palaces) {
      if (!p.small_limit_ages) continue;
      for (std::uint8_t age : *p.small_limit_ages) {
        if (age == h.nominal_age) h.small_limit = p.branch;
      }
      // Stops at the first palace holding the age.
      if (h.small_limit) break;
    }
  }

  // The yearly layer sits at the year branch with the year stem, and places tian_ma and hong_luan
  // from the year branch too.
  h.yearly = star_layer(yh, sh, yh, stars, birth.life);
  // Like the birth chart's, the horoscope's suiqian and jiangqian rings run
  // forward whatever the decade direction.
  h.suiqian = god_ring(suiqian_gods, yh, true);
  h.jiangqian = god_ring(jiangqian_gods, jiangqian_ring_start(yh), true);

  if (lunar) {
    h.date = *options.date;
    h.lunar_date = lunar_date_of(lunar->year, lunar->month, lunar->leap, lunar->day);
    // From its 16th day a leap month counts as the next month here, whatever
    // the placement rule of the birth.
    const std::int64_t m =
        (lunar->leap && lunar->day >= 16) ? lunar->month % 12 + 1 : lunar->month;
    // The month palace counts from the birth hour branch back by the birth month and forward by
    // the horoscope month and year branch; e.g. hour 0, birth month 3, month 5 and year branch 4
    // give branch 6.
    const std::uint8_t month_palace =
        at(std::int64_t{birth.hour_branch} - birth.month + m + yh);
    // The stem of month 1 is 2 * (sh % 5) + 2 and each later month is one stem on, so sh 0 and
    // month 3 give stem 4; the layer's stars are placed from branch m + 1.
    h.monthly = star_layer(month_palace,
                           static_cast<std::uint8_t>((2 * (sh % 5) + 2 + m - 1) % 10),
                           at(m + 1), stars, birth.life);
    const std::uint8_t day_c = day_cycle(day_number);
    // The daily palace counts forward from the month palace by the lunar day, day 1 being the
    // month palace itself; stem and branch come from the day's place in the cycle.
    h.daily = star_layer(at(std::int64_t{month_palace} + lunar->day - 1), day_c % 10,
                         day_c % 12, stars, birth.life);
  }
  return h;
}

}  // namespace

Result<ZiWeiChart> compute_zi_wei(const ChineseCalendar& calendar, Moment moment,
                                  double longitude, double utc_offset_minutes,
                                  const ZiWeiOptions& options) {
  // An empty leap_month means split; any text other than split or same is rejected before any
  // chart work.
  bool split = true;
  if (options.leap_month == "same") {
    split = false;
  } else if (!options.leap_month.empty() && options.leap_month != "split") {
    return invalid_input("leap_month must be \"split\" or \"same\"");
  }
  const auto sex = sex_of_option(options.sex);
  if (!sex) return std::unexpected(sex.error());
  // Present only when a sex was given, then true for male; its presence gates every sex-dependent
  // part below.
  const std::optional<bool> male = *sex;

  BaziOptions bazi_options{};
  bazi_options.zi_hour = options.zi_hour;
  bazi_options.solar_time = options.solar_time;
  // No luck pillars are needed; only the time basis, zi hour, lunar date and hour branch are read
  // from the Ba Zi chart.
  bazi_options.luck_pillars = 0;
  auto bazi = compute_bazi(calendar, moment, longitude, utc_offset_minutes, bazi_options);
  if (!bazi) return std::unexpected(std::move(bazi.error()));
  if (!bazi->lunar_date) return invalid_input("the calendar does not cover the birth date");
  const LunarDate& lunar = *bazi->lunar_date;
  // A caller's calendar may number its months anything in 0 to 255; the
  // month tables of the placement know only 1 to 12.
  if (lunar.month < 1 || lunar.month > 12)
    return invalid_input("lunar month " + std::to_string(lunar.month) + " is out of range");

  ZiWeiChart chart{};
  chart.time_basis = bazi->time_basis;
  chart.zi_hour = bazi->zi_hour;
  chart.lunar_date = lunar;
  const std::uint8_t t = bazi->hour.branch;
  // Under split, a leap month from day 16 is placed as the following month, 12 wrapping to 1; e.g.
  // leap month 12, day 20 places as month 1.
  chart.month = (split && lunar.leap && lunar.day >= 16) ? lunar.month % 12 + 1 : lunar.month;
  const std::uint8_t year_c = year_cycle(lunar.year);
  const std::uint8_t sy = year_c % 10;
  const std::uint8_t yb = year_c % 12;

  const std::uint8_t life = life_palace_of(chart.month, t);
  const std::uint8_t body = body_palace_of(chart.month, t);
  // The bureau comes from the nayin of the life palace's stem and branch; each nayin name covers
  // two consecutive cycle positions, hence the halving.
  chart.bureau = bureau_of_nayin(nayin_names[cycle_of(palace_stem(sy, life), life) / 2]);
  const ZiWeiStarPositions placed =
      place_zi_wei_stars({chart.month, lunar.day, t, sy, yb}, chart.bureau.number);
  chart.transformations = stem_transformations(sy, placed.stars, life);

  // Gods, decade direction and small limits. A male born in a yang year, or a
  // female in a yin year, goes forward.
  if (male) chart.decade_forward = *male != (sy % 2 == 1);
  const GodRing suiqian = god_ring(suiqian_gods, yb, true);
  const GodRing jiangqian = god_ring(jiangqian_gods, jiangqian_ring_start(yb), true);
  GodRing life_stages{};
  GodRing boshi{};
  if (chart.decade_forward) {
    // The life-stage ring starts at the branch the bureau sets and the boshi ring at the lu_cun
    // branch of the birth stem, both running in the decade direction.
    life_stages = god_ring(life_stage_names, life_stage_ring_start(chart.bureau.number),
                           *chart.decade_forward);
    boshi = god_ring(boshi_gods, lu_cun_of(sy), *chart.decade_forward);
  }
  // The god of a ring at each branch.
  const auto by_branch = [](const GodRing& ring) {
    // Inverts a ring from ring order to branch order; an empty ring gives empty names, read only
    // when a sex is given.
    std::array<std::string_view, 12> out{};
    for (const GodPlacement& g : ring) out[g.branch] = g.god;
    return out;
  };
  const auto suiqian_at = by_branch(suiqian);
  const auto jiangqian_at = by_branch(jiangqian);
  const auto life_stage_at = by_branch(life_stages);
  const auto boshi_at = by_branch(boshi);

  for (std::size_t i = 0; i < 12; ++i) {
    // With life 2, palace 1 sits at branch 1 and palace 3 at branch 11.
    const std::uint8_t b = at(std::int64_t{life} - static_cast<std::int64_t>(i));
    Palace& p = chart.palaces[i];
    p.name = zi_wei_palace_names[i];
    p.branch = b;
    p.stem = palace_stem(sy, b);
    p.is_body = b == body;
    // Stars keep star-list order within a palace.
    for (std::size_t s = 0; s < kZiWeiStarCount; ++s) {
      if (placed.stars[s] != b) continue;
      p.stars.push_back(PalaceStar{zi_wei_stars[s].name, zi_wei_stars[s].kind,
                                   star_brightness(s, b), transformation_of(s, sy)});
    }
    for (std::size_t s = 0; s < kZiWeiMinorStarCount; ++s)
      if (placed.minor[s] == b) p.minor_stars.push_back(zi_wei_minor_stars[s]);
    // Flying transformations use the palace's own stem but are located through the birth chart's
    // star positions.
    p.flying = stem_transformations(p.stem, placed.stars, life);
    p.gods.suiqian = suiqian_at[b];
    p.gods.jiangqian = jiangqian_at[b];
    // decade_forward is set whenever male is, so its dereference here holds.
    if (male) {
      p.gods.life_stage = life_stage_at[b];
      p.gods.boshi = boshi_at[b];
      p.decade = decade_of(b, life, chart.bureau.number, *chart.decade_forward);
      p.small_limit_ages = small_limit_ages(b, yb, *male);
    }
  }

  chart.hour_branch = t;
  chart.life_palace = life;
  chart.body_palace = body;
  chart.life_master = life_master_of(life);
  chart.body_master = body_master_of(yb);

  // The Birth record points into placed, which lives only until this function returns, so the
  // horoscope is built here.
  if (options.date || options.year) {
    const Birth birth{lunar.year, sy, chart.month, t, life, chart.bureau.number,
                      male.has_value(), &placed.stars};
    auto horoscope = horoscope_of(birth, chart.palaces, options);
    if (!horoscope) return std::unexpected(std::move(horoscope.error()));
    chart.horoscope = std::move(*horoscope);
  }
  return chart;
}

namespace {

void write_layer_field(JsonWriter& w, std::string_view name,
                       const std::optional<HoroscopeLayer>& layer) {
  w.key(name);
  if (layer) {
    write_json(w, *layer);
  } else {
    w.null();
  }
}

void write_ring_field(JsonWriter& w, std::string_view name, const GodRing& ring) {
  w.key(name);
  w.begin_array();
  for (const GodPlacement& g : ring) write_json(w, g);
  w.end_array();
}

void write_transformations_field(JsonWriter& w, std::string_view name,
                                 const std::array<Transformation, 4>& list) {
  w.key(name);
  w.begin_array();
  for (const Transformation& t : list) write_json(w, t);
  w.end_array();
}

// Unlike decade, which is written as null when absent, absent small-limit ages are written as an
// empty array.
void write_palace(JsonWriter& w, const Palace& p) {
  w.begin_object();
  w.field("name", p.name);
  w.field("branch", branch_names[p.branch]);
  w.field("stem", stem_names[p.stem]);
  w.field("is_body", p.is_body);
  w.key("stars");
  w.begin_array();
  for (const PalaceStar& s : p.stars) {
    w.begin_object();
    w.field("star", s.star);
    w.field("kind", s.kind);
    w.field("brightness", s.brightness);
    w.field("transformation", s.transformation);
    w.end_object();
  }
  w.end_array();
  w.key("decade");
  if (p.decade) {
    write_json(w, *p.decade);
  } else {
    w.null();
  }
  w.key("small_limit_ages");
  w.begin_array();
  if (p.small_limit_ages)
    for (std::uint8_t age : *p.small_limit_ages) w.integer(age);
  w.end_array();
  w.key("minor_stars");
  w.begin_array();
  for (std::string_view s : p.minor_stars) w.string(s);
  w.end_array();
  w.key("gods");
  w.begin_object();
  w.field("life_stage", p.gods.life_stage);
  w.field("boshi", p.gods.boshi);
  w.field("suiqian", p.gods.suiqian);
  w.field("jiangqian", p.gods.jiangqian);
  w.end_object();
  write_transformations_field(w, "flying", p.flying);
  w.end_object();
}

// Keys follow the Horoscope fields; an absent decade, small limit, lunar date, monthly or daily
// layer is written as null.
void write_horoscope(JsonWriter& w, const Horoscope& h) {
  w.begin_object();
  w.field("year", static_cast<std::int64_t>(h.year));
  w.field("nominal_age", h.nominal_age);
  write_layer_field(w, "decade", h.decade);
  w.field("childhood", h.childhood);
  w.key("small_limit");
  if (h.small_limit) {
    w.string(branch_names[*h.small_limit]);
  } else {
    w.null();
  }
  w.key("yearly");
  write_json(w, h.yearly);
  write_ring_field(w, "suiqian", h.suiqian);
  write_ring_field(w, "jiangqian", h.jiangqian);
  w.field("date", h.date);
  w.key("lunar_date");
  if (h.lunar_date) {
    write_json(w, *h.lunar_date);
  } else {
    w.null();
  }
  write_layer_field(w, "monthly", h.monthly);
  write_layer_field(w, "daily", h.daily);
  w.end_object();
}

}  // namespace

// The 8-bit month and bureau number are widened to unsigned before being written.
void zi_wei_chart_to_json(JsonWriter& w, const ZiWeiChart& chart) {
  w.begin_object();
  w.field("time_basis", time_basis_name(chart.time_basis));
  w.field("zi_hour", zi_hour_name(chart.zi_hour));
  w.key("lunar_date");
  write_json(w, chart.lunar_date);
  w.field("month", unsigned{chart.month});
  w.field("hour_branch", branch_names[chart.hour_branch]);
  w.field("life_palace", branch_names[chart.life_palace]);
  w.field("body_palace", branch_names[chart.body_palace]);
  w.key("bureau");
  w.begin_object();
  w.field("element", chart.bureau.element);
  w.field("number", unsigned{chart.bureau.number});
  w.end_object();
  w.field("life_master", chart.life_master);
  w.field("body_master", chart.body_master);
  w.key("palaces");
  w.begin_array();
  for (const Palace& p : chart.palaces) write_palace(w, p);
  w.end_array();
  write_transformations_field(w, "transformations", chart.transformations);
  w.key("decade_direction");
  // Without a sex the direction is written as null.
  if (chart.decade_forward) {
    w.string(*chart.decade_forward ? "forward" : "backward");
  } else {
    w.null();
  }
  w.key("horoscope");
  if (chart.horoscope) {
    write_horoscope(w, *chart.horoscope);
  } else {
    w.null();
  }
  w.end_object();
}

}  // namespace pv
