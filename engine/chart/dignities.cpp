/*
 * Works out the classical essential dignities and condition of the seven traditional planets from
 * ecliptic longitudes. place_of turns a longitude into a sign index and a degree. rulers_of then
 * looks up that place's domicile, exaltation, element, bound and face rulers in fixed tables. The
 * results are reported as lord names (lords_of), as packed dignity flags (words_of), or, in
 * planet_condition, together with sect, orientality, motion, solar phase and a numeric score. The
 * DignityScheme picks both the triplicity table and the bound table, with Egyptian bounds going
 * with the Dorothean scheme. Every table is constexpr and no state is shared between calls.
 */
#include "engine/chart/dignities.hpp"

#include <cmath>
#include <cstdint>

#include "engine/base/angles.hpp"
#include "engine/base/text.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

// Planets by their position in the Chaldean order.
enum Planet : std::uint8_t { saturn, jupiter, mars, sun, venus, mercury, moon, no_planet };

// Enum values double as indices into chaldean_order, so the enum's order must match that list.
// no_planet lies past its end, and callers keep it away from here, as lords_of does for a missing
// exaltation.
constexpr std::string_view planet_name(Planet p) { return chaldean_order[p]; }

// Used as the row index of both triplicity tables, so this order fixes which row each element
// reads.
enum Element : std::uint8_t { fire, earth, air, water };

// One row of sign_rules. It holds the sign's domicile and exaltation rulers, the exaltation degree
// reported by exaltation_of (0 where there is no exaltation), and the element.
struct SignRule {
  Planet domicile;
  Planet exaltation;  // no_planet when the sign has none
  unsigned exaltation_degree;
  Element element;
};

// Aries to Pisces.
constexpr std::array<SignRule, 12> sign_rules{{
    {mars, sun, 19, fire},
    {venus, moon, 3, earth},
    {mercury, no_planet, 0, air},
    {moon, jupiter, 15, water},
    {sun, no_planet, 0, fire},
    {mercury, mercury, 15, earth},
    {venus, saturn, 21, air},
    {mars, no_planet, 0, water},
    {jupiter, no_planet, 0, fire},
    {saturn, mars, 28, earth},
    {saturn, no_planet, 0, air},
    {jupiter, venus, 27, water},
}};

// Triplicity lords by element: the day lord, the night lord and, under
// Dorothean, the participating lord that serves both sects.
constexpr std::array<std::array<Planet, 2>, 4> lilly_triplicity{{
    {sun, jupiter},
    {venus, moon},
    {saturn, mercury},
    {mars, mars},
}};
// Rows follow the Element order. Column 0 is the day lord, 1 the night lord and 2 the
// participating lord, and planet_condition relies on these positions when it picks a lord by sect.
constexpr std::array<std::array<Planet, 3>, 4> dorothean_triplicity{{
    {sun, jupiter, saturn},
    {venus, moon, mars},
    {saturn, mercury, jupiter},
    {venus, mars, moon},
}};

// The same lords by name, for the reported lords of a place.
template <std::size_t N>
constexpr auto lord_names(const std::array<std::array<Planet, N>, 4>& table) {
  // Evaluated at compile time, so the name tables hold views onto the names in chaldean_order and
  // cost nothing at run time.
  std::array<std::array<std::string_view, N>, 4> names{};
  for (std::size_t e = 0; e < 4; ++e) {
    for (std::size_t i = 0; i < N; ++i) names[e][i] = planet_name(table[e][i]);
  }
  return names;
}
// lords_of hands a whole row of one of these to the reported triplicity lords: two names under
// Lilly and three under Dorothean.
constexpr auto lilly_triplicity_names = lord_names(lilly_triplicity);
constexpr auto dorothean_triplicity_names = lord_names(dorothean_triplicity);

// A bound runs from the previous end (0 for the first) up to, not including,
// its own end degree.
struct Bound {
  Planet ruler;
  // Exclusive end degree within the sign. The last bound of each sign ends at 30, so the five
  // bounds cover the sign from 0 up to 30.
  std::uint8_t end;
};
using SignBounds = std::array<Bound, 5>;

