// Receptions and antiscia.
//
// The dignities each receiver holds come from the traditional tables of
// essential dignities (W. Lilly, Christian Astrology, 1647, p. 104; the
// Dorothean triplicities and Egyptian terms of Carmen Astrologicum I.1),
// worked out by hand; the antiscia from the reflection of a longitude across
// 0 Cancer/0 Capricorn (180 - L) and 0 Aries/0 Libra (360 - L), and from the
// worked values given with the rules.
#include "engine/chart/receptions.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// An aspect as the reception rule reads it from a chart's aspect list.
struct TestAspect {
  // Either body may be the received planet: in one case Mercury is listed before the Sun, and the
  // Sun's reception still finds the aspect.
  std::string body1;
  std::string body2;
  std::string aspect_type;
};

// planet is the received body and receiver the one holding dignity over its place. dignities
// follows the order domicile, exaltation, triplicity, bound, face, as the cases list them. aspect
// is nullopt when no listed aspect joins the pair; the cases only show that for mutual receptions.
struct ExpectedReception {
  std::string planet;
  std::string receiver;
  std::vector<std::string> dignities;
  bool mutual;
  std::optional<std::string> aspect;
};

struct ReceptionCase {
  const char* what;
  std::vector<PointEntry> points;
  std::vector<TestAspect> aspects;
  // Sets the triplicity lords. Under lilly, Mars alone holds Water by triplicity; under dorothean
  // the Moon does too, which adds triplicity to Mars in Cancer.
  DignityScheme scheme;
  std::vector<ExpectedReception> expected;
};

TEST(ChartReceptions, Cases) {
  const auto lilly = DignityScheme::lilly;
  const auto doro = DignityScheme::dorothean;
  // A reception is listed when the receiver holds a dignity over the planet's longitude and either
  // an aspect joins them or the reception is mutual; Mars rules Saturn's Aries, yet the first case
  // gives nothing until an aspect is listed. The angles, Uranus and a lower-case "mars" never take
  // part. A repeated name uses its first point, the first matching aspect in the list is reported,
  // and a NaN longitude counts as 0 Aries.
  const ReceptionCase cases[] = {
      {"Saturn 5 Aries and Mars 15 Aries without an aspect (worked value)",
       {{"Saturn", 5.0, 0.1}, {"Mars", 15.0, 0.5}},
       {},
       lilly,
       {}},
      {"the same with an aspect: Saturn received by Mars only",
       {{"Saturn", 5.0, 0.1}, {"Mars", 15.0, 0.5}},
       {{"Saturn", "Mars", "Semi-Sextile"}},
       lilly,
       {{"Saturn", "Mars", {"domicile", "face"}, false, "Semi-Sextile"}}},
      {"mutual by domicile, not in aspect",
       {{"Venus", 10.0, 1.0}, {"Mars", 200.0, 0.5}},
       {},
       lilly,
       {{"Mars", "Venus", {"domicile"}, true, std::nullopt},
        {"Venus", "Mars", {"domicile"}, true, std::nullopt}}},
      {"mutual by exaltation: Saturn in Aries, the Sun in Libra",
       {{"Sun", 190.0, 1.0}, {"Saturn", 25.0, 0.1}},
       {},
       lilly,
       {{"Saturn", "Sun", {"exaltation", "triplicity"}, true, std::nullopt},
        {"Sun", "Saturn", {"exaltation", "triplicity", "face"}, true, std::nullopt}}},
      {"bound only, with the aspect listed in the other order",
       {{"Sun", 42.0, 1.0}, {"Mercury", 50.0, 1.2}},
       {{"Mercury", "Sun", "Conjunction"}},
       lilly,
       {{"Sun", "Mercury", {"bound"}, false, "Conjunction"}}},
      {"Lilly: Mars receives a Water sign by triplicity whatever the sect",
       {{"Moon", 345.0, 13.0}, {"Mars", 105.0, 0.5}},
       {{"Moon", "Mars", "Trine"}},
       lilly,
       {{"Mars", "Moon", {"domicile"}, false, "Trine"},
        {"Moon", "Mars", {"triplicity"}, false, "Trine"}}},
      {"Dorothean: the Moon is a Water lord too",
       {{"Moon", 345.0, 13.0}, {"Mars", 105.0, 0.5}},
       {{"Moon", "Mars", "Trine"}},
       doro,
       {{"Mars", "Moon", {"domicile", "triplicity"}, false, "Trine"},
        {"Moon", "Mars", {"triplicity"}, false, "Trine"}}},
      {"domicile one way and triplicity the other is not mutual",
       {{"Moon", 345.0, 13.0}, {"Mars", 105.0, 0.5}},
       {},
       lilly,
       {}},
      {"the first point of a name is the candidate",
       {{"Mars", 200.0, 0.5}, {"Venus", 10.0, 1.0}, {"Mars", 100.0, 0.5}},
       {},
       lilly,
       {{"Mars", "Venus", {"domicile"}, true, std::nullopt},
        {"Venus", "Mars", {"domicile"}, true, std::nullopt}}},
      {"the first aspect between the pair counts",
       {{"Saturn", 5.0, 0.1}, {"Mars", 15.0, 0.5}},
       {{"Saturn", "Sun", "Trine"}, {"Mars", "Saturn", "Square"}, {"Saturn", "Mars", "Trine"}},
       lilly,
       {{"Saturn", "Mars", {"domicile", "face"}, false, "Square"}}},
      {"the angles and other points never take part",
       {{"Ascendant", 200.0, 0.0}, {"Venus", 10.0, 1.0}, {"Uranus", 200.0, 0.0},
        {"mars", 200.0, 0.5}},
       {{"Ascendant", "Venus", "Opposition"}, {"Venus", "Uranus", "Opposition"}},
       lilly,
       {}},
      {"one classical planet", {{"Jupiter", 100.0, 0.1}}, {}, lilly, {}},
      {"no points", {}, {{"Sun", "Moon", "Trine"}}, lilly, {}},
      {"a longitude that is not a number is read as 0 Aries",
       {{"Saturn", std::numeric_limits<double>::quiet_NaN(), 0.1}, {"Mars", 15.0, 0.5}},
       {{"Saturn", "Mars", "Square"}},
       lilly,
       {{"Saturn", "Mars", {"domicile", "face"}, false, "Square"}}},
  };
  for (const ReceptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = chart_receptions(c.points, c.aspects, c.scheme);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const ExpectedReception& e = c.expected[i];
      EXPECT_EQ(got[i].planet, e.planet);
      EXPECT_EQ(got[i].receiver, e.receiver);
      // Copied into a vector so the comparison is element by element and order-sensitive, whatever
      // container holds the dignities.
      EXPECT_EQ(std::vector<std::string>(got[i].dignities.begin(), got[i].dignities.end()),
                e.dignities);
      EXPECT_EQ(got[i].mutual, e.mutual);
      EXPECT_EQ(got[i].aspect, e.aspect);
    }
  }
}

