/*
 * Checks the orb-settings code by comparing serialised text. Each merge case lays user JSON over
 * the defaults with merge_orb_settings, writes the result with write_json, and compares it with
 * kDefaultEcho or with an edited copy built by default_with. The cases fix the key order of the
 * defaults, how user values replace or append entries, which fields must be objects, and the order
 * in which those fields are checked. Further tests cover the lenient number reader used for
 * fixed_star_orb, confirm that a merge never alters the defaults, and read fixed_star_orb_setting
 * from merged and unmerged objects.
 */
#include "engine/chart/orbs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

// Expected values follow the orb-settings rules; the decimal texts were
// checked with Python 3.12 float(), which reads the same literal grammar.

JsonValue json(std::string_view text) {
  // Parses the case's text. If parsing fails, the text is reported and a default-constructed
  // JsonValue is returned, so one bad literal fails its own case without stopping the loop over
  // the others.
  auto v = read_json(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : JsonValue{};
}

// Only InvalidInput carries the message the cases compare against. Any other error kind yields a
// fixed marker, so the comparison fails with a readable value.
std::string message_of(const EngineErrorKind& e) {
  const auto* invalid = std::get_if<InvalidInput>(&e);
  return invalid ? invalid->message : "(not an invalid-input error)";
}

// Comparing the written text checks keys, their order and number formatting in one step: a double
// 8.0 and an integer 8 are written differently, as the Square cases show.
std::string echo(const OrbSettings& s) { return write_json(JsonValue{s}); }

// The exact text of the defaults: four scalar settings, then the aspect and planet tables in this
// key order, then fixed_star_orb last. The merge cases expect user keys to keep these places.
const std::string kDefaultEcho =
    R"({"method":"moiety_hybrid","include_minor_aspects":false,"include_chiron":false,)"
    R"("include_lilith":false,"aspect_orbs":{"Conjunction":8.0,"Sextile":6.0,"Square":7.0,)"
    R"("Trine":8.0,"Opposition":8.0,"Semi-Sextile":2.5,"Quincunx":3.0},"planet_orbs":{)"
    R"("Sun":15.0,"Moon":12.0,"Mercury":7.0,"Venus":7.0,"Mars":8.0,"Jupiter":9.0,)"
    R"("Saturn":9.0,"Uranus":5.0,"Neptune":5.0,"Pluto":5.0,"North Node":5.0,)"
    R"("South Node":5.0,"Chiron":5.0,"Lilith":5.0,"Ascendant":5.0,"Midheaven":5.0},)"
    R"("fixed_star_orb":1.5})";

// The default echo with some of its texts replaced.
std::string default_with(std::vector<std::pair<std::string, std::string>> edits) {
  // Each edit replaces only the first occurrence of its text, so each pattern must be unique in
  // the text built so far. Edits run in sequence, and each one sees the earlier replacements.
  // Anchoring on a closing brace, as with "Quincunx":3.0}, appends a key at the end of one table.
  // A pattern that is not found fails the test and leaves the text unchanged.
  std::string s = kDefaultEcho;
  for (const auto& [from, to] : edits) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
  }
  return s;
}

TEST(DefaultOrbSettings, KeysAndValuesInOrder) {
  EXPECT_EQ(echo(default_orb_settings()), kDefaultEcho);
}

struct MergeCase {
  const char* what;
  std::optional<std::string> user;  // JSON text; nullopt: no settings given
  std::string expected;             // the echo, or the error message
  // Chooses how expected is read: false compares the merged echo, true compares the error message.
  bool fails = false;
};

