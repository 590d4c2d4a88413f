/*
 * Tests for horary judgment. Most tests build a chart by hand: named sky points plus equal houses
 * starting at the Ascendant's sign. They pass it to horary_of_chart with no kernels and check the
 * stricture codes and their order, the messages and severities, the Ascendant's sign, degree and
 * rulers, radicality from the hour ruler, and the refusal when there is no Moon. The last tests
 * run compute_horary on the ephemeris excerpt and check that its JSON is the chart's JSON, byte
 * for byte, followed by a horary_data object.
 */
#include "engine/horary/horary_chart.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/chart/chart_points.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace pv {
namespace {

constexpr double kJd = 2460390.0;                   // 2024-03-20T12:00:00Z
constexpr Moment k2024Equinox = 1710936000000000;  // the same moment

// Equal houses from the Ascendant's sign: cusp k at 30k from 0 Aries shifted
// by whole signs, so a point's house is its sign counted from the first.
std::array<double, 12> cusps_from(double first) {
  // The values wrap at 360. For example, first = 330 gives 330, 0, 30, ..., 300, and
  // cusps_from(64.25) gives 64.25, 94.25, ..., 334.25, 4.25, 34.25.
  std::array<double, 12> cusps{};
  for (int i = 0; i < 12; ++i) cusps[i] = std::fmod(first + 30.0 * i, 360.0);
  return cusps;
}

// A constructed chart: the named points, then the Ascendant, over equal
// houses from the Ascendant's sign.
Chart chart_of(std::vector<SkyPoint> points, std::optional<double> ascendant = 10.0) {
  // The Ascendant is floored to the start of its sign: 10.0 and 1.5 both give Aries cusps from 0,
  // and 130.0 gives Leo cusps from 120. With no Ascendant, value_or(0.0) also gives Aries cusps.
  const auto cusps = cusps_from(30.0 * std::floor(ascendant.value_or(0.0) / 30.0));
  // The Ascendant point is added last, and only when one is given, so a case can leave the chart
  // without it.
  if (ascendant) points.push_back({"Ascendant", *ascendant, 0.0, false});
  Chart chart{};
  chart.planets = chart_planet_of(points, cusps);
  chart.houses = house_cusp_records(cusps);
  return chart;
}

// Only day or night and the hour ruler vary. The day ruler, hour number and times are fixed, and
// the label follows is_day.
PlanetaryHours hours(bool is_day, std::string hour_ruler) {
  return {is_day, "Sun", std::move(hour_ruler), 1, is_day ? "Day" : "Night",
          "2024-03-20T06:02:19+00:00", "2024-03-20T18:14:20+00:00"};
}

// The Moon in mid-Libra with a planet ahead, so she is not void, and
// Saturn in the 4th, unless a case says otherwise.
std::vector<SkyPoint> quiet_sky(double moon = 190.0) {
  // The Moon is faster (13 against 0.1) and half a degree behind Jupiter, which is what the quiet
  // case relies on. With the Ascendant at 10, Saturn at 100.5 falls in the fourth sign counted
  // from Aries.
  return {{"Sun", 100.0, 1.0, false},
          {"Moon", moon, 13.0, false},
          {"Mars", 300.0, 0.5, false},
          {"Jupiter", moon + 0.5, 0.1, false},
          {"Saturn", 100.5, 0.03, false}};
}

// The chart is built in advance, so an empty kernel set is passed. kJd is the Julian day the
// judgment is made for, and the quesited house defaults to the 7th.
Result<HoraryResult> horary(Chart chart, const PlanetaryHours& h = hours(true, "Moon"),
                            std::optional<std::uint8_t> house = 7) {
  static const KernelSet none;
  return horary_of_chart(none, std::move(chart), h, kJd, house);
}

// Codes are kept in the order they are reported, so the comparisons check the order as well as the
// set.
std::vector<std::string_view> codes_of(const HoraryResult& r) {
  std::vector<std::string_view> codes;
  for (const Stricture& s : r.horary_data.strictures) codes.push_back(s.code);
  return codes;
}

using Codes = std::vector<std::string_view>;

struct StrictureCase {
  const char* what;
  double ascendant;
  std::vector<SkyPoint> sky;
  Codes codes;
};

TEST(HoraryStrictures, EachConditionAtItsLimits) {
  // The helper with sets the longitude of every point bearing the name, on a copy of the sky.
  auto with_moon = [](double moon) { return quiet_sky(moon); };
  auto with = [](std::vector<SkyPoint> sky, std::string_view name, double longitude) {
    for (SkyPoint& p : sky)
      if (p.name == name) p.longitude = longitude;
    return sky;
  };
  // The limits follow from these cases. 2 deg 59 min (2.983) is early and 3.0 is not; 26 deg 59
  // min is quiet and 27.0 is late. The Moon is in the Via Combusta at 195 (15 Libra) but not at
  // 225 (15 Scorpio), so that end is open. Saturn at 5 is in the 1st house and at 185 (Libra) in
  // the 7th. Mars at 105 is 5 degrees from the Sun at 100.
  const StrictureCase cases[] = {
      {"nothing to warn of", 10.0, quiet_sky(), {}},
      {"ascendant at 2 deg 59 min", 2.0 + 59.0 / 60.0, quiet_sky(), {"EARLY_ASC"}},
      {"ascendant at 3 deg 0 min", 3.0, quiet_sky(), {}},
      {"ascendant at 26 deg 59 min", 26.0 + 59.0 / 60.0, quiet_sky(), {}},
      {"ascendant at 27 deg 0 min", 27.0, quiet_sky(), {"LATE_ASC"}},
      {"Saturn in the 1st", 10.0, with(quiet_sky(), "Saturn", 5.0), {"SATURN_IN_1ST"}},
      {"Saturn in the 7th", 10.0, with(quiet_sky(), "Saturn", 185.0), {"SATURN_IN_7TH"}},
      {"a second Saturn is ignored", 10.0,
       [&] {
         auto sky = quiet_sky();
         // The extra Saturn goes after the one at 100.5 in the 4th. No SATURN_IN_1ST is expected,
         // so only the earlier point is judged.
         sky.push_back({"Saturn", 5.0, 0.03, false});
         return sky;
       }(),
       {}},
      // The Sun's square is exact now and its trine 30 degrees on.
      {"void Moon", 10.0, {{"Sun", 100.0, 1.0, false}, {"Moon", 190.0, 13.0, false}}, {"MOON_VOC"}},
      {"Moon at 195 is in the Via Combusta", 10.0, with_moon(195.0), {"MOON_VIA_COMBUSTA"}},
      {"Moon at 225 is out of it", 10.0, with_moon(225.0), {}},
      {"Moon at 26 deg 59 min", 10.0, with_moon(86.0 + 59.0 / 60.0), {}},
      {"Moon at 27 deg 0 min", 10.0, with_moon(87.0), {"MOON_LATE_DEGREES"}},
      // 26 deg 59 min 40 sec shows as 27 deg 0 min on the Moon point.
      {"Moon at 26 deg 59 min 40 sec", 10.0, with_moon(86.0 + 59.0 / 60.0 + 40.0 / 3600.0),
       {"MOON_LATE_DEGREES"}},
      {"Mars, lord of Aries rising, 5 deg from the Sun", 10.0, with(quiet_sky(), "Mars", 105.0),
       {"ASC_RULER_COMBUST"}},
      {"the Sun, lord of Leo rising, is never combust", 130.0, quiet_sky(), {}},
  };
  // Each case is judged as a day hour of the Moon, with the 7th house asked about.
  for (const StrictureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = horary(chart_of(c.sky, c.ascendant));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(codes_of(*r), c.codes);
  }
}

TEST(HoraryStrictures, MessagesAndOrder) {
  // Everything at once: early Ascendant, Saturn rising, a void Moon in the
  // Via Combusta at 27 Libra, and Mars combust.
  const auto r = horary(chart_of({{"Sun", 100.0, 1.0, false},
                                  {"Moon", 207.0, 13.0, false},
                                  {"Mars", 104.0, 0.5, false},
                                  {"Saturn", 5.0, 0.03, false}},
                                 1.5));
  ASSERT_TRUE(r.has_value());
  std::string text;
  JsonWriter w(text);
  // The strictures are written one by one into a single array so the whole list can be compared as
  // one string.
  w.begin_array();
  for (const Stricture& s : r->horary_data.strictures) stricture_to_json(w, s);
  w.end_array();
  EXPECT_EQ(text,
            "[{\"code\":\"EARLY_ASC\",\"severity\":\"warning\",\"message\":\"Ascendant is very "
            "early (1\u00B0 Aries): The question may be premature, or circumstances are still "
            "developing.\"},"
            "{\"code\":\"SATURN_IN_1ST\",\"severity\":\"warning\",\"message\":\"Saturn in the 1st "
            "House: Querent may be obstructed, anxious, or facing delays.\"},"
            "{\"code\":\"MOON_VOC\",\"severity\":\"info\",\"message\":\"Moon is Void of Course: "
            "Nothing will come of the matter in question, or no immediate action will yield "
            "changes.\"},"
            "{\"code\":\"MOON_VIA_COMBUSTA\",\"severity\":\"warning\",\"message\":\"Moon in the "
            "Via Combusta (15\u00B0 Libra to 15\u00B0 Scorpio): the matter is troubled and its "
            "outcome uncertain.\"},"
            "{\"code\":\"MOON_LATE_DEGREES\",\"severity\":\"info\",\"message\":\"Moon in the last "
            "degrees of Libra (27\u00B0): she has little left to do in her sign.\"},"
            "{\"code\":\"ASC_RULER_COMBUST\",\"severity\":\"warning\",\"message\":\"The lord of "
            "the Ascendant (Mars) is combust: the querent is fearful, overpowered or without "
            "hope.\"}]");

  // At 28.0 the only stricture is LATE_ASC, so it sits at index 0 and its message carries 28
  // degrees Aries.
  const auto late = horary(chart_of(quiet_sky(), 28.0));
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->horary_data.strictures[0].message,
            "Ascendant is very late (28\u00B0 Aries): The situation has already been decided or "
            "is out of the querent's control.");
  // Jupiter at 194 lies ahead of the Moon at 190, and 190 is below the Via Combusta's 195. That
  // leaves SATURN_IN_7TH first, with severity info where Saturn in the 1st is a warning.
  const auto seventh = horary(chart_of(
      {{"Sun", 100.0, 1.0, false}, {"Moon", 190.0, 13.0, false}, {"Jupiter", 194.0, 0.1, false},
       {"Saturn", 185.0, 0.03, false}}));
  ASSERT_TRUE(seventh.has_value());
  EXPECT_EQ(seventh->horary_data.strictures[0].severity, "info");
  EXPECT_EQ(seventh->horary_data.strictures[0].message,
            "Saturn in the 7th House: Astrologer's judgment may be challenged or the matter may "
            "be difficult to judge clearly.");
}

