/*
 * Scores the four qualities hot, cold, wet and dry from a fixed sequence of weighted chart
 * factors, then derives the four temperaments from them. compute_temperament reads the Ascendant
 * and its lord, the Sun's sign and season, the Moon's sign and phase, the points in house 1 and
 * the aspects to the Ascendant. Each factor goes through add_temperament_factor, which adds the
 * weighted vector to unrounded running totals and records a rounded entry in the breakdown. Each
 * temperament score is the sum of two of the quality totals; the scores are ranked, and both
 * scores and qualities are turned into percentages.
 */
#include "engine/chart/temperament.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "engine/base/angles.hpp"
#include "engine/chart/dignities.hpp"
#include "engine/base/pyfloat.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

// Each vector sets one of hot and cold and one of wet and dry, so every element or nature
// contributes 2 units per unit of weight.
constexpr QualityVector kHotDry{1, 0, 0, 1};
constexpr QualityVector kColdDry{0, 1, 0, 1};
constexpr QualityVector kHotWet{1, 0, 1, 0};
constexpr QualityVector kColdWet{0, 1, 1, 0};

// Any text other than Fire, Earth or Air, including an unknown one, is treated as Water.
constexpr QualityVector element_vector(std::string_view element) {
  if (element == "Fire") return kHotDry;
  if (element == "Earth") return kColdDry;
  if (element == "Air") return kHotWet;
  return kColdWet;  // Water
}

struct Nature {
  std::string_view planet;
  QualityVector vector;
};

// A name missing from this table (nodes, angles, stars) has no nature, and planet_nature returns
// nullopt for it.
constexpr std::array<Nature, 10> kNatures{{
    {"Sun", kHotDry},
    {"Mars", kHotDry},
    {"Uranus", kHotDry},
    {"Pluto", kHotDry},
    {"Jupiter", kHotWet},
    {"Moon", kColdWet},
    {"Venus", kColdWet},
    {"Neptune", kColdWet},
    {"Saturn", kColdDry},
    {"Mercury", kColdDry},
}};

struct Season {
  std::string_view text;
  QualityVector vector;
};

// By the Sun's sign index / 3: Aries to Gemini spring, and so on.
constexpr std::array<Season, 4> kSeasons{{
    {"Spring (Hot & Wet)", kHotWet},
    {"Summer (Hot & Dry)", kHotDry},
    {"Autumn (Cold & Dry)", kColdDry},
    {"Winter (Cold & Wet)", kColdWet},
}};

// Indexed by the Moon's elongation from the Sun in quarters of 90 degrees.
constexpr std::array<Season, 4> kLunarPhases{{
    {"1st Quarter Waxing (Hot & Wet)", kHotWet},
    {"2nd Quarter Gibbous (Hot & Dry)", kHotDry},
    {"3rd Quarter Full/Waning (Cold & Dry)", kColdDry},
    {"4th Quarter Crescent (Cold & Wet)", kColdWet},
}};

// Points that are never "Planet in House 1".
constexpr std::array<std::string_view, 5> kNotPlanets{"Ascendant", "Midheaven", "North Node",
                                                      "South Node", "Part of Fortune"};

// Linear search; the first matching row wins.
std::optional<QualityVector> planet_nature(std::string_view name) {
  for (const Nature& n : kNatures) {
    if (n.planet == name) return n.vector;
  }
  return std::nullopt;
}

// A sign name outside the twelve takes the given fallback element.
std::string_view element_of(std::string_view sign, std::string_view fallback) {
  return sign_element(sign).value_or(fallback);
}

// With Aries first, i / 3 groups three signs per season: Cancer, at index 3, gives Summer. A name
// that is not a sign falls through to Winter.
const Season& season_of(std::string_view sun_sign) {
  for (std::size_t i = 0; i < zodiac_signs.size(); ++i) {
    if (zodiac_signs[i].name == sun_sign) return kSeasons[i / 3];
  }
  return kSeasons[3];
}

// Expects 0 <= g < 360; for example, g = 135 gives the second quarter. A NaN fails every
// comparison and lands in the fourth quarter.
const Season& lunar_phase_of(double g) {
  if (g < 90.0) return kLunarPhases[0];
  if (g < 180.0) return kLunarPhases[1];
  if (g < 270.0) return kLunarPhases[2];
  return kLunarPhases[3];
}

// The last point bearing the name.
const ChartPlanet* last_named(std::span<const ChartPlanet> points, std::string_view name) {
  // Keeps overwriting, so when a name is repeated the later point overrides the earlier one.
  const ChartPlanet* found = nullptr;
  for (const ChartPlanet& p : points) {
    if (p.name == name) found = &p;
  }
  return found;
}