// A top level that is not an object is ignored, the three include flags never change, method is
// copied whatever its type, and table entries are copied unchecked. fixed_star_orb is read
// leniently and stored as a double, with infinity and NaN written as null. Errors quote the
// offending value as JSON. fixed_star_orb is checked before aspect_orbs, and aspect_orbs before
// planet_orbs.
TEST(MergeOrbSettings, EchoOrError) {
  const MergeCase cases[] = {
      {"no settings", std::nullopt, kDefaultEcho},
      {"empty object", "{}", kDefaultEcho},
      {"a list is ignored", "[1,2]", kDefaultEcho},
      {"a number is ignored", "5", kDefaultEcho},
      {"null is ignored", "null", kDefaultEcho},
      {"include flags stay false",
       R"({"include_minor_aspects":true,"include_chiron":true,"include_lilith":true})",
       kDefaultEcho},
      {"unknown keys are ignored", R"({"colour":"red","fixed_star_orb":1.5})", kDefaultEcho},
      {"Square replaced in place, extra key appended",
       R"({"aspect_orbs":{"Extra":1,"Square":5}})",
       default_with({{R"("Square":7.0)", R"("Square":5)"},
                     {R"("Quincunx":3.0})", R"("Quincunx":3.0,"Extra":1})"}})},
      {"planet orbs copied unchecked",
       R"({"planet_orbs":{"Moon":"wide","Vesta":null,"Sun":[1]}})",
       default_with({{R"("Sun":15.0,"Moon":12.0)", R"("Sun":[1],"Moon":"wide")"},
                     {R"("Midheaven":5.0})", R"("Midheaven":5.0,"Vesta":null})"}})},
      {"method of any type keeps its place", R"({"fixed_star_orb":2,"method":3})",
       default_with({{R"("moiety_hybrid")", "3"}, {R"("fixed_star_orb":1.5)",
                                                   R"("fixed_star_orb":2.0)"}})},
      {"method null", R"({"method":null})", default_with({{R"("moiety_hybrid")", "null"}})},
      {"fixed-star orb text with blanks and underscore", R"({"fixed_star_orb":" 2_0 "})",
       default_with({{R"("fixed_star_orb":1.5)", R"("fixed_star_orb":20.0)"}})},
      {"fixed-star orb true", R"({"fixed_star_orb":true})",
       default_with({{R"("fixed_star_orb":1.5)", R"("fixed_star_orb":1.0)"}})},
      {"fixed-star orb inf stored as null", R"({"fixed_star_orb":"inf"})",
       default_with({{R"("fixed_star_orb":1.5)", R"("fixed_star_orb":null)"}})},
      {"fixed-star orb nan stored as null", R"({"fixed_star_orb":"NaN"})",
       default_with({{R"("fixed_star_orb":1.5)", R"("fixed_star_orb":null)"}})},
      {"bad Trine text merges", R"({"aspect_orbs":{"Trine":"wide"}})",
       default_with({{R"("Trine":8.0)", R"("Trine":"wide")"}})},
      {"planet_orbs empty list", R"({"planet_orbs":[]})", "planet_orbs must be an object, got []",
       true},
      {"aspect_orbs number", R"({"aspect_orbs":5})", "aspect_orbs must be an object, got 5", true},
      {"aspect_orbs text written as JSON", R"({"aspect_orbs":"a\"b"})",
       R"(aspect_orbs must be an object, got "a\"b")", true},
      {"aspect_orbs null", R"({"aspect_orbs":null})", "aspect_orbs must be an object, got null",
       true},
      {"fixed-star orb text unchanged in the error", R"({"fixed_star_orb":" wide_ "})",
       "not a number:  wide_ ", true},
      {"fixed-star orb read before the tables",
       R"({"planet_orbs":1,"aspect_orbs":2,"fixed_star_orb":[3]})", "not a number: [3]", true},
      {"aspect orbs checked before planet orbs", R"({"planet_orbs":1,"aspect_orbs":2})",
       "aspect_orbs must be an object, got 2", true},
      {"planet orbs checked after good aspect orbs",
       R"({"aspect_orbs":{"Square":1},"planet_orbs":{"a":[true]}})",
       default_with({{R"("Square":7.0)", R"("Square":1)"},
                     {R"("Midheaven":5.0})", R"("Midheaven":5.0,"a":[true]})"}})},
      {"planet orbs text after good aspect orbs",
       R"({"aspect_orbs":{"Square":1},"planet_orbs":"x"})",
       R"(planet_orbs must be an object, got "x")", true},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<JsonValue> user;
    // Without text the optional stays empty, which is the no-settings case; that is a different
    // input from JSON null.
    if (c.user) user = json(*c.user);
    const Result<OrbSettings> merged = merge_orb_settings(user);
    if (c.fails) {
      ASSERT_FALSE(merged.has_value());
      EXPECT_EQ(message_of(merged.error()), c.expected);
    } else {
      // The streamed message is only built when the assertion fails, so error() is only called on
      // a failed result.
      ASSERT_TRUE(merged.has_value()) << message_of(merged.error());
      EXPECT_EQ(echo(*merged), c.expected);
    }
  }
}

