/*
 * Tests the aspect search. aspect_rows holds the seven aspects in the order they are tried, and
 * find_aspect returns the first row whose allowed orb covers a pair's separation. chart_aspects
 * and find_cross_aspects apply find_aspect to every pair within one list, or between an overlay
 * list and a base list. They produce Aspect and CrossAspect records, which write_json writes with
 * a fixed key order. Orb settings are caller JSON merged over defaults by merge_orb_settings, and
 * their values are read only when a row needs them, so an unreadable value fails just the searches
 * that reach it and then no list is returned.
 */
#include "engine/chart/aspects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pv {
namespace {

// Expected orbs follow the aspect rules with the default orb settings; where
// a moiety is scaled and rounded, the value was computed with Python 3.12
// float arithmetic and decimal.Decimal quantize(ROUND_HALF_EVEN) of the exact
// binary result (8.5 * 0.35 = 2.9749999999999996 -> 2.97).

JsonValue json(std::string_view text) {
  // Parses test JSON; unreadable text fails the test but still returns an empty JsonValue so the
  // caller can go on.
  auto v = read_json(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : JsonValue{};
}

// Merges user JSON over the defaults as callers do. On a merge error the test fails and the
// defaults are returned, so later expectations still run.
OrbSettings settings(std::string_view user_json) {
  const JsonValue user = json(user_json);
  Result<OrbSettings> merged = merge_orb_settings(&user);
  EXPECT_TRUE(merged.has_value()) << user_json;
  return merged ? *merged : default_orb_settings();
}

// Only InvalidInput carries a message; any other error kind gives a placeholder that no expected
// message equals, so it shows up as a mismatch.
std::string message_of(const EngineErrorKind& e) {
  const auto* invalid = std::get_if<InvalidInput>(&e);
  return invalid ? invalid->message : "(not an invalid-input error)";
}

// Writes any record that has a write_json overload into a fresh string, so tests can compare exact
// key order and number text.
template <class Record>
std::string to_json(const Record& r) {
  std::string out;
  JsonWriter w(out);
  write_json(w, r);
  return out;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Order matters: find_aspect tries these rows in turn and keeps the first that fits, so the five
// majors are tried before the two minors.
TEST(AspectTable, RowsInSearchOrder) {
  struct Row {
    const char* name;
    const char* symbol;  // UTF-8 of U+260C, U+26B9, U+25A1, U+25B3, U+260D, U+26BA, U+26BB
    double angle;
    bool major;
  };
  const Row expected[] = {
      {"Conjunction", "\xE2\x98\x8C", 0, true},    {"Sextile", "\xE2\x9A\xB9", 60, true},
      {"Square", "\xE2\x96\xA1", 90, true},        {"Trine", "\xE2\x96\xB3", 120, true},
      {"Opposition", "\xE2\x98\x8D", 180, true},   {"Semi-Sextile", "\xE2\x9A\xBA", 30, false},
      {"Quincunx", "\xE2\x9A\xBB", 150, false},
  };
  ASSERT_EQ(aspect_rows.size(), std::size(expected));
  for (std::size_t i = 0; i < aspect_rows.size(); ++i) {
    EXPECT_EQ(aspect_rows[i].name, expected[i].name);
    EXPECT_EQ(aspect_rows[i].symbol, expected[i].symbol);
    EXPECT_EQ(aspect_rows[i].angle, expected[i].angle);
    EXPECT_EQ(aspect_rows[i].is_major, expected[i].major);
  }
}

// deviation and allowed are checked only when aspect is set. deviation is the distance from the
// row's angle; for example, 32 against the Semi-Sextile's 30 gives 2.
struct FindCase {
  const char* what;
  const char* user;  // orb settings merged over the defaults
  const char* name1;
  const char* name2;
  double separation;
  const char* aspect;  // nullptr: no aspect
  double deviation = 0;
  double allowed = 0;
};

TEST(FindAspect, OrbMethods) {
  // Under the default hybrid method the allowed orb is the smaller of the moiety and the row's
  // aspect orb, so Mars-Jupiter Square gets min(8.5, 7) = 7. Traditional takes the moiety alone.
  // Weighted multiplies the moiety by the aspect orb over the conjunction orb: 8.5 × 7/8 = 7.4375
  // gives 7.44, and with caller orbs 8.5 × 4/16 = 2.125 gives 2.12 under half-even rounding. Any
  // other method value, including a number or a wrongly cased name, falls to plain, which takes
  // the aspect orb alone. A separation equal to the allowed orb still matches.
  const FindCase cases[] = {
      // Sun and Moon: moiety 13.5, so the aspect orbs decide under the hybrid.
      {"Sun-Moon 33 is nothing", "{}", "Sun", "Moon", 33, nullptr},
      {"Sun-Moon 32 is a Semi-Sextile", "{}", "Sun", "Moon", 32, "Semi-Sextile", 2, 2.5},
      {"exactly the allowed orb counts", "{}", "Sun", "Moon", 8, "Conjunction", 8, 8},
      {"just past the allowed orb", "{}", "Sun", "Moon", 8.000001, nullptr},
      // Mars and Jupiter in Square: moiety 8.5.
      {"hybrid takes the smaller", "{}", "Mars", "Jupiter", 90, "Square", 0, 7},
      {"traditional takes the moiety", R"({"method":"moiety_traditional"})", "Mars", "Jupiter",
       90, "Square", 0, 8.5},
      {"weighted scales by 7/8", R"({"method":"moiety_aspect_weighted"})", "Mars", "Jupiter", 90,
       "Square", 0, 7.44},
      {"plain takes the aspect orb", R"({"method":"standard"})", "Mars", "Jupiter", 97, "Square",
       7, 7},
      {"a method that is no text is plain", R"({"method":3})", "Mars", "Jupiter", 97, "Square",
       7, 7},
      {"a method is compared exactly", R"({"method":"Moiety_Traditional"})", "Mars", "Jupiter",
       98, nullptr},
      {"first row wins over a closer later one", R"({"method":"moiety_traditional"})", "Sun",
       "Sun", 15, "Conjunction", 15, 15},
      {"unknown names take 5", R"({"method":"moiety_traditional"})", "Vesta", "Ceres", 5,
       "Conjunction", 5, 5},
      {"unknown names take 5, past it", R"({"method":"moiety_traditional"})", "Vesta", "Ceres",
       5.01, nullptr},
      {"caller's planet orbs, read leniently",
       R"({"method":"moiety_traditional","planet_orbs":{"Sun":" 1_0 ","Moon":true}})", "Sun",
       "Moon", 5.5, "Conjunction", 5.5, 5.5},
      {"plain ignores planet orbs", R"({"method":"x","planet_orbs":{"Sun":1,"Moon":1}})", "Sun",
       "Moon", 8, "Conjunction", 8, 8},
      // The moiety orb is rounded before it is compared: 1.005 is below the
      // tie in binary, so it becomes 1.0; the plain orb is not rounded.
      {"moiety rounded before comparing",
       R"({"method":"moiety_traditional","planet_orbs":{"A":1.005,"B":1.005}})", "A", "B", 1.002,
       nullptr},
      {"moiety rounded up before comparing",
       R"({"method":"moiety_traditional","planet_orbs":{"A":2.996,"B":2.996}})", "A", "B", 2.999,
       "Conjunction", 2.999, 3.0},
      {"plain orb unrounded", R"({"method":"x","aspect_orbs":{"Conjunction":1.005}})", "A", "B",
       1.004, "Conjunction", 1.004, 1.005},
      {"a wide conjunction swallows the Semi-Sextile",
       R"({"method":"x","aspect_orbs":{"Conjunction":40}})", "Sun", "Moon", 30, "Conjunction", 30,
       40},
      // Weighted without a usable conjunction orb falls back to the weights.
      {"weighted, conjunction 0: Semi-Sextile x 0.35",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":0}})", "Mars",
       "Jupiter", 31, "Semi-Sextile", 1, 2.97},
      {"weighted, conjunction 0: Quincunx x 0.4",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":0}})", "Mars",
       "Jupiter", 153.39, "Quincunx", 3.39, 3.4},
      {"weighted, conjunction 0: Conjunction x 1",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":0}})", "Mars",
       "Jupiter", 8.5, "Conjunction", 8.5, 8.5},
      {"weighted, conjunction 0: Trine x 1",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":0}})", "Mars",
       "Jupiter", 128.5, "Trine", 8.5, 8.5},
      {"weighted, conjunction 0: Opposition x 1",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":0}})", "Mars",
       "Jupiter", 171.5, "Opposition", 8.5, 8.5},
      {"weighted, negative conjunction orb",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":-3}})", "Mars",
       "Jupiter", 96, "Square", 6, 7.44},
      {"weighted, NaN conjunction orb",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":"nan"}})", "Sun",
       "Moon", 62, "Sextile", 2, 10.12},
      {"weighted, caller's Square orb over conjunction",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Square":4,"Conjunction":"16"}})",
       "Mars", "Jupiter", 92.1, "Square", 2.1, 2.12},
      {"NaN orb never matches", R"({"method":"x","aspect_orbs":{"Trine":"NaN"}})", "A", "B", 120,
       nullptr},
      {"infinite orb always matches", R"({"method":"x","aspect_orbs":{"Trine":"inf"}})", "A", "B",
       100, "Trine", 20, kInf},
      {"negative orb never matches", R"({"method":"x","aspect_orbs":{"Conjunction":-1}})", "A",
       "B", 0, nullptr},
      {"NaN separation", "{}", "Sun", "Moon", kNaN, nullptr},
      {"Opposition at 180", "{}", "Sun", "Moon", 180, "Opposition", 0, 8},
      {"Quincunx", "{}", "Sun", "Moon", 147.5, "Quincunx", 2.5, 3},
  };
  // When the conjunction orb is zero, negative or NaN, weighted uses fixed factors per row instead
  // of the ratio. These are 0.35 for Semi-Sextile (8.5 × 0.35 rounds to 2.97), 0.4 for Quincunx
  // (8.5 × 0.4 = 3.4), and 1 for Conjunction, Trine and Opposition. Planet orbs are read
  // leniently: " 1_0 " reads as 10 and true as 1, giving (10 + 1)/2 = 5.5. A NaN orb or separation
  // never matches, a negative orb matches nothing, and an infinite orb matches as soon as the walk
  // reaches its row.
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<std::optional<AspectMatch>> m =
        find_aspect(settings(c.user), c.name1, c.name2, c.separation);
    ASSERT_TRUE(m.has_value()) << message_of(m.error());
    if (c.aspect == nullptr) {
      // The found name is streamed only when the expectation fails, which is also the only time a
      // value is present to dereference.
      EXPECT_FALSE(m->has_value()) << (*m)->row->name;
      continue;
    }
    ASSERT_TRUE(m->has_value());
    EXPECT_EQ((*m)->row->name, c.aspect);
    // deviation comes from floating subtraction such as 153.39 - 150, hence the 1e-9 tolerance.
    // allowed_orb is either a given orb or its two-decimal rounding, so it must match exactly.
    EXPECT_NEAR((*m)->deviation, c.deviation, 1e-9);
    EXPECT_EQ((*m)->allowed_orb, c.allowed);
  }
}

// With an empty settings object (nothing merged) every aspect orb is 8.0 and
// the method is plain.
TEST(FindAspect, BareSettingsUseFallbacks) {
  // Each separation sits exactly 8 from a different one of the seven rows, so every row is reached
  // and each row's fallback is checked at the inclusive edge.
  const OrbSettings bare;
  for (double separation : {8.0, 52.0, 98.0, 112.0, 172.0, 22.0, 158.0}) {
    const auto m = find_aspect(bare, "Sun", "Moon", separation);
    ASSERT_TRUE(m.has_value() && m->has_value()) << separation;
    EXPECT_EQ((*m)->allowed_orb, 8.0);
    EXPECT_EQ((*m)->deviation, 8.0) << separation;
  }
}

// error is the InvalidInput message expected once the walk reaches an unreadable setting.
struct ErrorCase {
  const char* what;
  const char* user;
  const char* name1;
  const char* name2;
  double separation;
  const char* error;  // nullptr: the walk succeeds
};

// Values are read only when a row is tried. With method x, separation 3 fits the Conjunction and
// 90 fits the Square, so Trine is never read; 100 fits nothing before Trine and fails on it.
// Planet orbs are read in argument order and after the aspect orb, plain reads none, and weighted
// reads the conjunction orb at the first row even at separation 90.
TEST(FindAspect, SettingsReadRowByRow) {
  const char* bad_trine = R"({"method":"x","aspect_orbs":{"Trine":"wide"}})";
  const char* bad_moon = R"({"planet_orbs":{"Moon":[1],"Sun":"broad"}})";
  const ErrorCase cases[] = {
      {"stops at Conjunction before Trine", bad_trine, "A", "B", 3, nullptr},
      {"stops at Square before Trine", bad_trine, "A", "B", 90, nullptr},
      {"reaches Trine", bad_trine, "A", "B", 120, "not a number: wide"},
      {"walks past Trine", bad_trine, "A", "B", 100, "not a number: wide"},
      {"first planet orb read first", bad_moon, "Moon", "Sun", 0, "not a number: [1]"},
      {"second planet orb", bad_moon, "Sun", "Moon", 0, "not a number: broad"},
      {"other names unaffected", bad_moon, "Mars", "Venus", 0, nullptr},
      {"plain reads no planet orb", R"({"method":"x","planet_orbs":{"Moon":[1]}})", "Moon",
       "Sun", 0, nullptr},
      {"aspect orb read before planet orbs",
       R"({"aspect_orbs":{"Conjunction":null},"planet_orbs":{"Sun":"broad"}})", "Sun", "Moon", 0,
       "not a number: null"},
      {"weighted reads the conjunction orb at the first row",
       R"({"method":"moiety_aspect_weighted","aspect_orbs":{"Conjunction":{}}})", "Sun", "Moon",
       90, "not a number: {}"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = find_aspect(settings(c.user), c.name1, c.name2, c.separation);
    if (c.error == nullptr) {
      EXPECT_TRUE(m.has_value()) << message_of(m.error());
    } else {
      ASSERT_FALSE(m.has_value());
      EXPECT_EQ(message_of(m.error()), c.error);
    }
  }
}

// Reduces each aspect to "body1 type body2" so whole lists compare in order.
std::vector<std::string> summary(const std::vector<Aspect>& aspects) {
  std::vector<std::string> out;
  for (const Aspect& a : aspects)
    out.push_back(a.body1 + " " + std::string(a.aspect_type) + " " + a.body2);
  return out;
}

// Fewer than two points form no pair, yet the call returns a list, here empty, rather than an
// error.
TEST(ChartAspects, EmptyAndSinglePointLists) {
  const OrbSettings defaults = default_orb_settings();
  EXPECT_TRUE(chart_aspects({}, defaults)->empty());
  const std::vector<PointLongitude> one{{"Sun", 10}};
  EXPECT_TRUE(chart_aspects(one, defaults)->empty());
}

// Pairs come out in list order, each point paired with every later one. North Node and South Node
// are 180 apart, an exact Opposition, yet that pair is left out while each node still aspects the
// other points.
TEST(ChartAspects, PairsInListOrderWithoutTheNodeAxis) {
  const std::vector<PointLongitude> points{
      {"Sun", 0}, {"North Node", 60}, {"Moon", 120}, {"South Node", 240}};
  const auto aspects = chart_aspects(points, default_orb_settings());
  ASSERT_TRUE(aspects.has_value());
  EXPECT_EQ(summary(*aspects),
            (std::vector<std::string>{"Sun Sextile North Node", "Sun Trine Moon",
                                      "Sun Trine South Node", "North Node Sextile Moon",
                                      "Moon Trine South Node"}));
}

// Longitudes are compared around the circle: 359 and 1 are 2 apart, not 358, and 719 is taken
// modulo 360.
TEST(ChartAspects, WrapsAroundZeroAries) {
  const std::vector<PointLongitude> points{{"Venus", 359}, {"Mars", 1}, {"Sun", 719}};
  const auto aspects = chart_aspects(points, default_orb_settings());
  ASSERT_TRUE(aspects.has_value());
  ASSERT_EQ(aspects->size(), 3u);
  const Aspect& a = (*aspects)[0];
  EXPECT_EQ(a.body1, "Venus");
  EXPECT_EQ(a.body2, "Mars");
  EXPECT_EQ(a.aspect_type, "Conjunction");
  EXPECT_EQ(a.angle, 0.0);
  EXPECT_EQ(a.orb, 2.0);
  EXPECT_EQ(a.max_orb, 7.5);  // moiety of Venus 7 and Mars 8, below the conjunction's 8
  EXPECT_EQ(a.is_major, std::optional<bool>(true));
  EXPECT_TRUE(a.is_applying);
  EXPECT_EQ((*aspects)[1].orb, 0.0);  // 359 and 719 are one place
}

// 130.99456 - 10 = 120.99456, a deviation of 0.99456 from the Trine, which lies inside the
// unrounded orb 1.005. The record then reports both values rounded to two decimals, 0.99 and 1.0.
TEST(ChartAspects, RoundsOrbsToTwoDecimals) {
  const auto aspects = chart_aspects(std::vector<PointLongitude>{{"A", 10}, {"B", 130.99456}},
                                     settings(R"({"method":"x","aspect_orbs":{"Trine":1.005}})"));
  ASSERT_TRUE(aspects.has_value());
  ASSERT_EQ(aspects->size(), 1u);
  EXPECT_EQ((*aspects)[0].orb, 0.99);
  EXPECT_EQ((*aspects)[0].max_orb, 1.0);  // 1.005 lies below the tie in binary
}

// A pair with a NaN or infinite longitude never matches. The finite Moon is paired only with those
// two, so it forms no aspect either, and the call still succeeds.
TEST(ChartAspects, NonFiniteLongitudesMakeNoAspect) {
  const std::vector<PointLongitude> points{{"Sun", kNaN}, {"Moon", 0}, {"Mars", kInf}};
  const auto aspects = chart_aspects(points, default_orb_settings());
  ASSERT_TRUE(aspects.has_value());
  EXPECT_TRUE(aspects->empty());
}

TEST(ChartAspects, AnErrorLeavesNoList) {
  // Sun-Moon is a Conjunction before any bad row; Sun-Mars walks to Trine.
  const std::vector<PointLongitude> points{{"Sun", 0}, {"Moon", 1}, {"Mars", 100}};
  const auto aspects =
      chart_aspects(points, settings(R"({"aspect_orbs":{"Trine":"wide"}})"));
  // The failure on Sun-Mars discards the Sun-Moon Conjunction already found, so only the error
  // comes back.
  ASSERT_FALSE(aspects.has_value());
  EXPECT_EQ(message_of(aspects.error()), "not a number: wide");
}

// A realistic chart (the sixteen points of 2024-01-01T12:00 UTC, London, to
// 0.1 degree) and its aspects under the default settings, worked by hand
// from the orb rules.
const std::vector<PointLongitude> kChart{
    {"Sun", 280.6},     {"Moon", 162.9},     {"Mercury", 262.9},   {"Venus", 241.2},
    {"Mars", 268.9},    {"Jupiter", 35.6},   {"Saturn", 333.5},    {"Uranus", 49.4},
    {"Neptune", 354.9}, {"Pluto", 299.6},    {"North Node", 15.5}, {"South Node", 195.5},
    {"Chiron", 15.9},   {"Lilith", 178.0},   {"Ascendant", 19.4},  {"Midheaven", 268.1},
};

// The whole default search of that chart, recorded with an independent
// Python 3.12 script of the orb rules (decimal ROUND_HALF_EVEN rounding).
TEST(ChartAspects, RealisticChartUnderDefaults) {
  struct Expected {
    const char* body1;
    const char* body2;
    const char* aspect;
    double orb;
    double max_orb;
  };
  const Expected expected[] = {
      {"Sun", "Moon", "Trine", 2.3, 8.0},
      {"Sun", "Jupiter", "Trine", 5.0, 8.0},
      {"Sun", "North Node", "Square", 4.9, 7.0},
      {"Sun", "South Node", "Square", 4.9, 7.0},
      {"Sun", "Chiron", "Square", 5.3, 7.0},
      {"Moon", "Jupiter", "Trine", 7.3, 8.0},
      {"Moon", "Uranus", "Trine", 6.5, 8.0},
      {"Moon", "North Node", "Quincunx", 2.6, 3.0},
      {"Moon", "Chiron", "Quincunx", 3.0, 3.0},
      {"Mercury", "Mars", "Conjunction", 6.0, 7.5},
      {"Mercury", "Neptune", "Square", 2.0, 6.0},
      {"Mercury", "Lilith", "Square", 5.1, 6.0},
      {"Mercury", "Ascendant", "Trine", 3.5, 6.0},
      {"Mercury", "Midheaven", "Conjunction", 5.2, 6.0},
      {"Venus", "Mars", "Semi-Sextile", 2.3, 2.5},
      {"Venus", "Saturn", "Square", 2.3, 7.0},
      {"Venus", "Pluto", "Sextile", 1.6, 6.0},
      {"Venus", "Lilith", "Sextile", 3.2, 6.0},
      {"Mars", "Jupiter", "Trine", 6.7, 8.0},
      {"Mars", "Saturn", "Sextile", 4.6, 6.0},
      {"Mars", "Neptune", "Square", 4.0, 6.5},
      {"Mars", "Pluto", "Semi-Sextile", 0.7, 2.5},
      {"Mars", "Lilith", "Square", 0.9, 6.5},
      {"Mars", "Midheaven", "Conjunction", 0.8, 6.5},
      {"Jupiter", "Saturn", "Sextile", 2.1, 6.0},
      {"Jupiter", "Pluto", "Square", 6.0, 7.0},
      {"Saturn", "Midheaven", "Sextile", 5.4, 6.0},
      {"Uranus", "Ascendant", "Semi-Sextile", 0.0, 2.5},
      {"Neptune", "Pluto", "Sextile", 4.7, 5.0},
      {"Neptune", "Lilith", "Opposition", 3.1, 5.0},
      {"Neptune", "Midheaven", "Square", 3.2, 5.0},
      {"Pluto", "Lilith", "Trine", 1.6, 5.0},
      {"Pluto", "Midheaven", "Semi-Sextile", 1.5, 2.5},
      {"North Node", "Chiron", "Conjunction", 0.4, 5.0},
      {"North Node", "Ascendant", "Conjunction", 3.9, 5.0},
      {"South Node", "Chiron", "Opposition", 0.4, 5.0},
      {"South Node", "Ascendant", "Opposition", 3.9, 5.0},
      {"Chiron", "Ascendant", "Conjunction", 3.5, 5.0},
      {"Lilith", "Midheaven", "Square", 0.1, 5.0},
  };
  // One row worked through: Sun 280.6 and Moon 162.9 are 117.7 apart, 2.3 from the Trine, within
  // the hybrid orb of 8.
  const auto aspects = chart_aspects(kChart, default_orb_settings());
  ASSERT_TRUE(aspects.has_value());
  // The size is asserted first so that a short result stops the test before the loop indexes past
  // its end.
  ASSERT_EQ(aspects->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Aspect& a = (*aspects)[i];
    EXPECT_EQ(a.body1, expected[i].body1);
    EXPECT_EQ(a.body2, expected[i].body2);
    EXPECT_EQ(a.aspect_type, expected[i].aspect);
    EXPECT_EQ(a.orb, expected[i].orb);
    EXPECT_EQ(a.max_orb, expected[i].max_orb);
    // is_major, an optional, compares with a plain bool; only the two minor aspects give false.
    EXPECT_EQ(a.is_major, a.aspect_type != "Semi-Sextile" && a.aspect_type != "Quincunx");
  }
}

// include_minor_aspects, include_chiron and include_lilith merge without error but do not filter.
// The same pairs appear whether these flags are true, false or absent, minor aspects and Chiron
// and Lilith pairs included.
TEST(ChartAspects, IncludeFlagsChangeNothing) {
  const auto plain = chart_aspects(kChart, default_orb_settings());
  const auto flagged = chart_aspects(
      kChart, settings(R"({"include_minor_aspects":true,"include_chiron":true,)"
                       R"("include_lilith":true})"));
  const auto unflagged = chart_aspects(
      kChart, settings(R"({"include_minor_aspects":false,"include_chiron":false,)"
                       R"("include_lilith":false})"));
  ASSERT_TRUE(plain && flagged && unflagged);
  EXPECT_EQ(summary(*flagged), summary(*plain));
  EXPECT_EQ(summary(*unflagged), summary(*plain));
  const std::vector<std::string> s = summary(*plain);
  auto has = [&](const char* text) { return std::find(s.begin(), s.end(), text) != s.end(); };
  EXPECT_TRUE(has("Venus Semi-Sextile Mars"));
  EXPECT_TRUE(has("Moon Quincunx North Node"));
  EXPECT_TRUE(has("North Node Conjunction Chiron"));
  EXPECT_TRUE(has("Pluto Trine Lilith"));
}

// Each overlay point is paired with every base point, with the overlay point first as body1, and
// nullptr means default settings. For example, Moon 12 against North Node 100 is 88 apart, a
// Square 2 off.
TEST(FindCrossAspects, OverlayAgainstBase) {
  const std::vector<PointLongitude> base{{"Sun", 10}, {"North Node", 100}, {"South Node", 280}};
  const std::vector<PointLongitude> overlay{
      {"Moon", 12}, {"North Node", 100.5}, {"South Node", 281}};
  const auto cross = find_cross_aspects(base, overlay, nullptr);
  ASSERT_TRUE(cross.has_value()) << message_of(cross.error());
  std::vector<std::string> s;
  for (const CrossAspect& a : *cross)
    s.push_back(a.body1 + " " + std::string(a.aspect_type) + " " + a.body2);
  // The node axis of one list never aspects the opposite node of the other,
  // but each node meets its namesake.
  EXPECT_EQ(s, (std::vector<std::string>{"Moon Conjunction Sun", "Moon Square North Node",
                                         "Moon Square South Node", "North Node Square Sun",
                                         "North Node Conjunction North Node",
                                         "South Node Square Sun",
                                         "South Node Conjunction South Node"}));
  EXPECT_EQ((*cross)[0].body1_source, "overlay");
  EXPECT_EQ((*cross)[0].body2_source, "base");
  EXPECT_EQ((*cross)[0].orb, 2.0);
  EXPECT_EQ((*cross)[0].max_orb, 8.0);
}

// The caller's JSON is merged over the defaults: under traditional, Sun against Sun 15 apart is a
// Conjunction allowed the whole Sun moiety of 15. A planet_orbs that is not an object is refused
// with a message quoting the value. An unreadable aspect orb, by contrast, fails only when a row
// reads it.
TEST(FindCrossAspects, MergesTheCallersSettings) {
  const std::vector<PointLongitude> base{{"Sun", 0}};
  const std::vector<PointLongitude> overlay{{"Sun", 15}};
  const JsonValue traditional = json(R"({"method":"moiety_traditional"})");
  const auto cross = find_cross_aspects(base, overlay, &traditional);
  ASSERT_TRUE(cross.has_value());
  ASSERT_EQ(cross->size(), 1u);
  EXPECT_EQ((*cross)[0].aspect_type, "Conjunction");
  EXPECT_EQ((*cross)[0].orb, 15.0);
  EXPECT_EQ((*cross)[0].max_orb, 15.0);
  EXPECT_TRUE((*cross)[0].is_major);

  const JsonValue broken = json(R"({"planet_orbs":[]})");
  const auto failed = find_cross_aspects(base, overlay, &broken);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(message_of(failed.error()), "planet_orbs must be an object, got []");

  // An empty std::optional settings argument with two empty lists gives an empty list.
  EXPECT_TRUE(find_cross_aspects({}, {}, std::optional<JsonValue>{})->empty());
  const JsonValue bad_orb = json(R"({"aspect_orbs":{"Conjunction":"x"}})");
  const auto unread = find_cross_aspects(base, overlay, &bad_orb);
  ASSERT_FALSE(unread.has_value());
  EXPECT_EQ(message_of(unread.error()), "not a number: x");
}

// Planet orbs are looked up by name whatever the table's size: a small table
// is scanned, a large one hashed, and both give the orbs the moiety rule
// names (traditional: the mean of the two planet orbs), the last value of a
// repeated key, 5.0 for a name not in the table, and an unreadable value's
// error once a pair reaches it.
TEST(FindCrossAspects, PlanetOrbsByNameInTablesOfAnySize) {
  for (const int fillers : {0, 100}) {
    SCOPED_TRACE(fillers);
    std::string orbs = R"({"method":"moiety_traditional","planet_orbs":{)";
    for (int i = 0; i < fillers; ++i) orbs += "\"F" + std::to_string(i) + "\":1,";
    orbs += R"("Sun":10,"A":2,"B":4,"A":6,"C":"wide"}})";
    const JsonValue user = json(orbs);
    const std::vector<PointLongitude> base{{"Sun", 0}};
    // A at 8 from Sun gets (6 + 10)/2 = 8 and fits. The second B, at 7.01, exceeds its 7 and drops
    // out, leaving three aspects.
    const std::vector<PointLongitude> overlay{{"A", 8}, {"B", 7}, {"X", 7.5}, {"B", 7.01}};
    const auto cross = find_cross_aspects(base, overlay, &user);
    ASSERT_TRUE(cross.has_value()) << message_of(cross.error());
    ASSERT_EQ(cross->size(), 3u);
    EXPECT_EQ((*cross)[0].max_orb, 8.0);  // A 6 (the repeated key's last value), Sun 10
    EXPECT_EQ((*cross)[1].max_orb, 7.0);  // B 4
    EXPECT_EQ((*cross)[2].max_orb, 7.5);  // X not listed: 5
    EXPECT_EQ((*cross)[2].body1, "X");

    // C's unreadable value surfaces only here because this is the first pair that looks C up; the
    // search above never met it.
    const std::vector<PointLongitude> with_c{{"A", 8}, {"C", 100}};
    const auto failed = find_cross_aspects(base, with_c, &user);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(message_of(failed.error()), "not a number: wide");

    // merge_orb_settings accepts the table despite C's bad value, since values are read only on
    // use.
    const auto merged = merge_orb_settings(&user);
    ASSERT_TRUE(merged.has_value());
    const auto aspects = chart_aspects(
        std::vector<PointLongitude>{{"Sun", 0}, {"A", 8}, {"X", 13}}, *merged);
    ASSERT_TRUE(aspects.has_value()) << message_of(aspects.error());
    ASSERT_EQ(summary(*aspects),
              (std::vector<std::string>{"Sun Conjunction A", "A Conjunction X"}));
    EXPECT_EQ((*aspects)[1].max_orb, 5.5);  // A 6, X 5; Sun-X at 13 exceeds 7.5
  }
}

// Numbers keep at least one decimal (30.0, 1.5) and keys follow the record's field order. Sun 10
// and Moon 41.5 are 31.5 apart, which is 1.5 from the Semi-Sextile and within its 2.5.
TEST(AspectJson, KeysInOrder) {
  const auto aspects = chart_aspects(std::vector<PointLongitude>{{"Sun", 10}, {"Moon", 41.5}},
                                     default_orb_settings());
  ASSERT_TRUE(aspects.has_value());
  ASSERT_EQ(aspects->size(), 1u);
  EXPECT_EQ(to_json((*aspects)[0]),
            "{\"body1\":\"Sun\",\"body2\":\"Moon\",\"aspect_type\":\"Semi-Sextile\","
            "\"symbol\":\"\xE2\x9A\xBA\",\"angle\":30.0,\"orb\":1.5,\"max_orb\":2.5,"
            "\"is_major\":false,\"is_applying\":true}");

  // A fixed-star contact carries no is_major key at all.
  const Aspect star{"Regulus", "Sun", "Conjunction", "\xE2\x98\x8C", 0.0, 0.4, 1.5,
                    std::nullopt, true};
  EXPECT_EQ(to_json(star),
            "{\"body1\":\"Regulus\",\"body2\":\"Sun\",\"aspect_type\":\"Conjunction\","
            "\"symbol\":\"\xE2\x98\x8C\",\"angle\":0.0,\"orb\":0.4,\"max_orb\":1.5,"
            "\"is_applying\":true}");

  // Mars 181 and Sun 0 are 181 apart, 1 past the Opposition. A CrossAspect writes each body's
  // source right after that body's name.
  const auto cross = find_cross_aspects(std::vector<PointLongitude>{{"Sun", 0}},
                                        std::vector<PointLongitude>{{"Mars", 181}}, nullptr);
  ASSERT_TRUE(cross.has_value());
  ASSERT_EQ(cross->size(), 1u);
  EXPECT_EQ(to_json((*cross)[0]),
            "{\"body1\":\"Mars\",\"body1_source\":\"overlay\",\"body2\":\"Sun\","
            "\"body2_source\":\"base\",\"aspect_type\":\"Opposition\","
            "\"symbol\":\"\xE2\x98\x8D\",\"angle\":180.0,\"orb\":1.0,\"max_orb\":8.0,"
            "\"is_major\":true,\"is_applying\":true}");
}

}  // namespace
}  // namespace pv