TEST(ChartReceptions, OrderIsChaldeanOnBothSides) {
  // The seven planets in reverse Chaldean order within a few signs, every
  // pair in aspect: the receptions come out by received planet, then by
  // receiver, both in Chaldean order, whatever the order of the chart.
  const std::vector<PointEntry> points = {
      {"Moon", 45.0, 13.0}, {"Mercury", 50.0, 1.0}, {"Venus", 55.0, 1.0},
      {"Sun", 60.0, 1.0},   {"Mars", 65.0, 0.5},    {"Jupiter", 70.0, 0.1},
      {"Saturn", 75.0, 0.1}};
  // Every pair gets a Conjunction, so the aspect requirement never removes a reception and only
  // dignities decide which pairs appear.
  std::vector<TestAspect> aspects;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      aspects.push_back({std::string(points[i].name), std::string(points[j].name), "Conjunction"});
    }
  }
  // Index in Chaldean order, from Saturn down to the Moon; any other name gives -1.
  const auto rank = [](const std::string& name) {
    const char* order[] = {"Saturn", "Jupiter", "Mars", "Sun", "Venus", "Mercury", "Moon"};
    for (int i = 0; i < 7; ++i) {
      if (name == order[i]) return i;
    }
    return -1;
  };
  const auto got = chart_receptions(points, aspects, DignityScheme::lilly);
  ASSERT_GE(got.size(), 6u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NE(got[i].planet, got[i].receiver);
    EXPECT_EQ(got[i].aspect, "Conjunction");
    if (i == 0) continue;
    const std::pair<int, int> before{rank(got[i - 1].planet), rank(got[i - 1].receiver)};
    const std::pair<int, int> now{rank(got[i].planet), rank(got[i].receiver)};
    // Strictly increasing pairs mean sorting by planet and then receiver, with no pair repeated.
    EXPECT_LT(before, now) << i;
  }
}

// ---------------------------------------------------------------- antiscia

ChartPlanet point(const char* name, double longitude) {
  // Value-initialised, so every field other than the name and longitude is zero.
  ChartPlanet p{};
  p.name = name;
  p.ecliptic_longitude = longitude;
  return p;
}

struct ExpectedContact {
  std::string body1;
  std::string body2;
  std::string kind;
  double orb;
};

struct AntisciaCase {
  const char* what;
  std::vector<ChartPlanet> points;
  std::vector<ExpectedContact> expected;
};