// Clearing the merged object shows it shares nothing with the defaults: afterwards both the
// defaults and a merge with nullptr still echo in full.
TEST(MergeOrbSettings, EachMergeIsAFreshObject) {
  const JsonValue user = json(R"({"aspect_orbs":{"Square":1}})");
  Result<OrbSettings> first = merge_orb_settings(&user);
  ASSERT_TRUE(first.has_value());
  first->members.clear();
  EXPECT_EQ(echo(default_orb_settings()), kDefaultEcho);
  EXPECT_EQ(echo(*merge_orb_settings(nullptr)), kDefaultEcho);
}

// A large user table merges in one pass: defaults keep their places with
// the user's values, new keys follow in the user's order.
TEST(MergeOrbSettings, LargeTablesKeepOrderAndReplaceInPlace) {
  std::string text = R"({"aspect_orbs":{)";
  // Builds n new keys, then Square, then a second "extra 7" whose value "seven" must replace the
  // first one in place rather than add a key.
  constexpr int n = 100000;
  for (int i = 0; i < n; ++i) text += "\"extra " + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("Square":5,"extra 7":"seven"}})";
  const JsonValue user = json(text);
  const Result<OrbSettings> merged = merge_orb_settings(&user);
  ASSERT_TRUE(merged.has_value()) << message_of(merged.error());
  const JsonObject& table = *merged->find("aspect_orbs")->as_object();
  // Seven defaults plus n new keys; the repeated "extra 7" and the default Square add nothing.
  ASSERT_EQ(table.members.size(), 7u + n);
  // Square keeps its default index 2 but holds the user's integer 5, not a double.
  EXPECT_EQ(table.members[2].key, "Square");
  EXPECT_EQ(std::get<std::int64_t>(table.members[2].value.data), 5);
  // New keys start after the seven defaults, so "extra i" sits at index 7 + i; "extra 7" is at 14
  // and holds the later value.
  EXPECT_EQ(table.members[7].key, "extra 0");
  EXPECT_EQ(*table.members[14].value.as_string(), "seven");
  EXPECT_EQ(table.members[7 + n - 1].key, "extra " + std::to_string(n - 1));
}

