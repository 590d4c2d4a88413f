/*
 * Scores a candidate moment for an electional purpose by collecting weighted, coded factors from
 * the chart's points and cusps, its planetary hour and any natal points. election_findings works
 * through the Moon, the Ascendant, the purpose's rulers, the benefics and malefics, inner-planet
 * retrogradation, the hour ruler and natal contacts, appending each factor through one Factors
 * adder. The score is 50 plus the sum of the weights, clamped to 0 to 100. Exclusion reasons are
 * gathered separately and never change the score. assess_election repackages the findings with the
 * purpose and hours, and the JSON writers serialize the result.
 */
#include "engine/electional/assessment.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/angles.hpp"
#include "engine/base/json.hpp"
#include "engine/base/pyfloat.hpp"
#include "engine/chart/degree_qualities.hpp"
#include "engine/chart/dignities.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

// Only these four bodies take part in the house-placement, natal-contact and applying-aspect
// factors.
constexpr std::array<std::string_view, 2> kBenefics{"Venus", "Jupiter"};
constexpr std::array<std::string_view, 2> kMalefics{"Mars", "Saturn"};

// A separation strictly between 17 minutes of arc and 8.5 degrees.
constexpr double kCazimiDegrees = 0.2833333333333333;
// Both limits are strict: a separation of exactly 8.5 degrees, or one within the cazimi distance,
// counts as not combust.
constexpr double kCombustDegrees = 8.5;

// kPurposes rows are read by the numeric value of criteria.purpose, so row order follows that
// enumeration. ruled_house is a 1-based cusp number, and an empty significator or house skips that
// ruler's factors.
struct PurposeRow {
  std::optional<std::string_view> significator;
  std::optional<std::uint8_t> ruled_house;
  std::array<std::string_view, 2> favoured_hour_rulers;
};

// By purpose index.
constexpr std::array<PurposeRow, 8> kPurposes{{
    {std::nullopt, std::nullopt, {"Jupiter", "Venus"}},  // general
    {"Mercury", 7, {"Mercury", "Jupiter"}},              // contract
    {"Venus", 7, {"Venus", "Moon"}},                     // partnership
    {"Mercury", 9, {"Mercury", "Moon"}},                 // travel
    {"Sun", std::nullopt, {"Sun", "Jupiter"}},           // health
    {"Jupiter", 2, {"Jupiter", "Venus"}},                // finance
    {"Jupiter", 10, {"Jupiter", "Sun"}},                 // launch
    {"Sun", 10, {"Sun", "Jupiter"}},                     // career
}};

// One ruler role: its weights and its six codes, in the order DIGNIFIED,
// DEBILITATED, ANGULAR, IN_DARK_HOUSE, RETROGRADE, COMBUST.
struct RulerRole {
  // w0 is both the dignity bonus and the debility penalty, w1 is the angular bonus, w2 the
  // dark-house penalty, and w3 is shared by retrograde and combust. The ascendant ruler thus
  // scores +6 or -6, +4, -5, -6 and -6.
  double w0, w1, w2, w3;
  std::array<std::string_view, 6> codes;
};

constexpr RulerRole kAscendantRuler{
    6, 4, 5, 6,
    {"ASC_RULER_DIGNIFIED", "ASC_RULER_DEBILITATED", "ASC_RULER_ANGULAR",
     "ASC_RULER_IN_DARK_HOUSE", "ASC_RULER_RETROGRADE", "ASC_RULER_COMBUST"}};
// The weights fall from ascendant ruler to house ruler to significator, so the same condition
// counts less for later roles.
constexpr RulerRole kHouseRuler{
    5, 3, 4, 5,
    {"HOUSE_RULER_DIGNIFIED", "HOUSE_RULER_DEBILITATED", "HOUSE_RULER_ANGULAR",
     "HOUSE_RULER_IN_DARK_HOUSE", "HOUSE_RULER_RETROGRADE", "HOUSE_RULER_COMBUST"}};