std::string sign_details(std::string_view sign, std::string_view element) {
  std::string d;
  // The extra 3 characters are for " (" and ")".
  d.reserve(sign.size() + element.size() + 3);
  d += sign;
  d += " (";
  d += element;
  d += ')';
  return d;
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string d;
  for (std::string_view p : parts) d += p;
  return d;
}

constexpr QualityVector plus(const QualityVector& a, const QualityVector& b) {
  return {a.hot + b.hot, a.cold + b.cold, a.wet + b.wet, a.dry + b.dry};
}

}  // namespace

void add_temperament_factor(QualityVector& totals, std::vector<TemperamentFactor>& breakdown,
                            std::string_view label, std::string details,
                            const QualityVector& vector, double weight) {
  // For example, Fire at weight 4 gives hot 4 and dry 4, with cold and wet 0.
  const QualityVector v{vector.hot * weight, vector.cold * weight, vector.wet * weight,
                        vector.dry * weight};
  // The totals take the unrounded values, while the breakdown stores them rounded to 1 decimal, so
  // the breakdown rows need not add up exactly to the reported qualities.
  totals = plus(totals, v);
  breakdown.push_back(TemperamentFactor{
      .factor = label,
      .details = std::move(details),
      .hot = round_to_decimals(v.hot, 1),
      .cold = round_to_decimals(v.cold, 1),
      .wet = round_to_decimals(v.wet, 1),
      .dry = round_to_decimals(v.dry, 1),
  });
}

Temperament compute_temperament(std::span<const ChartPlanet> points,
                                std::span<const Aspect> aspects) {
  QualityVector t;
  std::vector<TemperamentFactor> breakdown;
  breakdown.reserve(12);

  // Without an Ascendant point, neither the Ascendant nor its lord contributes anything.
  if (const ChartPlanet* asc = last_named(points, "Ascendant")) {
    const std::string_view element = element_of(asc->sign, "Fire");
    add_temperament_factor(t, breakdown, "Ascendant Sign", sign_details(asc->sign, element),
                           element_vector(element), 4.0);
    // The lord's two factors are added only when the sign has a domicile ruler and that ruler
    // appears among the points.
    if (const auto lord = domicile_ruler(asc->sign)) {
      if (const ChartPlanet* lp = last_named(points, *lord)) {
        add_temperament_factor(t, breakdown, "Lord of Ascendant Nature", std::string(*lord),
                               planet_nature(*lord).value_or(QualityVector{}), 3.0);
        const std::string_view lord_element = element_of(lp->sign, "Fire");
        add_temperament_factor(t, breakdown, "Lord of Ascendant Sign",
                               joined({*lord, " in ", lp->sign, " (", lord_element, ")"}),
                               element_vector(lord_element), 3.0);
      }
    }
  }

  // Kept outside the block because the lunar phase below needs it as well.
  const ChartPlanet* sun = last_named(points, "Sun");
  if (sun != nullptr) {
    const std::string_view element = element_of(sun->sign, "Fire");
    add_temperament_factor(t, breakdown, "Sun Sign", sign_details(sun->sign, element),
                           element_vector(element), 4.0);
    // The season comes from the sign name, not the longitude, so an unknown Sun sign gives Winter.
    const Season& season = season_of(sun->sign);
    add_temperament_factor(t, breakdown, "Solar Season", std::string(season.text), season.vector,
                           2.0);
  }

  if (const ChartPlanet* moon = last_named(points, "Moon")) {
    // An unrecognised Moon sign falls back to Water, unlike the Ascendant, Sun and house points,
    // which fall back to Fire.
    const std::string_view element = element_of(moon->sign, "Water");
    add_temperament_factor(t, breakdown, "Moon Sign", sign_details(moon->sign, element),
                           element_vector(element), 4.0);
    if (sun != nullptr) {
      // Moon 100 and Sun 10 give 90, the second quarter; Moon 10 and Sun 100 give normalize(-90) =
      // 270, the fourth quarter.
      const Season& phase =
          lunar_phase_of(normalize_degrees(moon->ecliptic_longitude - sun->ecliptic_longitude));
      add_temperament_factor(t, breakdown, "Lunar Phase", std::string(phase.text), phase.vector,
                             2.0);
    }
  }

  // Every point in house 1 counts, duplicates included. Its vector is nature plus element: Mars in
  // Aries gives (1,0,0,1) + (1,0,0,1), so hot 2 and dry 2. A point with no nature contributes its
  // sign's element only.
  for (const ChartPlanet& p : points) {
    if (p.house != 1) continue;
    if (std::find(kNotPlanets.begin(), kNotPlanets.end(), p.name) != kNotPlanets.end()) continue;
    const QualityVector v = plus(planet_nature(p.name).value_or(QualityVector{}),
                                 element_vector(element_of(p.sign, "Fire")));
    add_temperament_factor(t, breakdown, "Planet in House 1", joined({p.name, " in ", p.sign}), v,
                           1.0);
  }

  for (const Aspect& a : aspects) {
    std::string_view other;
    // When both sides are the Ascendant, body2 is taken as the other point.
    if (a.body1 == "Ascendant") {
      other = a.body2;
    } else if (a.body2 == "Ascendant") {
      other = a.body1;
    } else {
      continue;
    }
    const auto nature = planet_nature(other);
    if (!nature) continue;  // stars, angles and nodes have none
    add_temperament_factor(t, breakdown, "Aspect to Ascendant",
                           joined({other, " ", a.aspect_type, " ASC"}), *nature, 1.0);
  }

  struct Named {
    std::string_view name;
    double score;
  };
  // Ties keep this order: a later name must be strictly higher to pass.
  std::array<Named, 4> ranked{{{"Choleric", t.hot + t.dry},
                               {"Sanguine", t.hot + t.wet},
                               {"Phlegmatic", t.cold + t.wet},
                               {"Melancholic", t.cold + t.dry}}};
  // The raw scores are captured before sorting so they stay in the fixed Choleric, Sanguine,
  // Phlegmatic, Melancholic order.
  const TemperamentScores raw{ranked[0].score, ranked[1].score, ranked[2].score,
                              ranked[3].score};
  // When every total is zero, all four scores tie, so the primary is Choleric and the secondary is
  // left empty.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Named& a, const Named& b) { return a.score > b.score; });

  // The floor of 1 avoids dividing by zero: an all-zero chart gets 0% everywhere instead of NaN.
  const double score_sum = std::max(raw.choleric + raw.sanguine + raw.phlegmatic + raw.melancholic, 1.0);
  const double quality_sum = std::max(t.hot + t.cold + t.wet + t.dry, 1.0);
  const auto r1 = [](double x) { return round_to_decimals(x, 1); };
  const auto pct = [&](double x, double sum) { return r1(x / sum * 100.0); };

  return Temperament{
      .primary_temperament = ranked[0].name,
      .secondary_temperament = ranked[1].score > 0.0 ? ranked[1].name : std::string_view{},
      .scores = {r1(raw.choleric), r1(raw.sanguine), r1(raw.phlegmatic), r1(raw.melancholic)},
      .percentages = {pct(raw.choleric, score_sum), pct(raw.sanguine, score_sum),
                      pct(raw.phlegmatic, score_sum), pct(raw.melancholic, score_sum)},
      .qualities = {r1(t.hot), r1(t.cold), r1(t.wet), r1(t.dry)},
      .quality_percentages = {pct(t.hot, quality_sum), pct(t.cold, quality_sum),
                              pct(t.wet, quality_sum), pct(t.dry, quality_sum)},
      .breakdown = std::move(breakdown),
  };
}