// Each point is paired with each later one, and the earlier point becomes body1. An antiscion is a
// longitude within 1 degree, inclusive, of 180 - L; a contra-antiscion is one within 1 degree of
// 360 - L, measured around the circle. Example: Mars at 0.5 reflects to 359.5, which is 0.3 from
// Venus at 359.8. At 90 the antiscion is 90 itself, so the Sun there meets Mercury at 90.5. The
// angles take part, while Uranus, the North Node and Lilith do not.
TEST(AntisciaContacts, Cases) {
  const AntisciaCase cases[] = {
      {"Sun 10 Taurus, Moon at 140.6 (worked value)",
       {point("Sun", 40.0), point("Moon", 140.6)},
       {{"Sun", "Moon", "antiscion", 0.6}}},
      {"the earlier point is body1",
       {point("Moon", 140.6), point("Sun", 40.0)},
       {{"Moon", "Sun", "antiscion", 0.6}}},
      {"exactly 1 degree is a contact", {point("Sun", 40.0), point("Moon", 141.0)},
       {{"Sun", "Moon", "antiscion", 1.0}}},
      {"1.01 degrees is not", {point("Sun", 40.0), point("Moon", 141.01)}, {}},
      {"contra-antiscion at 20 Aquarius", {point("Sun", 40.0), point("Venus", 320.5)},
       {{"Sun", "Venus", "contra_antiscion", 0.5}}},
      {"across 0 Aries",
       {point("Mars", 0.5), point("Venus", 359.8), point("Jupiter", 179.0)},
       {{"Mars", "Venus", "contra_antiscion", 0.3}, {"Mars", "Jupiter", "antiscion", 0.5}}},
      {"the angles take part, other points do not",
       {point("Uranus", 30.0), point("Ascendant", 150.0), point("North Node", 210.0),
        point("Midheaven", 210.25), point("Lilith", 30.0)},
       {{"Ascendant", "Midheaven", "contra_antiscion", 0.25}}},
      {"two points on the solstice reflect into each other",
       {point("Sun", 90.0), point("Mercury", 90.5), point("Moon", 269.9)},
       {{"Sun", "Mercury", "antiscion", 0.5}, {"Sun", "Moon", "contra_antiscion", 0.1},
        {"Mercury", "Moon", "contra_antiscion", 0.4}}},
      {"a longitude that is not a number makes no contact",
       {point("Sun", std::numeric_limits<double>::quiet_NaN()), point("Moon", 180.0),
        point("Mars", std::numeric_limits<double>::infinity())},
       {}},
      {"one point", {point("Sun", 90.0)}, {}},
  };
  for (const AntisciaCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = antiscia_contacts(c.points);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].body1, c.expected[i].body1);
      EXPECT_EQ(got[i].body2, c.expected[i].body2);
      EXPECT_EQ(got[i].kind, c.expected[i].kind);
      // Orbs are compared exactly, so the reported value must equal the decimal written in the
      // case, such as 0.6, not merely lie near it.
      EXPECT_EQ(got[i].orb, c.expected[i].orb);
    }
  }
}

// ---------------------------------------------------------------- JSON

std::string json_of(const auto& record) {
  std::string out;
  JsonWriter w(out);
  write_json(w, record);
  return out;
}

TEST(ReceptionJson, KeysInFieldOrder) {
  const std::vector<PointEntry> points = {{"Saturn", 5.0, 0.1}, {"Mars", 15.0, 0.5}};
  const std::vector<TestAspect> with = {{"Saturn", "Mars", "Semi-Sextile"}};
  const auto r = chart_receptions(points, with, DignityScheme::lilly);
  ASSERT_EQ(r.size(), 1u);
  // Keys follow field order, and dignities is written as an array.
  EXPECT_EQ(json_of(r[0]),
            R"({"planet":"Saturn","receiver":"Mars","dignities":["domicile","face"],)"
            R"("mutual":false,"aspect":"Semi-Sextile"})");
  const std::vector<PointEntry> mutual = {{"Venus", 10.0, 1.0}, {"Mars", 200.0, 0.5}};
  const auto m = chart_receptions(mutual, std::vector<TestAspect>{}, DignityScheme::lilly);
  ASSERT_EQ(m.size(), 2u);
  // An absent aspect is written as null. Mutual receptions come out by received planet in Chaldean
  // order, so Mars comes before Venus.
  EXPECT_EQ(json_of(m[0]),
            R"({"planet":"Mars","receiver":"Venus","dignities":["domicile"],)"
            R"("mutual":true,"aspect":null})");
}

TEST(AntiscionContactJson, KeysInFieldOrder) {
  const auto c = antiscia_contacts(std::vector<ChartPlanet>{point("Sun", 40.0), point("Moon", 140.6)});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(json_of(c[0]), R"({"body1":"Sun","body2":"Moon","kind":"antiscion","orb":0.6})");
}

}  // namespace
}  // namespace pv