constexpr RulerRole kSignificator{
    4, 2, 3, 4,
    {"SIGNIFICATOR_DIGNIFIED", "SIGNIFICATOR_DEBILITATED", "SIGNIFICATOR_ANGULAR",
     "SIGNIFICATOR_IN_DARK_HOUSE", "SIGNIFICATOR_RETROGRADE", "SIGNIFICATOR_COMBUST"}};

// The built-in text equal to `name`, so that a factor need not borrow from
// the chart or the criteria; none for any other name.
std::optional<std::string_view> static_name(std::string_view name) {
  // Static storage, so the returned views stay valid after the chart and criteria are gone.
  static constexpr std::array<std::string_view, 9> kNames{
      "Sun",     "Moon",   "Mercury",   "Venus",    "Mars",
      "Jupiter", "Saturn", "Ascendant", "Midheaven"};
  for (std::string_view n : kNames)
    if (n == name) return n;
  // Any other name returns none, which leaves that factor field empty.
  return std::nullopt;
}

bool is_benefic(std::string_view name) {
  return name == kBenefics[0] || name == kBenefics[1];
}
bool is_malefic(std::string_view name) {
  return name == kMalefics[0] || name == kMalefics[1];
}
// Conjunction is both soft and hard, so a benefic conjunction counts as a good contact and a
// malefic conjunction as a bad one.
bool is_soft(std::string_view aspect) {
  return aspect == "Conjunction" || aspect == "Sextile" || aspect == "Trine";
}
bool is_hard(std::string_view aspect) {
  return aspect == "Conjunction" || aspect == "Square" || aspect == "Opposition";
}
// Houses 1, 4, 7 and 10 are angular and 6, 8 and 12 are dark; every other house is neither.
bool is_angular(std::uint8_t house) {
  return house == 1 || house == 4 || house == 7 || house == 10;
}
bool is_dark(std::uint8_t house) { return house == 6 || house == 8 || house == 12; }

bool in_combust_band(double a, double b) {
  const double s = separation_degrees(a, b);
  return s > kCazimiDegrees && s < kCombustDegrees;
}

std::string_view sign_name(double longitude) {
  return zodiac_signs[sign_index_of_longitude(longitude)].name;
}

// Returns the first point with that exact name, or null; the pointer refers into the caller's
// span.
const ChartPlanet* find_point(std::span<const ChartPlanet> points, std::string_view name) {
  for (const ChartPlanet& p : points)
    if (p.name == name) return &p;
  return nullptr;
}

// The aspect of a separation within 3 degrees of its angle, or none.
std::optional<std::string_view> natal_aspect(double s) {
  // Tested in order with a 3-degree orb on each side; the bands never overlap, so at most one
  // fits. A separation of 58.5 gives Sextile, and 4 gives none.
  if (s <= 3.0) return "Conjunction";
  if (std::fabs(s - 60.0) <= 3.0) return "Sextile";
  if (std::fabs(s - 90.0) <= 3.0) return "Square";
  if (std::fabs(s - 120.0) <= 3.0) return "Trine";
  if (std::fabs(s - 180.0) <= 3.0) return "Opposition";
  return std::nullopt;
}

// Appends to a vector owned by the findings. The reference that add returns is used before the
// next add, since a later push_back may reallocate.
class Factors {
 public:
  explicit Factors(std::vector<ElectionFactor>& out) : out_(out) {}

  ElectionFactor& add(std::string_view code, double weight) {
    // The five trailing fields start empty; callers set the ones that apply through the returned
    // reference.
    out_.push_back(ElectionFactor{code, weight, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt});
    return out_.back();
  }

 private:
  std::vector<ElectionFactor>& out_;
};

// True when the sign's domicile ruler or its exaltation planet is this planet; a sign with neither
// yields false.
bool is_dignified(std::string_view planet, std::string_view sign) {
  const auto ruler = domicile_ruler(sign);
  const auto exaltation = exaltation_of(sign);
  return (ruler && *ruler == planet) || (exaltation && exaltation->planet == planet);
}

