// Planet lists, synastry and transits. Expected aspects follow from the
// aspect table and default orbs (conjunction 8, sextile 6, Sun and Moon
// planet orbs 15 and 12) worked out by hand for the longitudes given.
#include "engine/chart/synastry.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/json_fixtures.hpp"

namespace pv {
namespace {

using testing::json;
using testing::message_of;

// Each element needs a text name and an ecliptic_longitude. The result keeps input order, so
// indexes 0 to 3 match the four JSON elements one for one, and each element tries a different
// accepted shape for the longitude.
TEST(PlanetList, ReadsEachForm) {
  const auto points = parse_planet_list(json(
      R"([{"name":"Sun","ecliptic_longitude":10},{"name":"Moon","ecliptic_longitude":"123.5",)"
      R"("speed":"x"},{"name":"Sun","ecliptic_longitude":true},)"
      R"({"name":"Eris","ecliptic_longitude":-400.25}])"));
  ASSERT_TRUE(points.has_value());
  ASSERT_EQ(points->size(), 4u);
  EXPECT_EQ((*points)[0].name, "Sun");
  EXPECT_EQ((*points)[0].longitude, 10.0);
  EXPECT_EQ((*points)[1].longitude, 123.5);  // numeric text; other keys ignored
  EXPECT_EQ((*points)[2].longitude, 1.0);    // a boolean reads as 0 or 1; duplicates stay
  EXPECT_EQ((*points)[3].name, "Eris");      // any name, longitude not normalised
  EXPECT_EQ((*points)[3].longitude, -400.25);
}

// Each row pairs a bad input with the exact error text. A non-object element is reported as a
// missing name. A null longitude is echoed as the text null. Parsing stops at the first bad
// element, so in the last row the nameless second element is never reported.
TEST(PlanetList, Refusals) {
  const struct {
    const char* what;
    const char* list;
    const char* message;
  } cases[] = {
      {"an object", R"({"name":"Sun","ecliptic_longitude":1})", "planets must be a list"},
      {"null", "null", "planets must be a list"},
      {"a bare number", "[5]", "every planet needs a name"},
      {"a name that is no text", R"([{"name":7,"ecliptic_longitude":1}])",
       "every planet needs a name"},
      {"no longitude", R"([{"name":"Mars"}])", "Mars has no ecliptic_longitude"},
      {"a text that is no number", R"([{"name":"Mars","ecliptic_longitude":"abc"}])",
       "not a number: abc"},
      {"null longitude", R"([{"name":"Mars","ecliptic_longitude":null}])", "not a number: null"},
      {"the first failing element", R"([{"name":"A"},{"ecliptic_longitude":1}])",
       "A has no ecliptic_longitude"},
  };
  // The ASSERT inside the loop ends the whole test at the first row that parses, and the << c.what
  // tag names that row.
  for (const auto& c : cases) {
    const auto points = parse_planet_list(json(c.list));
    ASSERT_FALSE(points.has_value()) << c.what;
    EXPECT_EQ(message_of(points.error()), c.message) << c.what;
  }
}

// The first list is the base chart and the second is the overlay, and body1 comes from the
// overlay. The points at 100 and 103 are 3 degrees apart, inside the default conjunction orb of 8.
// With no settings, max_orb is that aspect orb, not the Sun or Moon planet orbs of 15 and 12.
TEST(Synastry, ChartBIsTheOverlay) {
  const auto result = compute_synastry(json(R"([{"name":"Sun","ecliptic_longitude":100}])"),
                                       json(R"([{"name":"Moon","ecliptic_longitude":103}])"),
                                       std::nullopt);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->cross_aspects.size(), 1u);
  const CrossAspect& a = result->cross_aspects[0];
  EXPECT_EQ(a.body1, "Moon");
  EXPECT_EQ(a.body1_source, "overlay");
  EXPECT_EQ(a.body2, "Sun");
  EXPECT_EQ(a.body2_source, "base");
  EXPECT_EQ(a.aspect_type, "Conjunction");
  EXPECT_EQ(a.orb, 3.0);
  EXPECT_EQ(a.max_orb, 8.0);
}

// There are four pairs. Overlay South Node 10 against base North Node 10, and overlay North Node
// 12 against base South Node 190, are dropped as opposite nodes. The two same-kind pairs survive,
// and they come out in overlay-list order.
TEST(Synastry, NodesAndOrder) {
  const auto result = compute_synastry(
      json(R"([{"name":"North Node","ecliptic_longitude":10},)"
           R"({"name":"South Node","ecliptic_longitude":190}])"),
      json(R"([{"name":"South Node","ecliptic_longitude":10},)"
           R"({"name":"North Node","ecliptic_longitude":12}])"),
      std::nullopt);
  ASSERT_TRUE(result.has_value());
  // Opposite nodes never aspect each other, conjunct or opposed; a node
  // with its own kind does.
  ASSERT_EQ(result->cross_aspects.size(), 2u);
  // The overlay South Node at 10 and the base South Node at 190 are exactly 180 apart.
  EXPECT_EQ(result->cross_aspects[0].body1, "South Node");
  EXPECT_EQ(result->cross_aspects[0].body2, "South Node");
  EXPECT_EQ(result->cross_aspects[0].aspect_type, "Opposition");
  // The overlay North Node at 12 and the base North Node at 10 are 2 degrees apart, inside the
  // conjunction orb of 8.
  EXPECT_EQ(result->cross_aspects[1].body1, "North Node");
  EXPECT_EQ(result->cross_aspects[1].body2, "North Node");
  EXPECT_EQ(result->cross_aspects[1].aspect_type, "Conjunction");
}

// Two empty lists are valid input and give an empty result rather than an error.
TEST(Synastry, EmptyListsAndOrbSettings) {
  const auto empty = compute_synastry(json("[]"), json("[]"), std::nullopt);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->cross_aspects.empty());

