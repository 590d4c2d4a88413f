// Essential dignities and planet condition.
//
// Expected values come from the traditional tables of essential dignities
// (W. Lilly, Christian Astrology, 1647, p. 104: domiciles, exaltations,
// triplicities, Ptolemaic terms, faces; Dorotheus, Carmen Astrologicum I.1 for
// the Dorothean triplicities and the Egyptian terms), worked out by hand here,
// and from the worked values given with the rules.
#include "engine/chart/dignities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// Quiet NaN fed to functions that must cope with it: as a longitude it reads as 0 Aries, and as a
// distance it yields no solar phase.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Copies the words of a DignityWords into a vector so whole lists can be compared, in their order,
// with EXPECT_EQ.
std::vector<std::string> words(const DignityWords& w) { return {w.begin(), w.end()}; }
// Turns the triplicity lords, a span of views, into owned strings to compare with the expected
// vector.
std::vector<std::string> names(std::span<const std::string_view> s) { return {s.begin(), s.end()}; }

// ---------------------------------------------------------------- scheme

struct SchemeCase {
  const char* text;
  DignityScheme expected;
};

// Parsing trims white space, Unicode spaces included, and ignores case. "dorothean", "dorotheus"
// and "egyptian" select the Dorothean scheme. Every other word, the empty one too, selects Lilly.
TEST(DignityScheme, ParsesTrimmedLowerCasedWords) {
  const SchemeCase cases[] = {
      {"lilly", DignityScheme::lilly},
      {"", DignityScheme::lilly},
      {"Dorotheus ", DignityScheme::dorothean},
      {"dorothea", DignityScheme::lilly},
      {"EGYPTIAN", DignityScheme::dorothean},
      {" \t dorothean\n", DignityScheme::dorothean},
      // No-break space and ideographic space are white space too.
      {"\u00a0Egyptian\u3000", DignityScheme::dorothean},
      {"dor othean", DignityScheme::lilly},
      {"egyptian.", DignityScheme::lilly},
      {"\xff\xfe", DignityScheme::lilly},  // not UTF-8: just another word
  };
  for (const SchemeCase& c : cases) {
    EXPECT_EQ(parse_dignity_scheme(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(dignity_scheme_word(DignityScheme::lilly), "lilly");
  EXPECT_EQ(dignity_scheme_word(DignityScheme::dorothean), "dorothean");
}

// ---------------------------------------------------------------- sign functions

struct SignCase {
  const char* sign;
  const char* ruler;
  const char* exalted;  // nullptr: no exaltation
  unsigned degree;
  const char* element;
};

// Sign names must match exactly; exaltation_of also gives the degree of exaltation, and signs
// without one give none.
TEST(SignFunctions, RulersExaltationsAndElements) {
  const SignCase cases[] = {
      {"Aries", "Mars", "Sun", 19, "Fire"},
      {"Taurus", "Venus", "Moon", 3, "Earth"},
      {"Gemini", "Mercury", nullptr, 0, "Air"},
      {"Cancer", "Moon", "Jupiter", 15, "Water"},
      {"Leo", "Sun", nullptr, 0, "Fire"},
      {"Virgo", "Mercury", "Mercury", 15, "Earth"},
      {"Libra", "Venus", "Saturn", 21, "Air"},
      {"Scorpio", "Mars", nullptr, 0, "Water"},
      {"Sagittarius", "Jupiter", nullptr, 0, "Fire"},
      {"Capricorn", "Saturn", "Mars", 28, "Earth"},
      {"Aquarius", "Saturn", nullptr, 0, "Air"},
      {"Pisces", "Jupiter", "Venus", 27, "Water"},
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.sign);
    EXPECT_EQ(domicile_ruler(c.sign), c.ruler);
    EXPECT_EQ(sign_element(c.sign), c.element);
    const auto ex = exaltation_of(c.sign);
    if (c.exalted == nullptr) {
      EXPECT_FALSE(ex.has_value());
    } else {
      ASSERT_TRUE(ex.has_value());
      EXPECT_EQ(ex->planet, c.exalted);
      EXPECT_EQ(ex->degree, c.degree);
    }
  }
}

// Lower case, trailing space, empty text or an unknown sign name all give no value, and no
// debility either.
TEST(SignFunctions, TextsThatNameNoSignGiveNone) {
  for (const char* text : {"aries", "ARIES", "Aries ", "", "Ophiuchus"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(domicile_ruler(text).has_value());
    EXPECT_FALSE(exaltation_of(text).has_value());
    EXPECT_FALSE(sign_element(text).has_value());
    EXPECT_FALSE(is_debilitated("Venus", text));
  }
}

struct DebilityCase {
  const char* planet;
  const char* sign;
  bool debilitated;
};

// A planet is debilitated in the sign opposite one of its domiciles (detriment) or opposite its
// exaltation (fall). Planet names are exact too, so "venus" and Pluto never count.
TEST(SignFunctions, DebilityIsDetrimentOrFall) {
  const DebilityCase cases[] = {
      {"Venus", "Aries", true},       // detriment: Libra is hers
      {"Saturn", "Aries", true},      // fall: exalted in Libra
      {"Sun", "Aries", false},
      {"Moon", "Capricorn", true},    // detriment
      {"Mars", "Cancer", true},       // fall
      {"Sun", "Aquarius", true},      // detriment
      {"Mercury", "Pisces", true},    // detriment and fall
      {"Jupiter", "Gemini", true},    // detriment
      {"Jupiter", "Capricorn", true}, // fall
      {"Mars", "Aries", false},
      {"Pluto", "Taurus", false},
      {"venus", "Aries", false},
  };
  for (const DebilityCase& c : cases) {
    EXPECT_EQ(is_debilitated(c.planet, c.sign), c.debilitated) << c.planet << " in " << c.sign;
  }
}

// ---------------------------------------------------------------- solar phase

struct PhaseCase {
  const char* name;
  double planet;
  double sun;
  const char* phase;  // nullptr: none
};

// Distance from the Sun is taken around the circle: cazimi up to 17 arcminutes inclusive, combust
// below 8.5, under the beams below 15 degrees, nothing from 15 on. The Sun itself and non-finite
// longitudes give no phase.
TEST(SolarPhase, ThresholdsAndWrapAround) {
  // E.g. 85.01 is 14.99 from the Sun, still under the beams, while 85.0 is exactly 15 and gives
  // none; 725 reduces to 5, which is combust.
  const PhaseCase cases[] = {
      {"Sun", 100.0, 100.0, nullptr},
      {"Venus", 108.5, 100.0, "under_beams"},  // combustion needs less than 8.5
      {"Venus", 100.28, 100.0, "cazimi"},
      {"Venus", 100.29, 100.0, "combust"},
      {"Mars", 0.2833333333333333, 0.0, "cazimi"},  // exactly 17 arcminutes
      {"Mars", 85.01, 100.0, "under_beams"},
      {"Mars", 85.0, 100.0, nullptr},
      {"Moon", 359.9, 0.1, "cazimi"},          // across 0 Aries
      {"Moon", 725.0, 0.0, "combust"},         // two turns and 5 degrees
      {"Mercury", nan, 0.0, nullptr},
      {"Mercury", 10.0, std::numeric_limits<double>::infinity(), nullptr},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.planet << " / " << c.sun);
    const auto phase = solar_phase_of(c.name, c.planet, c.sun);
    if (c.phase == nullptr) {
      EXPECT_FALSE(phase.has_value()) << *phase;
    } else {
      EXPECT_EQ(phase, c.phase);
    }
  }
}

// ---------------------------------------------------------------- lords of a place

struct LordsCase {
  const char* what;
  double longitude;
  DignityScheme scheme;
  const char* domicile;
  const char* exaltation;  // nullptr: null
  std::vector<std::string> triplicity;
  const char* bound;
  const char* face;
};

// Longitudes are reduced into [0, 360) before the sign, bound and face are read; NaN and
// infinities are read as 0 Aries. Lilly lists two triplicity lords, day then night; Dorothean
// lists three.
TEST(SignLords, OfLongitudes) {
  const auto lilly = DignityScheme::lilly;
  const auto doro = DignityScheme::dorothean;
  // 10 Aries falls in the second Ptolemaic bound (6 to just under 14, Venus) and the second face
  // (Sun); 15 Aries has moved into Mercury's bound.
  const LordsCase cases[] = {
      {"10 Aries (worked value)", 10.0, lilly, "Mars", "Sun", {"Sun", "Jupiter"}, "Venus", "Sun"},
      {"15 Aries (worked value)", 15.0, lilly, "Mars", "Sun", {"Sun", "Jupiter"}, "Mercury", "Sun"},
      {"exactly 30 is 0 Taurus", 30.0, lilly, "Venus", "Moon", {"Venus", "Moon"}, "Venus", "Mercury"},
      {"exactly 6 Aries: second bound", 6.0, lilly, "Mars", "Sun", {"Sun", "Jupiter"}, "Venus", "Mars"},
      {"just before 6 Aries", 5.999, lilly, "Mars", "Sun", {"Sun", "Jupiter"}, "Jupiter", "Mars"},
      {"-10 is 20 Pisces", -10.0, lilly, "Jupiter", "Venus", {"Mars", "Mars"}, "Mars", "Mars"},
      {"Gemini has no exaltation", 75.0, lilly, "Mercury", nullptr, {"Saturn", "Mercury"}, "Venus", "Mars"},
      {"end of Capricorn", 299.5, lilly, "Saturn", "Mars", {"Venus", "Moon"}, "Saturn", "Sun"},
      {"Egyptian Sagittarius 10", 250.0, doro, "Jupiter", nullptr, {"Sun", "Jupiter", "Saturn"}, "Jupiter", "Moon"},
      {"Egyptian Leo 12", 132.0, doro, "Sun", nullptr, {"Sun", "Jupiter", "Saturn"}, "Saturn", "Jupiter"},
      {"Dorothean Water", 100.0, doro, "Moon", "Jupiter", {"Venus", "Mars", "Moon"}, "Venus", "Mercury"},
      {"Egyptian last bound of Pisces", 359.99, doro, "Jupiter", "Venus", {"Venus", "Mars", "Moon"}, "Saturn", "Mars"},
      // A remainder of -1e-15 plus 360 rounds to 360 exactly: that is 0 Aries.
      {"tiny negative is 0 Aries", -1e-15, lilly, "Mars", "Sun", {"Sun", "Jupiter"}, "Jupiter", "Mars"},
      {"NaN is taken as 0 Aries", nan, doro, "Mars", "Sun", {"Sun", "Jupiter", "Saturn"}, "Jupiter", "Mars"},
      {"infinity is taken as 0 Aries", -std::numeric_limits<double>::infinity(), lilly, "Mars", "Sun", {"Sun", "Jupiter"}, "Jupiter", "Mars"},
  };
  for (const LordsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SignLords l = sign_lords(c.longitude, c.scheme);
    EXPECT_EQ(l.domicile, c.domicile);
    if (c.exaltation == nullptr) {
      EXPECT_FALSE(l.exaltation.has_value());
    } else {
      EXPECT_EQ(l.exaltation, c.exaltation);
    }
    EXPECT_EQ(names(l.triplicity), c.triplicity);
    EXPECT_EQ(l.bound, c.bound);
    EXPECT_EQ(l.face, c.face);
  }
}

// The faces follow Saturn, Jupiter, Mars, Sun, Venus, Mercury, Moon without restarting at each
// sign, so Pisces ends on Mars and Aries begins again with Mars.
TEST(SignLords, FacesFollowTheChaldeanDecans) {
  // Lilly's table of faces, three per sign, Aries to Pisces.
  const char* faces[12][3] = {
      {"Mars", "Sun", "Venus"},       {"Mercury", "Moon", "Saturn"}, {"Jupiter", "Mars", "Sun"},
      {"Venus", "Mercury", "Moon"},   {"Saturn", "Jupiter", "Mars"}, {"Sun", "Venus", "Mercury"},
      {"Moon", "Saturn", "Jupiter"},  {"Mars", "Sun", "Venus"},      {"Mercury", "Moon", "Saturn"},
      {"Jupiter", "Mars", "Sun"},     {"Venus", "Mercury", "Moon"},  {"Saturn", "Jupiter", "Mars"},
  };
  for (int s = 0; s < 12; ++s) {
    for (int k = 0; k < 3; ++k) {
      // Each face is checked at the start of its ten degrees and just before the end; both schemes
      // must agree, since the faces do not depend on the scheme.
      for (double offset : {0.0, 9.999}) {
        const double lon = 30.0 * s + 10.0 * k + offset;
        EXPECT_EQ(sign_lords(lon, DignityScheme::lilly).face, faces[s][k]) << lon;
        EXPECT_EQ(sign_lords(lon, DignityScheme::dorothean).face, faces[s][k]) << lon;
      }
    }
  }
}

struct WordsCase {
  const char* planet;
  double longitude;
  DignityScheme scheme;
  std::vector<std::string> expected;
};

// Words come in the order domicile, exaltation, triplicity, bound, face, and only dignities are
// listed, never detriment or fall. A triplicity lord counts here whatever the sect: Jupiter at 3
// Aries gets "triplicity" though it is only the Fire night lord.
TEST(DignitiesAt, ListsWordsInOrder) {
  const auto lilly = DignityScheme::lilly;
  const auto doro = DignityScheme::dorothean;
  // 215 is 5 Scorpio: Mars rules it, holds Water under Lilly, and has both the bound and the first
  // face. Moon at 10 Cancer holds triplicity only under Dorothean, where she is the third Water
  // lord.
  const WordsCase cases[] = {
      {"Mars", 5.0, lilly, {"domicile", "face"}},
      {"Saturn", 15.0, lilly, {}},
      {"Mars", 215.0, lilly, {"domicile", "triplicity", "bound", "face"}},  // 5 Scorpio
      {"Sun", 19.0, lilly, {"exaltation", "triplicity", "face"}},
      {"Mercury", 166.0, lilly, {"domicile", "exaltation"}},
      {"Jupiter", 3.0, doro, {"triplicity", "bound"}},
      {"Saturn", 145.0, doro, {"triplicity"}},  // third Fire lord; bound and face Mars
      {"Moon", 100.0, doro, {"domicile", "triplicity"}},
      {"Moon", 100.0, lilly, {"domicile"}},
      {"Uranus", 100.0, lilly, {}},
  };
  for (const WordsCase& c : cases) {
    EXPECT_EQ(words(dignities_at(c.planet, c.longitude, c.scheme)), c.expected)
        << c.planet << " at " << c.longitude;
  }
  // The words of all seven at one place agree with the words of each.
  for (double lon : {5.0, 145.0, 215.0, 345.0, -1e-15}) {
    for (DignityScheme scheme : {lilly, doro}) {
      const auto all = dignities_of_planets_at(lon, scheme);
      for (std::size_t k = 0; k < chaldean_order.size(); ++k) {
        EXPECT_EQ(words(all[k]), words(dignities_at(chaldean_order[k], lon, scheme)))
            << chaldean_order[k] << " at " << lon;
      }
    }
  }
  EXPECT_EQ(dignities_at("Mars", 215.0, lilly).size(), 4u);
  // Lookups by word are case sensitive.
  EXPECT_TRUE(dignities_at("Mars", 5.0, lilly).contains("face"));
  EXPECT_FALSE(dignities_at("Mars", 5.0, lilly).contains("Face"));
  EXPECT_FALSE(dignities_at("Mars", 5.0, lilly).contains("bound"));
}

// ---------------------------------------------------------------- planet condition

// Two charts: Sun 100 with the Ascendant at 250 (Sun in the 9th, diurnal) or
// at 30 (Sun in the 3rd, nocturnal).
constexpr double sun = 100.0;
// With the Sun at 100: from Ascendant 250 the Sun is 210 degrees on, above the horizon; from 30 it
// is 70 on, below.
constexpr double asc_day = 250.0;
constexpr double asc_night = 30.0;

// Only the seven planets, spelled exactly, get a condition; any other name gives an empty result.
TEST(PlanetCondition, OnlyTheSevenPlanets) {
  for (const char* name : {"Ascendant", "Midheaven", "Uranus", "Neptune", "Pluto", "North Node",
                           "South Node", "Chiron", "Lilith", "sun", ""}) {
    EXPECT_FALSE(planet_condition(name, 10.0, 1.0, sun, asc_day, DignityScheme::lilly))
        << name;
  }
}

// A chart is diurnal when the Sun's distance past the Ascendant, taken mod 360, lies from 180 up
// to 360. So 180 is diurnal and 0 is not, and NaN compares false.
TEST(PlanetCondition, ChartSect) {
  EXPECT_TRUE(is_diurnal_chart(sun, asc_day));
  EXPECT_FALSE(is_diurnal_chart(sun, asc_night));
  EXPECT_TRUE(is_diurnal_chart(180.0, 0.0));  // Sun on the descendant: diurnal
  EXPECT_FALSE(is_diurnal_chart(0.0, 0.0));   // Sun on the ascendant
  EXPECT_FALSE(is_diurnal_chart(nan, 0.0));
  EXPECT_EQ(sect_word(true), "diurnal");
  EXPECT_EQ(sect_word(false), "nocturnal");
}

struct ScoreCase {
  const char* what;
  const char* planet;
  double longitude;
  double ascendant;
  double sun_longitude;
  DignityScheme scheme;
  // domicile, exaltation, triplicity, bound, face, detriment, fall, peregrine
  bool flags[8];
  // Points: domicile 5, exaltation 4, triplicity 3, bound 2, face 1, detriment -5, fall -4,
  // peregrine -5. E.g. Mars 5 Scorpio is 5+3+2+1 = 11, and Mercury in Pisces is -5-4-5 = -14.
  std::int64_t score;
};

TEST(PlanetCondition, DignitiesDebilitiesAndScore) {
  const auto lilly = DignityScheme::lilly;
  const auto doro = DignityScheme::dorothean;
  // Peregrine is set only when none of the five dignities is held, so Saturn in Leo with its
  // triplicity is not peregrine. Triplicity counts only the lord of the chart's sect, or any sect
  // for a Dorothean third lord.
  const ScoreCase cases[] = {
      {"Mars 10 Aries by day (worked value)", "Mars", 10.0, asc_day, sun, lilly,
       {1, 0, 0, 0, 0, 0, 0, 0}, 5},
      {"Venus 15 Aries by night (worked value)", "Venus", 15.0, asc_night, sun, lilly,
       {0, 0, 0, 0, 0, 1, 0, 1}, -10},
      {"Sun 19 Aries by day", "Sun", 19.0, 109.0, 19.0, lilly, {0, 1, 1, 0, 1, 0, 0, 0}, 8},
      {"Saturn 25 Aries: fall and peregrine", "Saturn", 25.0, asc_day, sun, lilly,
       {0, 0, 0, 0, 0, 0, 1, 1}, -9},
      {"Moon 5 Capricorn by night", "Moon", 275.0, asc_night, sun, lilly,
       {0, 0, 1, 0, 0, 1, 0, 0}, -2},
      {"Mercury 16 Virgo", "Mercury", 166.0, asc_day, sun, lilly, {1, 1, 0, 0, 0, 0, 0, 0}, 9},
      {"Mercury 10 Pisces: detriment and fall", "Mercury", 340.0, asc_day, sun, lilly,
       {0, 0, 0, 0, 0, 1, 1, 1}, -14},
      {"Mars 5 Scorpio by day", "Mars", 215.0, asc_day, sun, lilly, {1, 0, 1, 1, 1, 0, 0, 0}, 11},
      // Under Lilly, Mars holds Water by day and by night.
      {"Lilly Mars 15 Cancer by day", "Mars", 105.0, asc_day, sun, lilly,
       {0, 0, 1, 0, 0, 0, 1, 0}, -1},
      {"Lilly Mars 15 Cancer by night", "Mars", 105.0, asc_night, sun, lilly,
       {0, 0, 1, 0, 0, 0, 1, 0}, -1},
      // Under Dorothean, Mars is the Water night lord only.
      {"Dorothean Mars 15 Cancer by day", "Mars", 105.0, asc_day, sun, doro,
       {0, 0, 0, 0, 0, 0, 1, 1}, -9},
      {"Dorothean Mars 15 Cancer by night", "Mars", 105.0, asc_night, sun, doro,
       {0, 0, 1, 0, 0, 0, 1, 0}, -1},
      // Saturn is the third Fire lord: either sect.
      {"Dorothean Saturn 20 Leo by day", "Saturn", 140.0, asc_day, sun, doro,
       {0, 0, 1, 0, 0, 1, 0, 0}, -2},
      {"Dorothean Saturn 20 Leo by night", "Saturn", 140.0, asc_night, sun, doro,
       {0, 0, 1, 0, 0, 1, 0, 0}, -2},
      // Jupiter is the Fire night lord.
      {"Dorothean Jupiter 20 Aries by day", "Jupiter", 20.0, asc_day, sun, doro,
       {0, 0, 0, 0, 0, 0, 0, 1}, -5},
      {"Dorothean Jupiter 20 Aries by night", "Jupiter", 20.0, asc_night, sun, doro,
       {0, 0, 1, 0, 0, 0, 0, 0}, 3},
      {"Lilly Jupiter 20 Aries by night", "Jupiter", 20.0, asc_night, sun, lilly,
       {0, 0, 1, 0, 0, 0, 0, 0}, 3},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The speed 0.5 plays no part in the essential dignities compared here.
    const auto cond = planet_condition(c.planet, c.longitude, 0.5, c.sun_longitude, c.ascendant,
                                       c.scheme);
    ASSERT_TRUE(cond.has_value());
    const EssentialDignity& e = cond->essential;
    const bool got[8] = {e.domicile, e.exaltation, e.triplicity, e.bound,
                         e.face,     e.detriment,  e.fall,       e.peregrine};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.flags[i]) << "flag " << i;
    EXPECT_EQ(e.score, c.score);
  }
}

struct MotionCase {
  const char* planet;
  double speed;
  const char* motion;
};

// Speed counts by its size, so -0.05 and 0.05 are alike. Below a tenth of a planet's reference
// speed it is stationary, at or above the reference it is fast, and between it is slow.
TEST(PlanetCondition, MotionBySizeOfSpeed) {
  // The Sun and Moon are never stationary; NaN fails every comparison and lands on slow.
  const MotionCase cases[] = {
      {"Mars", -0.05, "stationary"},  // below a tenth of 0.524...
      {"Mars", -0.06, "slow"},
      {"Mars", 0.5241666666666667, "fast"},
      {"Sun", 0.0, "slow"},           // the lights never station
      {"Moon", 0.0, "slow"},
      {"Moon", 13.2, "fast"},
      {"Moon", 13.0, "slow"},
      {"Sun", 0.9855555555555555, "fast"},
      {"Saturn", 0.0033, "stationary"},
      {"Saturn", -0.0034, "slow"},
      {"Jupiter", 0.09, "fast"},
      {"Venus", 0.0, "stationary"},
      {"Mercury", nan, "slow"},
  };
  // The longitude 200 only fills the call; motion depends on planet and speed.
  for (const MotionCase& c : cases) {
    const auto cond = planet_condition(c.planet, 200.0, c.speed, sun, asc_day, DignityScheme::lilly);
    ASSERT_TRUE(cond.has_value());
    EXPECT_EQ(cond->motion, c.motion) << c.planet << " at " << c.speed;
  }
}

struct SectCase {
  const char* what;
  const char* planet;
  double longitude;
  double ascendant;
  const char* orientality;  // nullptr: none
  const char* sect;
  bool in_sect;
  bool above_horizon;
};

// A planet is oriental when its distance past the Sun mod 360 is over 180; exactly 0 or 180 counts
// as occidental, and the lights have none. Mercury takes diurnal sect when oriental, nocturnal
// otherwise.
TEST(PlanetCondition, OrientalitySectAndHorizon) {
  // in_sect compares the planet's sect with the chart's; the chart here is diurnal from Ascendant
  // 250 and nocturnal from 30, with the Sun at 100.
  const SectCase cases[] = {
      {"Mercury 10 behind the Sun", "Mercury", 90.0, asc_day, "oriental", "diurnal", true, true},
      {"Mercury 10 ahead of the Sun", "Mercury", 110.0, asc_day, "occidental", "nocturnal", false, true},
      {"Mercury on the Sun", "Mercury", 100.0, asc_night, "occidental", "nocturnal", true, false},
      {"Venus opposite the Sun", "Venus", 280.0, asc_night, "occidental", "nocturnal", true, true},
      {"Sun by day", "Sun", 100.0, asc_day, nullptr, "diurnal", true, true},
      {"Moon by day", "Moon", 300.0, asc_day, nullptr, "nocturnal", false, false},
      {"Saturn by night", "Saturn", 0.0, asc_night, "oriental", "diurnal", false, true},
      // On the Descendant (Ascendant + 180) counts as above; on the Ascendant not.
      {"Jupiter on the Descendant", "Jupiter", 70.0, 250.0, "oriental", "diurnal", true, true},
      {"Jupiter on the Ascendant", "Jupiter", 250.0, 250.0, "occidental", "diurnal", true, false},
  };
  for (const SectCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto cond = planet_condition(c.planet, c.longitude, 1.0, sun, c.ascendant,
                                       DignityScheme::lilly);
    ASSERT_TRUE(cond.has_value());
    if (c.orientality == nullptr) {
      EXPECT_FALSE(cond->orientality.has_value());
    } else {
      EXPECT_EQ(cond->orientality, c.orientality);
    }
    EXPECT_EQ(cond->sect, c.sect);
    EXPECT_EQ(cond->in_sect, c.in_sect);
    EXPECT_EQ(cond->above_horizon, c.above_horizon);
  }
}

TEST(PlanetCondition, SolarPhaseAsForTheSignFunction) {
  // Venus at 105 is 5 degrees from the Sun, below the combustion limit of 8.5.
  const auto venus = planet_condition("Venus", 105.0, 1.0, sun, asc_day, DignityScheme::lilly);
  EXPECT_EQ(venus->solar_phase, "combust");
  const auto sun_c = planet_condition("Sun", sun, 1.0, sun, asc_day, DignityScheme::lilly);
  EXPECT_FALSE(sun_c->solar_phase.has_value());
}

// All NaN inputs read as 0 Aries with zero distances, so Mars gets Dorothean Aries lords and is
// occidental. It is slow, below the horizon and has no solar phase.
TEST(PlanetCondition, NumbersThatAreNotFiniteDoNotFail) {
  const auto c = planet_condition("Mars", nan, nan, nan, nan, DignityScheme::dorothean);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->essential.lords.domicile, "Mars");  // read as 0 Aries
  EXPECT_EQ(c->essential.lords.bound, "Jupiter");
  EXPECT_EQ(c->orientality, "occidental");
  EXPECT_FALSE(c->solar_phase.has_value());
  EXPECT_EQ(c->motion, "slow");
  EXPECT_FALSE(c->above_horizon);
  const auto inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(planet_condition("Moon", inf, -inf, -inf, inf, DignityScheme::lilly).has_value());
}