// The dignity, house, retrograde and combustion factors of a ruler point.
void ruler_factors(Factors& f, const ChartPlanet& r, std::string_view name, const RulerRole& role,
                   const ChartPlanet* sun, bool leave_out_retrograde) {
  const std::string_view sign = sign_name(r.ecliptic_longitude);
  // Stamps each factor with the ruler's name, sign and house.
  const auto add = [&](std::size_t code, double weight) {
    ElectionFactor& x = f.add(role.codes[code], weight);
    x.planet = name;
    x.sign = sign;
    x.house = r.house;
  };
  // Debility is checked only when the ruler is not dignified, so at most one of the two is added.
  if (is_dignified(r.name, sign)) {
    add(0, role.w0);
  } else if (is_debilitated(r.name, sign)) {
    add(1, -role.w0);
  }
  // Angular and dark houses exclude each other; houses 2, 3, 5, 9 and 11 add nothing.
  if (is_angular(r.house)) {
    add(2, role.w1);
  } else if (is_dark(r.house)) {
    add(3, -role.w2);
  }
  // The significator call passes true for Mercury and Venus, whose retrogradation inner_retrograde
  // already scores, so it is not counted twice.
  if (r.is_retrograde && !leave_out_retrograde) add(4, -role.w3);
  // Skipped when there is no Sun point, and never applied to the Sun itself.
  if (sun && r.name != "Sun" && in_combust_band(r.ecliptic_longitude, sun->ecliptic_longitude))
    add(5, -role.w3);
}

// Pitted, azimene, fortune and (for the Ascendant) light factors of a degree.
void degree_quality_factors(Factors& f, double longitude, bool is_moon) {
  // q.sign comes from the same lookup, so these factors carry the sign of the degree.
  const DegreeQualities q = lookup_degree_qualities(longitude);
  const auto add = [&](std::string_view code, double weight) {
    ElectionFactor& x = f.add(code, weight);
    if (is_moon) x.planet = "Moon";
    x.sign = q.sign;
  };
  // Each quality adds independently, so one degree can be pitted, azimene and fortunate at once.
  if (q.pitted) add(is_moon ? "MOON_PITTED_DEGREE" : "ASC_PITTED_DEGREE", -4);
  if (q.azimene) add(is_moon ? "MOON_AZIMENE_DEGREE" : "ASC_AZIMENE_DEGREE", -3);
  if (q.fortune) {
    if (is_moon) {
      add("MOON_FORTUNE_DEGREE", 3);
    } else {
      add("ASC_FORTUNE_DEGREE", 4);
    }
  }
  // Light scores only for the Ascendant: dark or void gives -2, light gives +2, and any other
  // value gives nothing.
  if (!is_moon) {
    if (q.light == "dark" || q.light == "void") {
      add("ASC_DARK_DEGREE", -2);
    } else if (q.light == "light") {
      add("ASC_LIGHT_DEGREE", 2);
    }
  }
}