// Indexed by the same sign index as sign_rules, and used by bound_ruler for every scheme except
// Dorothean. At 7.5 degrees of sign 0 the ends 6 and 14 bracket the degree, so Jupiter's bound is
// passed and Venus rules.
constexpr std::array<SignBounds, 12> ptolemaic_bounds{{
    {{{jupiter, 6}, {venus, 14}, {mercury, 21}, {mars, 26}, {saturn, 30}}},
    {{{venus, 8}, {mercury, 15}, {jupiter, 22}, {saturn, 26}, {mars, 30}}},
    {{{mercury, 7}, {jupiter, 14}, {venus, 21}, {saturn, 25}, {mars, 30}}},
    {{{mars, 6}, {jupiter, 13}, {mercury, 20}, {venus, 27}, {saturn, 30}}},
    {{{saturn, 6}, {mercury, 13}, {venus, 19}, {jupiter, 25}, {mars, 30}}},
    {{{mercury, 7}, {venus, 13}, {jupiter, 18}, {saturn, 24}, {mars, 30}}},
    {{{saturn, 6}, {venus, 11}, {jupiter, 19}, {mercury, 24}, {mars, 30}}},
    {{{mars, 6}, {jupiter, 14}, {venus, 21}, {mercury, 27}, {saturn, 30}}},
    {{{jupiter, 8}, {venus, 14}, {mercury, 19}, {saturn, 25}, {mars, 30}}},
    {{{venus, 6}, {mercury, 12}, {jupiter, 19}, {mars, 25}, {saturn, 30}}},
    {{{saturn, 6}, {mercury, 12}, {venus, 20}, {jupiter, 25}, {mars, 30}}},
    {{{venus, 8}, {jupiter, 14}, {mercury, 20}, {mars, 25}, {saturn, 30}}},
}};

// Same layout as the Ptolemaic table; bound_ruler reads it only under the Dorothean scheme.
constexpr std::array<SignBounds, 12> egyptian_bounds{{
    {{{jupiter, 6}, {venus, 12}, {mercury, 20}, {mars, 25}, {saturn, 30}}},
    {{{venus, 8}, {mercury, 14}, {jupiter, 22}, {saturn, 27}, {mars, 30}}},
    {{{mercury, 6}, {jupiter, 12}, {venus, 17}, {mars, 24}, {saturn, 30}}},
    {{{mars, 7}, {venus, 13}, {mercury, 19}, {jupiter, 26}, {saturn, 30}}},
    {{{jupiter, 6}, {venus, 11}, {saturn, 18}, {mercury, 24}, {mars, 30}}},
    {{{mercury, 7}, {venus, 17}, {jupiter, 21}, {mars, 28}, {saturn, 30}}},
    {{{saturn, 6}, {mercury, 14}, {jupiter, 21}, {venus, 28}, {mars, 30}}},
    {{{mars, 7}, {venus, 11}, {mercury, 19}, {jupiter, 24}, {saturn, 30}}},
    {{{jupiter, 12}, {venus, 17}, {mercury, 21}, {saturn, 26}, {mars, 30}}},
    {{{mercury, 7}, {jupiter, 14}, {venus, 22}, {saturn, 26}, {mars, 30}}},
    {{{mercury, 7}, {venus, 13}, {jupiter, 20}, {mars, 25}, {saturn, 30}}},
    {{{venus, 12}, {jupiter, 16}, {mercury, 19}, {mars, 28}, {saturn, 30}}},
}};

// How a planet's own sect is decided. It is either fixed as diurnal or nocturnal, or, for
// by_orientality, diurnal exactly when the planet is oriental.
enum class OwnSect : std::uint8_t { diurnal, nocturnal, by_orientality };

struct PlanetRule {
  Planet planet;
  OwnSect sect;
  // Only planets with this flag get an orientality word. The Sun and Moon have none, and their
  // orientality stays unset.
  bool has_orientality;
  // Reference speed for the fast, slow and stationary test in planet_condition. It is compared
  // with the absolute speed, so retrograde motion is judged by its size.
  double mean_daily_motion;  // degrees per day
  // Only planets with this flag can be reported as stationary. The Sun and Moon are always either
  // fast or slow.
  bool can_station;
};

