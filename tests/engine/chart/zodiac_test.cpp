/*
 * Checks how zodiac_position splits a longitude, the table of twelve signs, and the angle helpers
 * normalize_degrees and separation_degrees. Each row of position_cases names a longitude and the
 * sign index, degree, minute and symbolic degree expected for it. A parameterised gtest suite runs
 * every row, and case_name turns each row's description into its test name. Separate tests cover
 * NaN and infinite input, every row of zodiac_signs, and angles that wrap past a full turn or go
 * negative.
 */
#include "engine/chart/zodiac.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <limits>

#include "engine/base/angles.hpp"

namespace pv {
namespace {

// One row of expectations. Its what text also becomes the gtest case name after case_name rewrites
// it, and gtest rejects two parameters with the same name, so descriptions must stay distinct
// after that rewrite.
struct PositionCase {
  const char* what;
  double longitude;
  unsigned sign;
  std::int64_t degree;
  std::int64_t minute;
  // The rows give the degree plus one when the minute is nonzero, and the degree itself on an
  // exact degree, with 1 at the start of a sign. For example, 15°1′ gives 16, 15°0′ gives 15 and
  // 0°0′ gives 1.
  std::int64_t symbolic;
};

// Expected values worked by hand from the sign-degree-minute rules.
const PositionCase position_cases[] = {
    {"zero", 0.0, 0, 0, 0, 1},
    {"full turn", 360.0, 0, 0, 0, 1},
    {"negative zero", -0.0, 0, 0, 0, 1},
    {"just below zero", -0.5, 11, 29, 30, 30},
    {"minute carries into the next sign", 29.9999, 1, 0, 0, 1},
    {"minute carries into Aries", 359.9999, 0, 0, 0, 1},
    // -1e-15 normalises to 360 - 1e-15, which rounds to exactly 360.
    {"tiny negative rounds to a full turn", -1e-15, 0, 0, 0, 1},
    {"tiny negative below Aries", -1e-9, 0, 0, 0, 1},
    {"whole degree", 45.0, 1, 15, 0, 15},
    {"one minute past", 45.01, 1, 15, 1, 16},
    // Minutes that are exact ties before rounding (Python 3: the fraction
    // times 60 is exactly 30.5, 31.5, 0.5 and 59.5): ties go to even.
    {"tie rounds down to even", 0.5083333333333333, 0, 0, 30, 1},
    {"tie rounds up to even", 0.525, 0, 0, 32, 1},
    {"tie in the second degree", 1.5083333333333333, 0, 1, 30, 2},
    {"half a minute rounds to none", 0.008333333333333333, 0, 0, 0, 1},
    {"tie up to 60 carries", 0.9916666666666667, 0, 1, 0, 1},
    // Not ties: just below and just above the half minute.
    {"below a half minute", 10.0 + 30.5 / 60.0, 0, 10, 30, 11},
    {"above a half minute", 10.0 + 31.5 / 60.0, 0, 10, 32, 11},
    {"Pisces end", 359.5, 11, 29, 30, 30},
    {"large input", 725.0, 0, 5, 0, 5},
    {"negative turn and a half", -540.0, 6, 0, 0, 1},
    {"minute carries within the sign", 100.0 + 59.7 / 60.0, 3, 11, 0, 11},
};

// Empty fixture: TestWithParam only supplies GetParam, which returns each row of position_cases in
// turn.
class ZodiacPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ZodiacPositionTest, SplitsLongitude) {
  const PositionCase& c = GetParam();
  const ZodiacPosition z = zodiac_position(c.longitude);
  EXPECT_EQ(z.sign_index, c.sign);
  EXPECT_EQ(z.degree, c.degree);
  EXPECT_EQ(z.minute, c.minute);
  EXPECT_EQ(z.symbolic_degree, c.symbolic);
  // Compares pointers, so the result must address the shared zodiac_signs entry itself and not an
  // equal copy.
  EXPECT_EQ(z.sign, &zodiac_signs[c.sign]);
}

// Keeps letters and digits and maps every other character to an underscore, because gtest names
// allow only those characters; "full turn" becomes full_turn. The cast to unsigned char keeps
// isalnum defined for bytes above 0x7F.
std::string case_name(const ::testing::TestParamInfo<PositionCase>& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ZodiacPositionTest, ::testing::ValuesIn(position_cases), case_name);

// Neither NaN nor infinity may index past the table. Both land on Aries at degree 0, and NaN also
// gives minute 0 and symbolic degree 1.
TEST(ZodiacPosition, NanGivesAriesZero) {
  const ZodiacPosition z = zodiac_position(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(z.sign_index, 0u);
  EXPECT_EQ(z.degree, 0);
  EXPECT_EQ(z.minute, 0);
  EXPECT_EQ(z.symbolic_degree, 1);
  const ZodiacPosition inf = zodiac_position(std::numeric_limits<double>::infinity());
  EXPECT_EQ(inf.sign_index, 0u);
  EXPECT_EQ(inf.degree, 0);
}

// Walks all twelve signs in order and checks each name, element, modality and glyph. It also
// checks that a longitude inside each 30° sector maps back to that very table entry.
TEST(ZodiacSigns, EveryRow) {
  struct Row {
    const char* name;
    const char* element;
    const char* modality;
  };
  const Row rows[] = {
      {"Aries", "Fire", "Cardinal"},      {"Taurus", "Earth", "Fixed"},
      {"Gemini", "Air", "Mutable"},       {"Cancer", "Water", "Cardinal"},
      {"Leo", "Fire", "Fixed"},           {"Virgo", "Earth", "Mutable"},
      {"Libra", "Air", "Cardinal"},       {"Scorpio", "Water", "Fixed"},
      {"Sagittarius", "Fire", "Mutable"}, {"Capricorn", "Earth", "Cardinal"},
      {"Aquarius", "Air", "Fixed"},       {"Pisces", "Water", "Mutable"},
  };
  for (std::size_t i = 0; i < 12; ++i) {
    const ZodiacSign& s = zodiac_signs[i];
    EXPECT_EQ(s.name, rows[i].name);
    EXPECT_EQ(s.element, rows[i].element);
    EXPECT_EQ(s.modality, rows[i].modality);
    // U+2648 + i in UTF-8: E2 99 88 + i.
    const std::string glyph{'\xE2', '\x99', static_cast<char>(0x88 + i)};
    EXPECT_EQ(s.glyph, glyph) << s.name;
    // 12° into the sector keeps clear of both cusps, so this check does not depend on rounding
    // near a sign boundary.
    EXPECT_EQ(zodiac_position(30.0 * i + 12.0).sign, &s);
  }
}

// Spot checks at both ends and in the middle of the table. Every glyph must also be exactly three
// bytes long.
TEST(ZodiacSigns, Table) {
  EXPECT_EQ(zodiac_signs[0].name, "Aries");
  EXPECT_EQ(zodiac_signs[0].glyph, "\xE2\x99\x88");  // U+2648
  EXPECT_EQ(zodiac_signs[8].name, "Sagittarius");
  EXPECT_EQ(zodiac_signs[8].element, "Fire");
  EXPECT_EQ(zodiac_signs[8].modality, "Mutable");
  EXPECT_EQ(zodiac_signs[11].name, "Pisces");
  EXPECT_EQ(zodiac_signs[11].glyph, "\xE2\x99\x93");  // U+2653
  for (const ZodiacSign& s : zodiac_signs) EXPECT_EQ(s.glyph.size(), 3u);
}

struct NormalizeCase {
  double in;
  double out;
};

// Every result must lie in [0, 360) with a clear sign bit, so both -0.0 and -360.0 must come out
// as +0.0. NaN alone passes through unchanged.
TEST(Angles, NormalizeDegrees) {
  const NormalizeCase cases[] = {
      {0.0, 0.0}, {-0.0, 0.0},   {360.0, 0.0},   {-360.0, 0.0}, {370.0, 10.0},
      {-10.0, 350.0}, {-1e-15, 0.0}, {720.5, 0.5}, {359.5, 359.5},
  };
  for (const NormalizeCase& c : cases) {
    const double r = normalize_degrees(c.in);
    EXPECT_EQ(r, c.out) << c.in;
    // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign bit needs its own check.
    EXPECT_FALSE(std::signbit(r)) << c.in;
    EXPECT_LT(r, 360.0) << c.in;
  }
  EXPECT_TRUE(std::isnan(normalize_degrees(std::numeric_limits<double>::quiet_NaN())));
}

// The result is the shorter arc, the same in either argument order and unaffected by whole turns.
// For example, -10 and 730 normalise to 350 and 10, which are 20° apart.
TEST(Angles, Separation) {
  EXPECT_EQ(separation_degrees(10.0, 350.0), 20.0);
  EXPECT_EQ(separation_degrees(350.0, 10.0), 20.0);
  EXPECT_EQ(separation_degrees(0.0, 180.0), 180.0);
  EXPECT_EQ(separation_degrees(90.0, 91.5), 1.5);
  EXPECT_EQ(separation_degrees(-10.0, 730.0), 20.0);
}

}  // namespace
}  // namespace pv
