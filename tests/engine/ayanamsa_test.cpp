/*
 * Tests the ayanamsa lookup and evaluation. Each case asks ayanamsa_at for a key at a Julian day
 * and checks four things: the value in degrees, its degree-minute-second text, the key it echoes,
 * and the fixed precession rate of 50.291. find_ayanamsa normalises the key text by trimming
 * Unicode spaces and lower-casing, non-ASCII letters included. A key that still matches nothing
 * resolves to galcent_0sag.
 */
#include "engine/ayanamsa.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pv {
namespace {

// One evaluation: jd is a Julian day, value is degrees and text is the rounded sexagesimal form;
// for 23.857092, 0.857092 × 60 = 51.42552' and 0.42552 × 60 = 25.5" gives 23° 51' 26".
struct AyanamsaCase {
  double jd;
  const char* key;
  double value;
  const char* text;
};

// The first five rows are the worked values of the ayanamsa definition; the
// others come from tests/data/oracles/ayanamsa_values.py, an independent
// evaluation of the IAU 2006 general precession with the table's values.
const AyanamsaCase cases[] = {
    {2451545.0, "lahiri", 23.857092, "23\u00B0 51' 26\""},
    {2451545.0, "galcent_0sag", 26.846048, "26\u00B0 50' 46\""},
    {2451545.0, "j2000", 0.0, "0\u00B0 00' 00\""},
    {2460676.5, "lahiri", 24.206343, "24\u00B0 12' 23\""},
    {2460676.5, "j2000", 0.349251, "0\u00B0 20' 57\""},
    {2415020.0, "fagan_bradley", 23.34372, "23\u00B0 20' 37\""},
    {2433282.5, "lahiri", 23.158725, "23\u00B0 09' 31\""},
    {2460676.5, "true_citra", 24.188955, "24\u00B0 11' 20\""},
    {2488069.5, "galcent_0sag", 28.243157, "28\u00B0 14' 35\""},
    {2305447.5, "aldebaran_15tau", 19.176403, "19\u00B0 10' 35\""},
    {1000000.5, "j2000", 304.954211, "304\u00B0 57' 15\""},
};

TEST(AyanamsaAt, ValuesAndTexts) {
  for (const AyanamsaCase& c : cases) {
    const AyanamsaValue v = ayanamsa_at(c.jd, c.key);
    // Compared with EXPECT_EQ, so the value must come out as exactly the double nearest the
    // six-decimal figure.
    EXPECT_EQ(v.value, c.value) << c.key << " " << c.jd;
    EXPECT_EQ(v.formatted, c.text) << c.key << " " << c.jd;
    EXPECT_EQ(v.key, c.key);
    EXPECT_EQ(v.precession_rate, 50.291);
  }
}

TEST(AyanamsaAt, NamesAndFallback) {
  // "tropical" is not a key here, so it takes the fallback, which reports the fallback's own key
  // and full name.
  const AyanamsaValue v = ayanamsa_at(2451545.0, "tropical");
  EXPECT_EQ(v.key, "galcent_0sag");
  EXPECT_EQ(v.name, "Galactic Center 0\u00B0 Sagittarius");
  EXPECT_EQ(v.precession_rate, 50.291);
  EXPECT_EQ(ayanamsa_at(2451545.0, "hipparchos").name, "Hipparchos");
}

TEST(FindAyanamsa, TrimsAndLowerCases) {
  struct Case {
    std::string text;
    const char* key;
  };
  const Case keys[] = {
      {"lahiri", "lahiri"},
      {"LAHIRI", "lahiri"},
      {"  Lahiri \t", "lahiri"},
      {"\xC2\xA0LaHiRi\xE3\x80\x80", "lahiri"},  // NO-BREAK and IDEOGRAPHIC SPACE
      {"J2000", "j2000"},
      {"Fagan_Bradley", "fagan_bradley"},
      // KELVIN SIGN lower-cases to k.
      {"\xE2\x84\xAArishnamurti", "krishnamurti"},
      {"lahiri2", "galcent_0sag"},
      {"", "galcent_0sag"},
      {"tropical", "galcent_0sag"},
      {"lahi ri", "galcent_0sag"},
  };
  // Only the outer ends are trimmed, so "lahi ri" fails, and "lahiri2" shows there is no prefix
  // matching; both fall back.
  for (const Case& c : keys) EXPECT_EQ(find_ayanamsa(c.text).key, c.key) << c.text;
}

TEST(AyanamsaAt, NanDateNeverFails) {
  const AyanamsaValue v = ayanamsa_at(std::nan(""), "lahiri");
  EXPECT_TRUE(std::isnan(v.value));
  // A NaN date still gives a text, the all-zero one.
  EXPECT_EQ(v.formatted, "0\u00B0 00' 00\"");
}

}  // namespace
}  // namespace pv