constexpr double solar_mean_motion = 0.9855555555555555;  // 0 deg 59' 08"

// Searched by name in planet_rule_of, so its row order does not matter. Mercury and Venus take the
// Sun's mean motion as their reference speed.
constexpr std::array<PlanetRule, 7> planet_rules{{
    {sun, OwnSect::diurnal, false, solar_mean_motion, false},
    {moon, OwnSect::nocturnal, false, 13.176666666666666, false},       // 13 deg 10' 36"
    {mercury, OwnSect::by_orientality, true, solar_mean_motion, true},
    {venus, OwnSect::nocturnal, true, solar_mean_motion, true},
    {mars, OwnSect::nocturnal, true, 0.5241666666666667, true},        // 0 deg 31' 27"
    {jupiter, OwnSect::diurnal, true, 0.08305555555555555, true},      // 0 deg 04' 59"
    {saturn, OwnSect::diurnal, true, 0.03361111111111111, true},       // 0 deg 02' 01"
}};

// Separation limits used by solar_phase_of. The cazimi test is inclusive (at most 17 arcminutes),
// while combust (under 8.5 degrees) and under the beams (under 15) are exclusive.
constexpr double cazimi_limit = 0.2833333333333333;  // 17 arcminutes
constexpr double combust_limit = 8.5;
constexpr double under_beams_limit = 15.0;

// Exact, case-sensitive match against chaldean_order. Any other name, such as a lowercase one or a
// body outside the seven, gives no_planet.
Planet planet_of(std::string_view name) {
  for (std::size_t i = 0; i < chaldean_order.size(); ++i) {
    if (chaldean_order[i] == name) return static_cast<Planet>(i);
  }
  return no_planet;
}

// nullopt for any name not spelled exactly as in zodiac_signs, which makes each public lookup by
// sign name fall back to its empty or false answer.
std::optional<std::size_t> sign_index_of(std::string_view name) {
  for (std::size_t i = 0; i < zodiac_signs.size(); ++i) {
    if (zodiac_signs[i].name == name) return i;
  }
  return std::nullopt;
}

// Adds half the zodiac and wraps round: index 0 maps to 6, and index 7 maps to 1.
std::size_t opposite_sign(std::size_t s) { return (s + 6) % 12; }

// The sign index and the degree within the sign of a longitude. A longitude
// that is not finite is taken as 0 deg Aries, as the zodiac position shows it.
struct Place {
  std::size_t sign;
  double degree;
};

Place place_of(double longitude) {
  const double l = normalize_degrees(longitude);
  // Checked after normalizing, so a NaN or infinite input ends at sign 0 instead of reaching the
  // conversion to an integer below.
  if (!std::isfinite(l)) return {0, 0.0};
  // 205 degrees gives sign 6 and degree 25. The clamp keeps the index at 11 should the quotient
  // reach 12, so no table is read past its end. The degree then comes out at 30 or more, and
  // bound_ruler falls back to the last bound.
  std::size_t s = static_cast<std::size_t>(std::floor(l / 30.0));
  if (s > 11) s = 11;
  return {s, l - 30.0 * static_cast<double>(s)};
}

// The rulers of one place, as planets.
struct PlaceRulers {
  Planet domicile;
  Planet exaltation;  // no_planet when the sign has none
  // Kept as the element rather than a lord, because which triplicity lord counts depends on the
  // scheme and, in planet_condition, on the chart's sect.
  Element element;
  Planet bound;
  Planet face;
};

// Returns the first bound whose end exceeds the degree. A degree of exactly 6 in sign 0 therefore
// falls in the second bound. With no match, which only a degree of 30 or more can cause, the last
// bound's ruler is used.
Planet bound_ruler(const Place& place, DignityScheme scheme) {
  const SignBounds& bounds = scheme == DignityScheme::dorothean ? egyptian_bounds[place.sign]
                                                                : ptolemaic_bounds[place.sign];
  for (const Bound& b : bounds) {
    if (static_cast<double>(b.end) > place.degree) return b.ruler;
  }
  return bounds.back().ruler;
}