void natal_factors(Factors& f, std::span<const ChartPlanet> points, const ChartPlanet& moon,
                   double ascendant, std::span<const NatalPoint> natal) {
  // Returns the first natal point with that name, so later duplicates are ignored here.
  const auto first_natal = [&](std::string_view name) -> const NatalPoint* {
    for (const NatalPoint& p : natal)
      if (p.name == name) return &p;
    return nullptr;
  };
  const NatalPoint* natal_ascendant = first_natal("Ascendant");
  if (natal_ascendant) {
    // Whole-sign house of the election Ascendant, counted from the natal Ascendant sign; + 12u
    // keeps the unsigned difference from wrapping. Natal sign 10 and election sign 2 give (2 + 12
    // - 10) % 12 = 4, which is house 5.
    const unsigned n =
        (sign_index_of_longitude(ascendant) + 12u -
         sign_index_of_longitude(natal_ascendant->ecliptic_longitude)) %
        12u;
    const auto placed = [&](std::string_view code, double weight) {
      f.add(code, weight).house = static_cast<std::uint8_t>(n + 1);
    };
    // n values 0, 4, 8, 9 and 10 are houses 1, 5, 9, 10 and 11; values 5, 7 and 11 are houses 6, 8
    // and 12; the rest add nothing.
    if (n == 0 || n == 4 || n == 8 || n == 9 || n == 10) {
      placed("NATAL_ASC_WELL_PLACED", 5);
    } else if (n == 5 || n == 7 || n == 11) {
      placed("NATAL_ASC_BADLY_PLACED", -6);
    }
  }

  // The sensitive points, each with the built-in text of its name.
  struct Sensitive {
    const NatalPoint* point;
    std::string_view name;
  };
  // Room for the four named points plus the natal Ascendant's ruler; count tracks how many were
  // found.
  std::array<Sensitive, 5> sensitive;
  std::size_t count = 0;
  for (std::string_view name : {"Sun", "Moon", "Ascendant", "Midheaven"}) {
    if (const NatalPoint* p = first_natal(name)) sensitive[count++] = {p, name};
  }
  if (natal_ascendant) {
    const auto ruler = domicile_ruler(sign_name(natal_ascendant->ecliptic_longitude));
    const NatalPoint* p = ruler ? first_natal(*ruler) : nullptr;
    // first_natal returns the same pointer for the same name, so a ruler that is the natal Sun or
    // Moon is not added twice.
    const bool listed = std::any_of(sensitive.begin(), sensitive.begin() + count,
                                    [&](const Sensitive& s) { return s.point == p; });
    if (p && !listed) sensitive[count++] = {p, *ruler};
  }

  // Each pairing of planet and sensitive point adds at most one factor: a benefic needs a soft
  // aspect and a malefic a hard one, so a benefic square or a malefic trine adds nothing.
  for (const ChartPlanet& c : points) {
    const bool benefic = is_benefic(c.name);
    if (!benefic && !is_malefic(c.name)) continue;
    for (std::size_t i = 0; i < count; ++i) {
      const auto aspect = natal_aspect(
          separation_degrees(c.ecliptic_longitude, sensitive[i].point->ecliptic_longitude));
      if (!aspect) continue;
      ElectionFactor* x = nullptr;
      if (benefic && is_soft(*aspect)) {
        x = &f.add("NATAL_BENEFIC_CONTACT", 4);
      } else if (!benefic && is_hard(*aspect)) {
        x = &f.add("NATAL_MALEFIC_CONTACT", -6);
      }
      if (x) {
        // c is one of the four benefics or malefics, all in static_name's list, so planet is
        // always set here.
        x->planet = static_name(c.name);
        x->target = sensitive[i].name;
        x->aspect = aspect;
      }
    }
  }

  // Compares the election Moon with every natal benefic or malefic, repeated names included, using
  // the same soft and hard split.
  for (const NatalPoint& p : natal) {
    const bool benefic = is_benefic(p.name);
    if (!benefic && !is_malefic(p.name)) continue;
    const auto aspect =
        natal_aspect(separation_degrees(moon.ecliptic_longitude, p.ecliptic_longitude));
    if (!aspect) continue;
    ElectionFactor* x = nullptr;
    if (benefic && is_soft(*aspect)) {
      x = &f.add("NATAL_MOON_TO_BENEFIC", 3);
    } else if (!benefic && is_hard(*aspect)) {
      x = &f.add("NATAL_MOON_TO_MALEFIC", -4);
    }
    if (x) {
      x->planet = "Moon";
      x->target = static_name(p.name);
      x->aspect = aspect;
    }
  }
}

// A chart with no factors scores 50 and is mixed; 65.0 and 45.0 are inclusive lower bounds.
std::string_view verdict_of(double score) {
  if (score >= 65.0) return "favourable";
  if (score >= 45.0) return "mixed";
  return "unfavourable";
}

}  // namespace

