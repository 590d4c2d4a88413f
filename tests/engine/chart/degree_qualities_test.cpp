/*
 * Checks the table of degree qualities. lookup_degree_qualities turns a longitude into its sign,
 * its 1-based degree within the sign, and that degree's gender, light and marks.
 * degree_quality_rows exposes the sign rows of runs and marked degrees that the lookup reads.
 * Lookup cases run as a parameterized suite, and the JSON writers are compared as exact text.
 */
#include "engine/chart/degree_qualities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// degree is 1-based and taken without rounding: 29.9999 is degree 30 of Aries, not the first
// degree of Taurus.
struct LookupCase {
  const char* what;
  double longitude;
  std::string_view sign;
  unsigned degree;
  std::string_view gender;
  std::string_view light;
  bool pitted;
  bool azimene;
  bool fortune;
};

// Expected qualities read by hand from Lilly's table of the degrees.
const LookupCase lookup_cases[] = {
    {"zero", 0.0, "Aries", 1, "masculine", "dark", false, false, false},
    {"fortune degree", 18.2, "Aries", 19, "feminine", "light", false, false, true},
    {"last degree of a run", 19.5, "Aries", 20, "feminine", "light", false, false, false},
    {"azimene degree", 39.0, "Taurus", 10, "masculine", "void", false, true, false},
    {"below zero", -1.0, "Pisces", 30, "masculine", "dark", false, false, false},
    {"full turn", 360.0, "Aries", 1, "masculine", "dark", false, false, false},
    {"two turns", 720.0, "Aries", 1, "masculine", "dark", false, false, false},
    {"not rounded into the next sign", 29.9999, "Aries", 30, "masculine", "void", false, false,
     false},
    // -1e-15 + 360 rounds to exactly 360, which is Aries, not a thirteenth sign.
    {"tiny negative is Aries", -1e-15, "Aries", 1, "masculine", "dark", false, false, false},
    {"pitted degree", 5.5, "Aries", 6, "masculine", "light", true, false, false},
    {"Pisces pitted", 11.0 * 30.0 + 27.5, "Pisces", 28, "feminine", "light", true, false,
     false},
    {"Cancer azimene and pitted", 90.0 + 11.0, "Cancer", 12, "feminine", "light", true, true,
     false},
    {"Capricorn smoky", 270.0 + 14.0, "Capricorn", 15, "feminine", "smoky", false, false,
     false},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), "Aries", 1, "masculine", "dark", false,
     false, false},
};

// Longitudes wrap into 0 to 360, so -1.0 is the last degree of Pisces and 360 or 720 is the first
// of Aries; a NaN longitude gives the first degree of Aries.
class DegreeQualityLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DegreeQualityLookupTest, FindsTheDegree) {
  const LookupCase& c = GetParam();
  const DegreeQualities q = lookup_degree_qualities(c.longitude);
  EXPECT_EQ(q.sign, c.sign);
  EXPECT_EQ(q.degree, c.degree);
  EXPECT_EQ(q.gender, c.gender);
  EXPECT_EQ(q.light, c.light);
  EXPECT_EQ(q.pitted, c.pitted);
  EXPECT_EQ(q.azimene, c.azimene);
  EXPECT_EQ(q.fortune, c.fortune);
}

// Test names may hold only letters, digits and underscores, so every other character of the case
// label becomes an underscore, as fortune degree becomes fortune_degree.
INSTANTIATE_TEST_SUITE_P(Cases, DegreeQualityLookupTest, ::testing::ValuesIn(lookup_cases),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A run covers the degrees after the previous run's end, up to and including its own end, so ends
// must rise strictly and the last must be 30. In Aries the light run ending at 20 covers degrees
// 17 to 20, which is why 19.5, degree 20, reads light.
TEST(DegreeQualityTable, EveryRowCoversThirtyDegrees) {
  const auto rows = degree_quality_rows();
  const std::string_view signs[] = {"Aries", "Taurus",  "Gemini",      "Cancer",
                                    "Leo",   "Virgo",   "Libra",       "Scorpio",
                                    "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].sign, signs[i]);
    for (auto runs : {rows[i].gender(), rows[i].light()}) {
      ASSERT_FALSE(runs.empty());
      unsigned last = 0;
      for (const DegreeQualityRun& run : runs) {
        EXPECT_GT(run.end, last) << rows[i].sign;
        last = run.end;
      }
      EXPECT_EQ(last, 30u) << rows[i].sign;
    }
  }
}

TEST(DegreeQualityTable, CountsOfTheMarks) {
  // Totals counted by hand over the twelve rows of the published table.
  std::size_t pitted = 0, azimene = 0, fortune = 0;
  // Marks are lists of single degrees, so their sizes add up to the number of marked degrees.
  for (const DegreeQualityRow& row : degree_quality_rows()) {
    pitted += row.pitted().size();
    azimene += row.azimene().size();
    fortune += row.fortune().size();
  }
  EXPECT_EQ(pitted, 61u);
  EXPECT_EQ(azimene, 28u);
  EXPECT_EQ(fortune, 35u);
}

// Runs are written as pairs of quality and end, marks as lists of degree numbers, and an unmarked
// list such as Aries azimene as an empty array.
TEST(DegreeQualityJson, AriesRow) {
  std::string out;
  JsonWriter w(out);
  degree_quality_row_to_json(w, degree_quality_rows()[0]);
  EXPECT_EQ(out,
            R"({"sign":"Aries","gender":[{"quality":"masculine","end":8},)"
            R"({"quality":"feminine","end":9},{"quality":"masculine","end":15},)"
            R"({"quality":"feminine","end":22},{"quality":"masculine","end":30}],)"
            R"("light":[{"quality":"dark","end":3},{"quality":"light","end":8},)"
            R"({"quality":"dark","end":16},{"quality":"light","end":20},)"
            R"({"quality":"void","end":24},{"quality":"light","end":29},)"
            R"({"quality":"void","end":30}],"pitted":[6,11,16,23,29],"azimene":[],)"
            R"("fortune":[19]})");
}

// 39.0 is 9 degrees into Taurus, so it is degree 10, which carries the azimene mark.
TEST(DegreeQualityJson, OneDegree) {
  std::string out;
  JsonWriter w(out);
  degree_qualities_to_json(w, lookup_degree_qualities(39.0));
  EXPECT_EQ(out,
            R"({"sign":"Taurus","degree":10,"gender":"masculine","light":"void",)"
            R"("pitted":false,"azimene":true,"fortune":false})");
}

}  // namespace
}  // namespace pv