TEST(HoraryChart, AscendantAndItsRulers) {
  struct Case {
    const char* what;
    std::optional<double> ascendant;
    bool with_cusps;
    std::string_view sign;
    std::string_view degree;
    std::string_view traditional;
    std::string_view modern;
  };
  // The degree string is whole degrees and minutes. 127 + 5/60 is 7 deg 5' Leo, and 345.5 is 15
  // deg 30' Pisces. Without the point the first cusp is used, and with neither the result falls
  // back to 0 deg 0' Aries.
  const Case cases[] = {
      {"Leo", 127.0 + 5.0 / 60.0, true, "Leo", "7\u00B0 5' Leo", "Sun", "Sun"},
      {"Pisces", 345.5, true, "Pisces", "15\u00B0 30' Pisces", "Jupiter", "Neptune"},
      {"Scorpio", 220.0, true, "Scorpio", "10\u00B0 0' Scorpio", "Mars", "Pluto"},
      {"Aquarius", 310.0, true, "Aquarius", "10\u00B0 0' Aquarius", "Saturn", "Uranus"},
      {"no Ascendant point: the first cusp", std::nullopt, true, "Aries", "0\u00B0 0' Aries",
       "Mars", "Mars"},
      {"neither point nor cusps", std::nullopt, false, "Aries", "0\u00B0 0' Aries", "Mars", "Mars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chart chart = chart_of(quiet_sky(), c.ascendant);
    // Clearing the houses leaves neither an Ascendant point nor a first cusp to read.
    if (!c.with_cusps) chart.houses.clear();
    const auto r = horary(std::move(chart));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->horary_data.ascendant_sign, c.sign);
    EXPECT_EQ(r->horary_data.ascendant_degree, c.degree);
    EXPECT_EQ(r->horary_data.traditional_asc_ruler, c.traditional);
    EXPECT_EQ(r->horary_data.modern_asc_ruler, c.modern);
  }
  // The first cusp's own degree and minute when there is no Ascendant point.
  Chart shifted = chart_of(quiet_sky(), std::nullopt);
  // The Aries cusps from chart_of are replaced: the first cusp is now 64.25, that is 4 deg 15'
  // Gemini, ruled by Mercury.
  shifted.houses = house_cusp_records(cusps_from(64.25));
  const auto r = horary(std::move(shifted));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->horary_data.ascendant_degree, "4\u00B0 15' Gemini");
  EXPECT_EQ(r->horary_data.traditional_asc_ruler, "Mercury");
}