  // Two Suns 15 degrees apart under the moiety of planet orbs 15 and 15.
  const auto traditional = compute_synastry(json(R"([{"name":"Sun","ecliptic_longitude":0}])"),
                                            json(R"([{"name":"Sun","ecliptic_longitude":15}])"),
                                            json(R"({"method":"moiety_traditional"})"));
  // Under moiety_traditional the limit is (15 + 15) / 2 = 15. The orb of 15 equals max_orb and
  // still counts, so the limit is inclusive. The default conjunction orb of 8 would have rejected
  // this pair.
  ASSERT_TRUE(traditional.has_value());
  ASSERT_EQ(traditional->cross_aspects.size(), 1u);
  EXPECT_EQ(traditional->cross_aspects[0].aspect_type, "Conjunction");
  EXPECT_EQ(traditional->cross_aspects[0].orb, 15.0);
  EXPECT_EQ(traditional->cross_aspects[0].max_orb, 15.0);

  // The lists are read before the settings are merged.
  const auto bad_list = compute_synastry(json("{}"), json("[]"), json(R"({"aspect_orbs":3})"));
  // The base list and the settings are both bad here, and only the list error is reported.
  ASSERT_FALSE(bad_list.has_value());
  EXPECT_EQ(message_of(bad_list.error()), "planets must be a list");
  // With valid lists the settings error comes through, and its message echoes the offending value.
  const auto bad_settings = compute_synastry(json("[]"), json("[]"), json(R"({"aspect_orbs":3})"));
  ASSERT_FALSE(bad_settings.has_value());
  EXPECT_EQ(message_of(bad_settings.error()), "aspect_orbs must be an object, got 3");
}

// Builds the fixed moment and place that the transit tests share. moment is in microseconds, which
// matches the transit_datetime expected below.
ChartRequest transit_request() {
  ChartRequest r;
  r.moment = 1717200000000000;  // 2024-06-01T00:00:00Z
  r.latitude = 51.5074;
  r.longitude = -0.1278;
  return r;
}