Planet face_ruler(const Place& place) {
  // The degree lies in [0, 30): the face index is its tens, 0 to 2.
  const std::size_t k = place.degree >= 20.0 ? 2 : place.degree >= 10.0 ? 1 : 0;
  // Faces run through the Chaldean order without a break, three per sign, starting from Mars
  // (index 2) at the first face of sign 0, and 3 * sign + k counts faces from there. For sign 1,
  // face 0: (3 + 0 + 2) % 7 = 5, Mercury. For sign 6, face 2: 22 % 7 = 1, Jupiter.
  return static_cast<Planet>((3 * place.sign + k + 2) % 7);
}

// Gathers every ruler of the place once, so that lords, flags and condition all read the same
// values.
PlaceRulers rulers_of(const Place& place, DignityScheme scheme) {
  const SignRule& rule = sign_rules[place.sign];
  return {rule.domicile, rule.exaltation, rule.element, bound_ruler(place, scheme),
          face_ruler(place)};
}

// Blind to sect: any lord in the element's row counts, whether day, night or participating.
// planet_condition makes its own sect-aware test, so its triplicity result can differ from the
// flag set here.
bool is_triplicity_lord(Planet p, Element element, DignityScheme scheme) {
  if (scheme == DignityScheme::dorothean) {
    for (Planet lord : dorothean_triplicity[element]) {
      if (lord == p) return true;
    }
    return false;
  }
  for (Planet lord : lilly_triplicity[element]) {
    if (lord == p) return true;
  }
  return false;
}

// Exaltation stays unset when the sign has none. The triplicity names are the whole row for the
// scheme, not only the lord for one sect.
SignLords lords_of(const PlaceRulers& r, DignityScheme scheme) {
  SignLords lords;
  lords.domicile = planet_name(r.domicile);
  if (r.exaltation != no_planet) lords.exaltation = planet_name(r.exaltation);
  if (scheme == DignityScheme::dorothean) {
    lords.triplicity = dorothean_triplicity_names[r.element];
  } else {
    lords.triplicity = lilly_triplicity_names[r.element];
  }
  lords.bound = planet_name(r.bound);
  lords.face = planet_name(r.face);
  return lords;
}

// Packs one bit per dignity: domicile 1, exaltation 2, triplicity 4, bound 8, face 16. Mars at 25
// degrees of sign 6 under Lilly holds only the bound, giving 8. no_planet gets empty flags.
DignityWords words_of(Planet p, const PlaceRulers& r, DignityScheme scheme) {
  DignityWords out;
  if (p == no_planet) return out;
  // Bits in the order of dignity_word_names.
  out.flags = static_cast<std::uint8_t>((r.domicile == p) << 0 | (r.exaltation == p) << 1 |
                                        is_triplicity_lord(p, r.element, scheme) << 2 |
                                        (r.bound == p) << 3 | (r.face == p) << 4);
  return out;
}

// Points into the static planet_rules table, or is nullptr for anything but the seven planets.
// That is how planet_condition turns an unknown name away.
const PlanetRule* planet_rule_of(std::string_view name) {
  for (const PlanetRule& rule : planet_rules) {
    if (planet_name(rule.planet) == name) return &rule;
  }
  return nullptr;
}

}  // namespace

std::string_view dignity_scheme_word(DignityScheme scheme) {
  return scheme == DignityScheme::dorothean ? "dorothean" : "lilly";
}

// Trims and lower-cases before comparing, so " Egyptian " and "DOROTHEUS" both select Dorothean.
// Every other word falls back to Lilly, so parsing never fails.
DignityScheme parse_dignity_scheme(std::string_view text) {
  const std::string word = unicode_lower(trim_unicode_space(text));
  if (word == "egyptian" || word == "dorothean" || word == "dorotheus") {
    return DignityScheme::dorothean;
  }
  return DignityScheme::lilly;
}

// nullopt only for an unrecognized sign name, because every row of sign_rules has a domicile
// ruler.
std::optional<std::string_view> domicile_ruler(std::string_view sign) {
  const auto s = sign_index_of(sign);
  if (!s) return std::nullopt;
  return planet_name(sign_rules[*s].domicile);
}