TEST(HoraryChart, Radicality) {
  struct Case {
    bool is_day;
    const char* hour_ruler;
    bool radical;
  };
  // Aries rising: Mars rules it; Fire's triplicity is the Sun by day and
  // Jupiter by night.
  const Case cases[] = {{false, "Jupiter", true}, {true, "Jupiter", false}, {true, "Sun", true},
                        {true, "Mars", true},     {false, "Sun", false},    {false, "Mars", true},
                        {true, "Venus", false}};
  // All cases use the quiet sky with the Ascendant at 10 (Aries). A Mars hour is radical both by
  // day and by night, Venus never is, and the Sun and Jupiter count only in their own half of the
  // day.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour_ruler);
    const auto r = horary(chart_of(quiet_sky()), hours(c.is_day, c.hour_ruler));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->horary_data.is_radical, c.radical) << c.is_day;
  }
}

TEST(HoraryChart, WithoutAMoonNothingIsJudged) {
  auto sky = quiet_sky();
  // This removes the Moon, the second point of quiet_sky.
  sky.erase(sky.begin() + 1);
  // The second chart has no points at all and no Ascendant, and it is refused with the same
  // message.
  for (Chart chart : {chart_of(sky), chart_of({}, std::nullopt)}) {
    const auto r = horary(std::move(chart));
    ASSERT_FALSE(r.has_value());
    ASSERT_TRUE(std::holds_alternative<InvalidInput>(r.error()));
    EXPECT_EQ(std::get<InvalidInput>(r.error()).message, "chart has no Moon");
  }
}