struct NumberCase {
  const char* what;
  std::string json_text;
  // When error is set, expected is ignored.
  double expected;  // NaN: expect NaN
  std::optional<std::string> error = std::nullopt;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Accepted inputs: true and false as 1 and 0; integers beyond the signed 64-bit range rounded to
// the nearest double (18446744073709551615 gives 2^64); text trimmed of ASCII and Unicode blanks,
// with underscores dropped anywhere. The words inf, infinity and nan match in ASCII letters of
// either case only. Failures quote text as given before trimming, and other values as compact
// JSON.
TEST(LenientNumber, ReadsOrRefuses) {
  const NumberCase cases[] = {
      {"true", "true", 1.0},
      {"false", "false", 0.0},
      {"integer", "7", 7.0},
      {"largest integer", "9223372036854775807", 9223372036854775807.0},
      {"integer above the signed range", "9223372036854775809", 9223372036854775808.0},
      {"largest unsigned integer", "18446744073709551615", 18446744073709551616.0},
      {"float", "-2.5", -2.5},
      {"plain text", R"("123.5")", 123.5},
      {"trailing point", R"("1.")", 1.0},
      {"fraction alone", R"(".5")", 0.5},
      {"signed fraction alone", R"("+.5")", 0.5},
      {"negative fraction alone", R"("-.25")", -0.25},
      {"point before exponent", R"("1.e3")", 1000.0},
      {"capital exponent", R"("2.5E-3")", 0.0025},
      {"signed exponent", R"("1e+5")", 1e5},
      {"underscores between digits", R"("1_000_000")", 1e6},
      {"underscores anywhere", R"("_1__2_._5_")", 12.5},
      {"ASCII blanks", "\"\\t\\n -2.5e-3 \\r\"", -0.0025},
      {"Unicode blanks", R"("\u00a0\u3000 42\u2003\u205f")", 42.0},
      {"leading zeros", R"("000123")", 123.0},
      {"negative zero", R"("-0")", -0.0},
      {"inf", R"("inf")", kInf},
      {"+inf", R"("+inf")", kInf},
      {"upper-case infinity", R"(" INFINITY ")", kInf},
      {"+infinity", R"("+Infinity")", kInf},
      {"-inf", R"("-inf")", -kInf},
      {"-infinity", R"("-infinity")", -kInf},
      {"underscore inside a word", R"("i_n_f")", kInf},
      {"nan", R"("nan")", kNaN},
      {"+nan", R"("+NaN")", kNaN},
      {"-nan", R"("-nan")", kNaN},
      {"overflow to infinity", R"("1e400")", kInf},
      {"negative overflow", R"("-1e400")", -kInf},
      {"long mantissa overflow", R"("0.001e312")", kInf},
      {"just below overflow", R"("0.00001e313")", 1e308},
      {"underflow to zero", R"("1e-400")", 0.0},
      {"small mantissa underflow", R"("1000e-330")", 0.0},
      {"huge exponent", R"("1e99999999999999999999")", kInf},
      {"zero with huge exponent", R"("0e99999999999999999999")", 0.0},
      {"smallest subnormal", R"("5e-324")", 5e-324},
      {"a lone point", R"(".")", 0, "not a number: ."},
      {"exponent alone", R"("e5")", 0, "not a number: e5"},
      {"exponent without digits", R"("1e")", 0, "not a number: 1e"},
      {"exponent sign without digits", R"("1e+")", 0, "not a number: 1e+"},
      {"empty text", R"("")", 0, "not a number: "},
      {"blanks only", R"("   ")", 0, "not a number:    "},
      {"underscores only", R"("__")", 0, "not a number: __"},
      {"two signs", R"("+-1")", 0, "not a number: +-1"},
      {"inner blank", R"("1 2")", 0, "not a number: 1 2"},
      {"hexadecimal", R"("0x10")", 0, "not a number: 0x10"},
      {"comma decimal", R"("1,5")", 0, "not a number: 1,5"},
      {"truncated word", R"("infinit")", 0, "not a number: infinit"},
      {"signed words only as listed", R"("--inf")", 0, "not a number: --inf"},
      {"text kept before trimming", R"(" abc ")", 0, "not a number:  abc "},
      {"embedded NUL is a character", R"("1\u0000")", 0, std::string("not a number: 1\0", 16)},
      {"non-ASCII capital I is no i", R"("\u0130NF")", 0, "not a number: \xC4\xB0NF"},
      {"full-width capitals are no word", R"("\uff29\uff2e\uff26")", 0,
       "not a number: \xEF\xBC\xA9\xEF\xBC\xAE\xEF\xBC\xA6"},
      {"Kelvin sign is no letter of a number", R"("1\u212a")", 0, "not a number: 1\xE2\x84\xAA"},
      {"full-width digits are no digits", R"("\uff11")", 0, "not a number: \xEF\xBC\x91"},
      {"null", "null", 0, "not a number: null"},
      {"array", "[1, 2]", 0, "not a number: [1,2]"},
      {"object", R"({"a": 1})", 0, R"(not a number: {"a":1})"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<double> x = lenient_number(json(c.json_text));
    if (c.error) {
      // On an unexpected success, the streamed *x shows what was read.
      ASSERT_FALSE(x.has_value()) << *x;
      EXPECT_EQ(message_of(x.error()), *c.error);
    } else if (std::isnan(c.expected)) {
      ASSERT_TRUE(x.has_value()) << message_of(x.error());
      EXPECT_TRUE(std::isnan(*x));
    } else {
      ASSERT_TRUE(x.has_value()) << message_of(x.error());
      // -0.0 equals 0.0, so the sign bit is checked separately to tell negative zero from zero.
      EXPECT_EQ(*x, c.expected);
      EXPECT_EQ(std::signbit(*x), std::signbit(c.expected));
    }
  }
}

TEST(FixedStarOrbSetting, ReadsTheMergedValue) {
  EXPECT_EQ(*fixed_star_orb_setting(default_orb_settings()), 1.5);

  const JsonValue two = json(R"({"fixed_star_orb":"2"})");
  EXPECT_EQ(*fixed_star_orb_setting(*merge_orb_settings(&two)), 2.0);

  // "inf" is merged as null, which then fails as a number.
  const JsonValue inf = json(R"({"fixed_star_orb":"inf"})");
  const Result<double> orb = fixed_star_orb_setting(*merge_orb_settings(&inf));
  ASSERT_FALSE(orb.has_value());
  EXPECT_EQ(message_of(orb.error()), "not a number: null");

  // An object without the key (not a merged one) falls back to 1.5; a text
  // that was never merged is still read leniently.
  EXPECT_EQ(*fixed_star_orb_setting(OrbSettings{}), 1.5);
  const JsonValue raw = json(R"({"fixed_star_orb":" 3_5 "})");
  // Blanks and underscores are dropped before reading, so " 3_5 " reads as 35.
  EXPECT_EQ(*fixed_star_orb_setting(*raw.as_object()), 35.0);
}

}  // namespace
}  // namespace pv