// nullopt both for an unknown sign and for a sign without an exaltation. The degree comes from
// sign_rules, for example 19 for the Sun in sign 0.
std::optional<Exaltation> exaltation_of(std::string_view sign) {
  const auto s = sign_index_of(sign);
  if (!s || sign_rules[*s].exaltation == no_planet) return std::nullopt;
  return Exaltation{planet_name(sign_rules[*s].exaltation), sign_rules[*s].exaltation_degree};
}

// Reads the element word from zodiac_signs, not from the Element stored in sign_rules.
std::optional<std::string_view> sign_element(std::string_view sign) {
  const auto s = sign_index_of(sign);
  if (!s) return std::nullopt;
  return zodiac_signs[*s].element;
}

// Debility means detriment or fall: the planet rules the opposite sign, or is exalted there. For
// sign 6 the opposite is sign 0, whose domicile is Mars and whose exaltation is the Sun, so both
// count as debilitated in sign 6. Unknown names give false.
bool is_debilitated(std::string_view planet, std::string_view sign) {
  const auto s = sign_index_of(sign);
  if (!s) return false;
  const SignRule& opposite = sign_rules[opposite_sign(*s)];
  const Planet p = planet_of(planet);
  if (p == no_planet) return false;
  return opposite.domicile == p || opposite.exaltation == p;
}

std::optional<std::string_view> solar_phase_of(std::string_view planet, double longitude,
                                               double sun_longitude) {
  // The Sun has no phase relative to itself. For any other planet a separation of 10 degrees is
  // under 15 but not under 8.5, so it gives under_beams.
  if (planet == "Sun") return std::nullopt;
  const double d = separation_degrees(longitude, sun_longitude);
  if (d <= cazimi_limit) return "cazimi";
  if (d < combust_limit) return "combust";
  if (d < under_beams_limit) return "under_beams";
  return std::nullopt;  // also for a separation that is not a number
}

// One pipeline: longitude to place, place to rulers, rulers to lord names.
SignLords sign_lords(double longitude, DignityScheme scheme) {
  return lords_of(rulers_of(place_of(longitude), scheme), scheme);
}

// A word's position in dignity_word_names is the bit to test, matching the order in which words_of
// packs the bits. A word not in the list gives false.
bool DignityWords::contains(std::string_view word) const {
  for (std::size_t i = 0; i < dignity_word_names.size(); ++i) {
    if (dignity_word_names[i] == word) return (flags >> i & 1u) != 0;
  }
  return false;
}

// The triplicity flag here ignores sect. An unknown planet name yields empty flags because
// planet_of returns no_planet.
DignityWords dignities_at(std::string_view planet, double longitude, DignityScheme scheme) {
  return words_of(planet_of(planet), rulers_of(place_of(longitude), scheme), scheme);
}

// Computes the place's rulers once and reuses them for all seven planets. out[i] belongs to the
// planet at position i of the Chaldean order, so out[0] is Saturn and out[6] the Moon.
std::array<DignityWords, 7> dignities_of_planets_at(double longitude, DignityScheme scheme) {
  const PlaceRulers r = rulers_of(place_of(longitude), scheme);
  std::array<DignityWords, 7> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = words_of(static_cast<Planet>(i), r, scheme);
  return out;
}

// Day when the Sun lies at least a half circle past the Ascendant in zodiacal order. Ascendant 100
// and Sun 300 give 200, a day chart, while Sun 150 gives 50, a night chart. A separation of
// exactly 180 counts as day.
bool is_diurnal_chart(double sun_longitude, double ascendant_longitude) {
  return normalize_degrees(sun_longitude - ascendant_longitude) >= 180.0;
}

std::string_view sect_word(bool diurnal) { return diurnal ? "diurnal" : "nocturnal"; }