TEST(HoraryChart, SignNamesOfLongitudes) {
  // These cases show how longitudes are normalised: 360 and 725 wrap into Aries, negatives count
  // back (-30 is Pisces), values just below a boundary stay in the lower sign, and NaN falls to
  // Aries.
  const double longitudes[] = {360.0, -0.0, 29.9999999, 30.0, -30.0, 725.0, 359.9999999, NAN};
  const std::vector<std::string_view> expected = {"Aries",  "Aries", "Aries",  "Taurus",
                                                  "Pisces", "Aries", "Pisces", "Aries"};
  EXPECT_EQ(sign_names_of_longitudes(longitudes), expected);
}

// Returns the top-level keys of an object in written order, so key order is compared too.
std::vector<std::string> keys_of(const std::string& text) {
  const auto parsed = read_json(text);
  EXPECT_TRUE(parsed.has_value());
  std::vector<std::string> keys;
  for (const JsonMember& m : parsed->as_object()->members) keys.push_back(m.key);
  return keys;
}

ChartRequest london(Moment moment) {
  ChartRequest r;
  r.moment = moment;
  r.latitude = 51.5074;
  r.longitude = -0.1278;
  return r;
}

TEST(HoraryChart, WholeQuestionOnTheEphemeris) {
  const auto r = compute_horary(testing::excerpt_kernel_set(), london(k2024Equinox), 7);
  ASSERT_TRUE(r.has_value());
  std::string text;
  JsonWriter w(text);
  horary_result_to_json(w, *r);
  std::vector<std::string> keys = keys_of(text);
  ASSERT_FALSE(keys.empty());
  // horary_data must be the last top-level key. Removing it leaves the keys that should match the
  // chart's own.
  EXPECT_EQ(keys.back(), "horary_data");
  keys.pop_back();

  // The chart part is the chart with its planetary hour, byte for byte.
  const auto chart =
      chart_with_planetary_hours(testing::excerpt_kernel_set(), london(k2024Equinox));
  ASSERT_TRUE(chart.has_value());
  std::string chart_text;
  JsonWriter cw(chart_text);
  chart_to_json(cw, *chart);
  EXPECT_EQ(keys, keys_of(chart_text));
  // This drops the chart object's closing brace, so the rest of the text is a prefix the horary
  // JSON must start with before it adds horary_data.
  chart_text.pop_back();
  EXPECT_EQ(text.substr(0, chart_text.size()), chart_text);

  const auto parsed = read_json(text);
  const JsonObject& data = *parsed->as_object()->find("horary_data")->as_object();
  std::vector<std::string> data_keys;
  for (const JsonMember& m : data.members) data_keys.push_back(m.key);
  EXPECT_EQ(data_keys, (std::vector<std::string>{"planetary_hours", "ascendant_sign",
                                                 "ascendant_degree", "traditional_asc_ruler",
                                                 "modern_asc_ruler", "is_radical", "strictures",
                                                 "moon_status", "judgment"}));
  // The planetary hours inside horary_data are written exactly as the top-level planetary_hours.
  EXPECT_EQ(write_json(*data.find("planetary_hours")),
            write_json(*parsed->as_object()->find("planetary_hours")));
}