// The natal list is checked before the ephemeris is used. With an empty KernelSet, a malformed
// list still gives the list error, while a valid empty list gets as far as the position lookup and
// fails there with OutOfRange.
TEST(Transit, NatalListIsReadBeforeAnyPosition) {
  const auto malformed = compute_transit(KernelSet{}, transit_request(), json("[1]"));
  ASSERT_FALSE(malformed.has_value());
  EXPECT_EQ(message_of(malformed.error()), "every planet needs a name");

  const auto no_kernels = compute_transit(KernelSet{}, transit_request(), json("[]"));
  ASSERT_FALSE(no_kernels.has_value());
  EXPECT_TRUE(std::holds_alternative<OutOfRange>(no_kernels.error()));
}

// With the excerpt kernels there are 16 transit points, with the two angles last at 14 and 15, and
// 12 houses. The zodiac is tropical when none is requested, and then there is no ayanamsa.
TEST(Transit, ChartPointsAgainstTheNatalList) {
  const auto empty = compute_transit(testing::excerpt_kernel_set(), transit_request(), json("[]"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->cross_aspects.empty());
  ASSERT_EQ(empty->transit_planets.size(), 16u);
  EXPECT_EQ(empty->transit_planets[14].name, "Ascendant");
  EXPECT_EQ(empty->transit_planets[15].name, "Midheaven");
  EXPECT_TRUE(empty->transit_planets[0].condition.has_value());
  EXPECT_EQ(empty->transit_houses.size(), 12u);
  EXPECT_EQ(empty->transit_datetime, "2024-06-01T00:00:00+00:00");
  EXPECT_EQ(empty->zodiac_type, "tropical");
  EXPECT_FALSE(empty->ayanamsa.has_value());

  // A natal point on the transit Ascendant: the angle aspects it like any
  // other transit point.
  const double asc = empty->transit_planets[14].ecliptic_longitude;
  const std::string natal =
      R"([{"name":"Vertex","ecliptic_longitude":)" + std::to_string(asc + 1.0) + "}]";
  const auto with_point = compute_transit(testing::excerpt_kernel_set(), transit_request(),
                                          json(natal));
  ASSERT_TRUE(with_point.has_value());
  bool found = false;
  // Every cross aspect pairs a transit point as body1 with the only natal point as body2. Other
  // transit points may also aspect the Vertex, so only the Ascendant row is checked in detail.
  for (const CrossAspect& a : with_point->cross_aspects) {
    EXPECT_EQ(a.body2, "Vertex");
    if (a.body1 == "Ascendant") {
      found = true;
      EXPECT_EQ(a.aspect_type, "Conjunction");
      EXPECT_EQ(a.max_orb, 5.0);  // moiety of 5 (Ascendant) and 5 (a name outside the table)
    }
  }
  EXPECT_TRUE(found);
}

// A sidereal request reports the galcent_0sag ayanamsa. The odd latitude shows whether transit_lat
// is written unrounded.
TEST(Transit, SiderealAndJsonKeys) {
  ChartRequest r = transit_request();
  r.zodiac_type = "sidereal";
  r.latitude = 12.345678901;
  const auto t = compute_transit(testing::excerpt_kernel_set(), r, json("[]"));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->zodiac_type, "sidereal");
  EXPECT_EQ(t->ayanamsa, "galcent_0sag");
  // The result is serialised and then parsed back, so the key list below fixes the exact order
  // that transit_result_to_json writes in.
  std::string text;
  JsonWriter w(text);
  transit_result_to_json(w, *t);
  const auto parsed = read_json(text);
  ASSERT_TRUE(parsed.has_value());
  std::vector<std::string> keys;
  for (const JsonMember& m : parsed->as_object()->members) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "transit_planets", "transit_houses", "cross_aspects", "transit_datetime",
                      "transit_lat", "transit_lon", "zodiac_type", "ayanamsa", "ayanamsa_name",
                      "ayanamsa_value", "ayanamsa_formatted"}));
  EXPECT_EQ(*parsed->as_object()->find("transit_lat")->as_number(), 12.345678901);  // unrounded
}

}  // namespace
}  // namespace pv