std::optional<PlanetCondition> planet_condition(std::string_view name, double longitude,
                                                double speed, double sun_longitude,
                                                double ascendant_longitude,
                                                DignityScheme scheme) {
  const PlanetRule* rule = planet_rule_of(name);
  // Only the seven planets in planet_rules get a condition; any other name gives nullopt.
  if (rule == nullptr) return std::nullopt;
  const Planet p = rule->planet;
  const bool diurnal = is_diurnal_chart(sun_longitude, ascendant_longitude);

  PlanetCondition c;
  bool oriental = false;
  if (rule->has_orientality) {
    // The planet rises before the Sun when the Sun is ahead of it by less
    // than a half circle.
    const double m = normalize_degrees(sun_longitude - longitude);
    // A planet at 100 with the Sun at 150 gives m = 50, so the planet is oriental. An exact
    // conjunction gives m = 0 and counts as occidental.
    oriental = m > 0.0 && m < 180.0;
    c.orientality = oriental ? "oriental" : "occidental";
  }

  bool own_diurnal = false;
  switch (rule->sect) {
    case OwnSect::diurnal: own_diurnal = true; break;
    case OwnSect::nocturnal: own_diurnal = false; break;
    // Mercury is the only by_orientality planet, which is why orientality has to be worked out
    // before the sect.
    case OwnSect::by_orientality: own_diurnal = oriental; break;
  }
  c.sect = sect_word(own_diurnal);
  // The planet is in sect when its own sect matches the chart's.
  c.in_sect = own_diurnal == diurnal;

  // Retrograde motion counts by its size.
  const double a = std::fabs(speed);
  const double mean = rule->mean_daily_motion;
  // Stationary below a tenth of the mean motion. For Mars the threshold is about 0.052 degrees a
  // day, so a speed of -0.03 is stationary while -0.6 is fast. The Sun and Moon skip this test.
  if (rule->can_station && a < 0.1 * mean) {
    c.motion = "stationary";
  } else {
    c.motion = a >= mean ? "fast" : "slow";
  }

  const Place place = place_of(longitude);
  const PlaceRulers r = rulers_of(place, scheme);
  EssentialDignity& e = c.essential;
  e.lords = lords_of(r, scheme);
  e.domicile = r.domicile == p;
  e.exaltation = r.exaltation == p;
  // Triplicity by the chart's sect: the day or night lord, and under
  // Dorothean also the participating lord, who serves both.
  if (scheme == DignityScheme::dorothean) {
    const auto& lords = dorothean_triplicity[r.element];
    // The lord at index 0 counts in a day chart and index 1 at night, while the participating lord
    // at index 2 counts in either. In a night chart with a water sign, Mars as night lord or the
    // Moon as participating lord holds triplicity.
    e.triplicity = lords[diurnal ? 0 : 1] == p || lords[2] == p;
  } else {
    // Lilly has no participating lord, so only the lord for the chart's sect counts.
    e.triplicity = lilly_triplicity[r.element][diurnal ? 0 : 1] == p;
  }
  e.bound = r.bound == p;
  e.face = r.face == p;

  const SignRule& opposite = sign_rules[opposite_sign(place.sign)];
  // Detriment and fall come from the opposite sign's domicile and exaltation, the same test that
  // is_debilitated makes.
  e.detriment = opposite.domicile == p;
  e.fall = opposite.exaltation == p;
  // Peregrine ignores detriment and fall, so a planet in detriment with no dignity is both
  // peregrine and in detriment.
  e.peregrine = !(e.domicile || e.exaltation || e.triplicity || e.bound || e.face);
  // Mars at 25 degrees of sign 6 under Lilly has bound +2 and detriment -5 and is not peregrine,
  // so it scores -3. A planet with no dignity and no debility scores -5.
  e.score = 5 * e.domicile + 4 * e.exaltation + 3 * e.triplicity + 2 * e.bound + e.face -
            5 * e.detriment - 4 * e.fall - 5 * e.peregrine;

  // Same half-circle test as is_diurnal_chart, applied to the planet instead of the Sun.
  c.above_horizon = normalize_degrees(longitude - ascendant_longitude) >= 180.0;
  // Uses the name from chaldean_order rather than the caller's text. The two match, because
  // planet_rule_of found the rule by exact name.
  c.solar_phase = solar_phase_of(planet_name(p), longitude, sun_longitude);
  return c;
}

}  // namespace pv