Result<ElectionFindings> election_findings(const ElectionContext& context,
                                           const ResolvedCriteria& criteria) {
  const std::span<const ChartPlanet> points = context.points;
  const ChartPlanet* moon = find_point(points, "Moon");
  // The Moon is the only required point; without a Sun, the combustion and waxing tests are
  // skipped.
  if (!moon) return invalid_input("chart has no Moon");
  const ChartPlanet* sun = find_point(points, "Sun");
  // purpose.significator and ruled_house decide which ruler factors follow.
  const PurposeRow& purpose = kPurposes[static_cast<std::size_t>(criteria.purpose)];

  // moon_course runs first because the void-of-course and applying-aspect factors read its result.
  ElectionFindings out{0.0, {}, {}, {}, moon_course(*moon, points)};
  // The reserve is only a capacity hint; more factors can still be added.
  out.factors.reserve(24);
  Factors f(out.factors);
  const auto moon_factor = [&](std::string_view code, double weight) -> ElectionFactor& {
    ElectionFactor& x = f.add(code, weight);
    x.planet = "Moon";
    return x;
  };

  const double moon_longitude = moon->ecliptic_longitude;
  if (out.moon_status.void_of_course) moon_factor("MOON_VOC", -20);
  if (sun) {
    // Combustion takes precedence; otherwise the Moon is waxing when it is less than 180 degrees
    // ahead of the Sun. Moon 100 and Sun 10 give 90, so waxing; Moon 10 and Sun 100 give 270, so
    // no factor. A Moon within the cazimi distance can still count as waxing.
    if (in_combust_band(moon_longitude, sun->ecliptic_longitude)) {
      moon_factor("MOON_COMBUST", -12);
    } else if (normalize_degrees(moon_longitude - sun->ecliptic_longitude) < 180.0) {
      moon_factor("MOON_WAXING", 5);
    }
  }
  const double moon_place = normalize_degrees(moon_longitude);
  // A half-open band: 195 counts and 225 does not.
  if (moon_place >= 195.0 && moon_place < 225.0) moon_factor("MOON_VIA_COMBUSTA", -8);
  degree_quality_factors(f, moon_longitude, true);

  const std::string_view moon_sign = sign_name(moon_longitude);
  if (is_dignified("Moon", moon_sign)) {
    moon_factor("MOON_DIGNIFIED", 6).sign = moon_sign;
  } else if (is_debilitated("Moon", moon_sign)) {
    moon_factor("MOON_DEBILITATED", -6).sign = moon_sign;
  }
  // Speeds from 12.5 to 13.5 inclusive add nothing.
  if (moon->speed > 13.5) {
    moon_factor("MOON_SWIFT", 2);
  } else if (moon->speed < 12.5) {
    moon_factor("MOON_SLOW", -2);
  }
  if (is_angular(moon->house)) {
    moon_factor("MOON_ANGULAR", 3).house = moon->house;
  } else if (is_dark(moon->house)) {
    moon_factor("MOON_IN_DARK_HOUSE", -5).house = moon->house;
  }

  // Only the next applying aspect counts. A significator that is also a benefic, such as Venus for
  // partnership, adds both an applying factor and a significator factor.
  if (const auto& next = out.moon_status.next_applying_aspect) {
    const std::string_view aspect = next->aspect;
    const auto applying = [&](std::string_view code, double weight) {
      ElectionFactor& x = moon_factor(code, weight);
      x.target = static_name(next->planet);
      x.aspect = aspect;
    };
    if (is_malefic(next->planet)) {
      applying("MOON_APPLYING_MALEFIC", is_hard(aspect) ? -10 : -3);
    } else if (is_benefic(next->planet)) {
      applying("MOON_APPLYING_BENEFIC", is_soft(aspect) ? 10 : 4);
    }
    if (purpose.significator && next->planet == *purpose.significator)
      applying("MOON_APPLYING_SIGNIFICATOR", is_soft(aspect) ? 5 : -3);
  }

  const ChartPlanet* ascendant_point = find_point(points, "Ascendant");
  // Prefers the Ascendant point, then the first cusp, then 0 degrees when the chart has neither.
  const double ascendant =
      ascendant_point ? ascendant_point->ecliptic_longitude
                      : (context.cusps.empty() ? 0.0 : context.cusps[0]);
  const std::string_view ascendant_sign = sign_name(ascendant);
  // Degrees into the sign: 92.5 gives 2.5, which is ASC_EARLY, while exactly 27.0 already counts
  // as late.
  const double into_sign = std::fmod(normalize_degrees(ascendant), 30.0);
  if (into_sign < 3.0) {
    f.add("ASC_EARLY", -5).sign = ascendant_sign;
  } else if (into_sign >= 27.0) {
    f.add("ASC_LATE", -5).sign = ascendant_sign;
  }
  degree_quality_factors(f, ascendant, false);

  // Kept so that the house ruler and significator below are not scored again when they are the
  // same planet.
  const std::optional<std::string_view> ascendant_ruler = domicile_ruler(ascendant_sign);
  if (ascendant_ruler) {
    if (const ChartPlanet* r = find_point(points, *ascendant_ruler))
      ruler_factors(f, *r, *ascendant_ruler, kAscendantRuler, sun, false);
  }

  for (const ChartPlanet& p : points) {
    const bool benefic = is_benefic(p.name);
    if (!benefic && !is_malefic(p.name)) continue;
    ElectionFactor* x = nullptr;
    // House 1 is checked before the other angles so that it gets its larger weight, +8 or -10
    // instead of +4 or -5.
    if (p.house == 1) {
      x = &f.add(benefic ? "BENEFIC_IN_1ST" : "MALEFIC_IN_1ST", benefic ? 8 : -10);
    } else if (p.house == 4 || p.house == 7 || p.house == 10) {
      x = &f.add(benefic ? "BENEFIC_ANGULAR" : "MALEFIC_ANGULAR", benefic ? 4 : -5);
    }
    if (x) {
      x->planet = static_name(p.name);
      x->house = p.house;
    }
  }

  // Heavy (-10) when the criteria ask to avoid that retrogradation or the planet is the purpose's
  // significator, otherwise -2; a direct or absent planet adds nothing.
  const auto inner_retrograde = [&](std::string_view planet, std::string_view code, bool avoid) {
    const ChartPlanet* p = find_point(points, planet);
    if (!p || !p->is_retrograde) return;
    const bool heavy = avoid || (purpose.significator && *purpose.significator == planet);
    f.add(code, heavy ? -10 : -2).planet = planet;
  };
  inner_retrograde("Mercury", "MERCURY_RETROGRADE", criteria.avoid_mercury_retrograde);
  inner_retrograde("Venus", "VENUS_RETROGRADE", criteria.avoid_venus_retrograde);

  std::optional<std::string_view> house_ruler;
  // ruled_house is 1-based, so cusps must hold at least that many entries for the index
  // ruled_house - 1.
  if (purpose.ruled_house && context.cusps.size() >= *purpose.ruled_house) {
    house_ruler = domicile_ruler(sign_name(context.cusps[*purpose.ruled_house - 1]));
    // A house ruler equal to the ascendant ruler is left out because it was already scored.
    if (house_ruler && house_ruler != ascendant_ruler) {
      if (const ChartPlanet* r = find_point(points, *house_ruler))
        ruler_factors(f, *r, *house_ruler, kHouseRuler, sun, false);
    }
  }

  if (purpose.significator) {
    const std::string_view s = *purpose.significator;
    // A comparison with an empty optional is always unequal, so a missing ascendant or house ruler
    // never blocks the significator.
    if (s != ascendant_ruler && s != house_ruler) {
      if (const ChartPlanet* r = find_point(points, s))
        ruler_factors(f, *r, s, kSignificator, sun, s == "Mercury" || s == "Venus");
    }
  }

  const std::string_view hour_ruler = context.hours.hour_ruler;
  // The favoured test wins over the malefic test; no favoured pair in kPurposes contains Mars or
  // Saturn.
  if (hour_ruler == purpose.favoured_hour_rulers[0] ||
      hour_ruler == purpose.favoured_hour_rulers[1]) {
    f.add("HOUR_RULER_FAVOURS_PURPOSE", 5).planet = static_name(hour_ruler);
  } else if (is_malefic(hour_ruler)) {
    f.add("HOUR_RULER_MALEFIC", -3).planet = static_name(hour_ruler);
  }

  if (!criteria.natal.empty()) natal_factors(f, points, *moon, ascendant, criteria.natal);

  double sum = 0.0;
  for (const ElectionFactor& x : out.factors) sum += x.weight;
  // Clamped before rounding: a sum of -20 + 5 gives 35.0, which is unfavourable, and a sum of -60
  // clamps to 0.
  out.score = round_to_decimals(std::clamp(50.0 + sum, 0.0, 100.0), 1);
  out.verdict = verdict_of(out.score);

  // Exclusions are listed in a fixed order and leave the score and verdict unchanged.
  if (criteria.local_hours &&
      !inside_local_hours(local_minute_of_day(context.moment, criteria.utc_offsets),
                          *criteria.local_hours))
    out.excluded_by.push_back("outside_hours");
  if (criteria.daytime_only && !context.hours.is_day) out.excluded_by.push_back("night");
  if (criteria.avoid_void_moon && out.moon_status.void_of_course)
    out.excluded_by.push_back("void_moon");
  const auto retrograde = [&](std::string_view name) {
    const ChartPlanet* p = find_point(points, name);
    return p && p->is_retrograde;
  };
  if (criteria.avoid_mercury_retrograde && retrograde("Mercury"))
    out.excluded_by.push_back("mercury_retrograde");
  if (criteria.avoid_venus_retrograde && retrograde("Venus"))
    out.excluded_by.push_back("venus_retrograde");
  return out;
}