TEST(HoraryChart, ChartErrorsAndAMissingMoon) {
  // With no kernels the chart cannot be computed, and the error is OutOfRange rather than invalid
  // input.
  const auto none = compute_horary(KernelSet{}, london(k2024Equinox), 7);
  ASSERT_FALSE(none.has_value());
  EXPECT_TRUE(std::holds_alternative<OutOfRange>(none.error()));

  ChartRequest bad_orbs = london(k2024Equinox);
  // An orb given as a string is rejected as InvalidInput before any judgment.
  bad_orbs.orb_settings = read_json(R"({"aspect_orbs": {"Trine": "wide"}})").value();
  const auto orbs = compute_horary(testing::excerpt_kernel_set(), bad_orbs, 7);
  ASSERT_FALSE(orbs.has_value());
  EXPECT_TRUE(std::holds_alternative<InvalidInput>(orbs.error()));

  const Kernel& excerpt = testing::excerpt_kernel_set().kernels[0];
  KernelSet moonless;
  // This kernel is copied from the excerpt over 40 days either side of kJd, with {301} passed to
  // the copy. The chart computed from it has no Moon, and compute_horary gives the same refusal as
  // a hand-built chart.
  push_kernel(moonless, testing::open_test_kernel(
                            testing::copy_records(excerpt.spk, kJd - 40, kJd + 40, {301}),
                            "horary_without_moon"));
  const auto r = compute_horary(moonless, london(k2024Equinox), 7);
  ASSERT_FALSE(r.has_value());
  ASSERT_TRUE(std::holds_alternative<InvalidInput>(r.error()));
  EXPECT_EQ(std::get<InvalidInput>(r.error()).message, "chart has no Moon");
}

}  // namespace
}  // namespace pv