// ---------------------------------------------------------------- JSON

std::string json_of(const auto& record) {
  // Abbreviated template: writes any record that has a write_json overload into a fresh string.
  std::string out;
  JsonWriter w(out);
  write_json(w, record);
  return out;
}

// Mars 10 Aries in the day chart: oriental at 270 past the Sun, 90 degrees off so no solar phase.
// It is below the horizon at 120 past the Ascendant, nocturnal and so out of sect, and 0.6 counts
// as fast.
TEST(PlanetConditionJson, KeysInFieldOrder) {
  const auto mars = planet_condition("Mars", 10.0, 0.6, sun, asc_day, DignityScheme::lilly);
  ASSERT_TRUE(mars.has_value());
  EXPECT_EQ(json_of(NamedCondition{"Mars", *mars}),
            R"({"name":"Mars","condition":{"essential":{"domicile":true,"exaltation":false,)"
            R"("triplicity":false,"bound":false,"face":false,"detriment":false,"fall":false,)"
            R"("peregrine":false,"score":5,"lords":{"domicile":"Mars","exaltation":"Sun",)"
            R"("triplicity":["Sun","Jupiter"],"bound":"Venus","face":"Sun"}},)"
            R"("sect":"nocturnal","in_sect":false,"above_horizon":false,"solar_phase":null,)"
            R"("orientality":"oriental","motion":"fast"}})");
}

TEST(PlanetConditionJson, AbsentTextsAreNull) {
  // 75 is 15 Gemini: no exaltation, so null, and three Air lords under Dorothean.
  EXPECT_EQ(json_of(sign_lords(75.0, DignityScheme::dorothean)),
            R"({"domicile":"Mercury","exaltation":null,"triplicity":["Saturn","Mercury","Jupiter"],)"
            R"("bound":"Venus","face":"Mars"})");
  // The Moon 0.1 from the Sun is cazimi, has no orientality, and at 13.0 is slow.
  const auto moon = planet_condition("Moon", 100.1, 13.0, sun, asc_day, DignityScheme::lilly);
  const std::string text = json_of(*moon);
  EXPECT_NE(text.find(R"("solar_phase":"cazimi","orientality":null,"motion":"slow"})"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace pv