Result<ElectionAssessment> assess_election(const ElectionContext& context,
                                           const ResolvedCriteria& criteria) {
  auto findings = election_findings(context, criteria);
  // election_findings fails only when the chart has no Moon; that error is passed on unchanged.
  if (!findings) return std::unexpected(std::move(findings.error()));
  // Factors, exclusions and Moon status are moved out of the findings, which are not used after
  // this.
  return ElectionAssessment{findings->score,
                            findings->verdict,
                            criteria.purpose,
                            std::move(findings->factors),
                            std::move(findings->excluded_by),
                            context.hours,
                            std::move(findings->moon_status)};
}

// house is written as an integer or as an explicit null, while the other optional fields go
// through field.
void election_factor_to_json(JsonWriter& w, const ElectionFactor& factor) {
  w.begin_object();
  w.field("code", factor.code);
  w.field("weight", factor.weight);
  w.field("planet", factor.planet);
  w.field("target", factor.target);
  w.field("aspect", factor.aspect);
  w.key("house");
  if (factor.house) {
    w.integer(*factor.house);
  } else {
    w.null();
  }
  w.field("sign", factor.sign);
  w.end_object();
}

// purpose is written as its word via purpose_word, and factors and exclusion reasons keep the
// order they were collected in.
void election_assessment_to_json(JsonWriter& w, const ElectionAssessment& a) {
  w.begin_object();
  w.field("score", a.score);
  w.field("verdict", a.verdict);
  w.field("purpose", purpose_word(a.purpose));
  w.key("factors");
  w.begin_array();
  for (const ElectionFactor& f : a.factors) election_factor_to_json(w, f);
  w.end_array();
  w.key("excluded_by");
  w.begin_array();
  for (std::string_view reason : a.excluded_by) w.string(reason);
  w.end_array();
  w.key("planetary_hours");
  planetary_hours_to_json(w, a.planetary_hours);
  w.key("moon_status");
  moon_status_to_json(w, a.moon_status);
  w.end_object();
}

}  // namespace pv