void write_json(JsonWriter& w, const TemperamentFactor& f) {
  w.begin_object();
  w.field("factor", f.factor);
  w.field("details", f.details);
  w.field("hot", f.hot);
  w.field("cold", f.cold);
  w.field("wet", f.wet);
  w.field("dry", f.dry);
  w.end_object();
}

void write_json(JsonWriter& w, const TemperamentScores& s) {
  w.begin_object();
  w.field("choleric", s.choleric);
  w.field("sanguine", s.sanguine);
  w.field("phlegmatic", s.phlegmatic);
  w.field("melancholic", s.melancholic);
  w.end_object();
}

void write_json(JsonWriter& w, const TemperamentQualities& q) {
  w.begin_object();
  w.field("hot", q.hot);
  w.field("cold", q.cold);
  w.field("wet", q.wet);
  w.field("dry", q.dry);
  w.end_object();
}

// The nested objects and the breakdown array are written under their keys in this fixed order.
void write_json(JsonWriter& w, const Temperament& t) {
  w.begin_object();
  w.field("primary_temperament", t.primary_temperament);
  w.field("secondary_temperament", t.secondary_temperament);
  w.key("scores");
  write_json(w, t.scores);
  w.key("percentages");
  write_json(w, t.percentages);
  w.key("qualities");
  write_json(w, t.qualities);
  w.key("quality_percentages");
  write_json(w, t.quality_percentages);
  w.key("breakdown");
  w.begin_array();
  for (const TemperamentFactor& f : t.breakdown) write_json(w, f);
  w.end_array();
  w.end_object();
}

}  // namespace pv
