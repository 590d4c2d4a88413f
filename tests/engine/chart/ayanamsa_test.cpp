/*
 * Checks ayanamsa lookup and evaluation. find_ayanamsa resolves a free-form key to a row of the
 * ayanamsa table. ayanamsa_at evaluates that row at a Julian day into a value, its
 * degree-minute-second text, the row's key and name, and a precession rate. ayanamsa_degrees gives
 * the bare value for a row already found. Every double is compared with EXPECT_EQ, so results must
 * match the expected numbers exactly, not within a tolerance.
 */
#include "engine/chart/ayanamsa.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pv {
namespace {

// One expected evaluation. The text rounds seconds and pads minutes and seconds to two digits:
// 23.857092 degrees has 0.857092 × 60 = 51.4255 minutes, so 51', and 0.4255 × 60 = 25.53 seconds,
// so 26".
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
    // A worked check across two rows: at JD 2460676.5, lahiri exceeds its J2000.0 value of
    // 23.857092 by 0.349251, which is exactly what the j2000 row gives on that date.
    const AyanamsaValue v = ayanamsa_at(c.jd, c.key);
    EXPECT_EQ(v.value, c.value) << c.key << " " << c.jd;
    EXPECT_EQ(v.formatted, c.text) << c.key << " " << c.jd;
    EXPECT_EQ(v.key, c.key);
    // Every key and date in the table reports the same rate, 50.291.
    EXPECT_EQ(v.precession_rate, 50.291);
  }
}

// Every row of the table: its name, its J2000.0 value, and its rate, which
// shows in the sixth decimal ten centuries after J2000.0 and five before.
// Values and texts from tests/data/oracles/ayanamsa_table.py.
TEST(AyanamsaAt, EveryRowOfTheTable) {
  // The two far dates are J2000.0 plus 365250 days and J2000.0 minus 182625 days.
  struct Row {
    const char* key;
    const char* name;
    double at_j2000;
    double later;  // JD 2816795.0
    const char* later_text;
    double earlier;  // JD 2268920.0
    const char* earlier_text;
  };
  const Row rows[] = {
      {"lahiri", "Lahiri (Chitra Paksha)", 23.857092, 37.856627, "37\u00B0 51' 24\"", 16.880325,
       "16\u00B0 52' 49\""},
      {"fagan_bradley", "Fagan-Bradley", 24.7403, 38.739835, "38\u00B0 44' 23\"", 17.763533,
       "17\u00B0 45' 49\""},
      {"krishnamurti", "Krishnamurti (KP)", 23.76024, 37.759778, "37\u00B0 45' 35\"", 16.783472,
       "16\u00B0 47' 00\""},
      {"raman", "B.V. Raman", 22.410791, 36.410329, "36\u00B0 24' 37\"", 15.434023,
       "15\u00B0 26' 02\""},
      {"true_citra", "True Chitra", 23.840017, 37.827044, "37\u00B0 49' 37\"", 16.869504,
       "16\u00B0 52' 10\""},
      {"yukteshwar", "Sri Yukteswar", 22.478803, 36.478341, "36\u00B0 28' 42\"", 15.502035,
       "15\u00B0 30' 07\""},
      {"deluce", "De Luce", 27.815753, 41.81524, "41\u00B0 48' 55\"", 20.83901,
       "20\u00B0 50' 20\""},
      {"ushashashi", "Usha-Shashi", 20.057541, 34.057079, "34\u00B0 03' 25\"", 13.080773,
       "13\u00B0 04' 51\""},
      {"jn_bhasin", "J.N. Bhasin", 22.762137, 36.761675, "36\u00B0 45' 42\"", 15.785369,
       "15\u00B0 47' 07\""},
      {"aldebaran_15tau", "Aldebaran 15\u00B0 Taurus", 24.758924, 38.758401, "38\u00B0 45' 30\"",
       17.782186, "17\u00B0 46' 56\""},
      {"hipparchos", "Hipparchos", 20.247788, 34.247262, "34\u00B0 14' 50\"", 13.271051,
       "13\u00B0 16' 16\""},
      {"sassanian", "Sassanian", 19.992959, 33.99249, "33\u00B0 59' 33\"", 13.016194,
       "13\u00B0 00' 58\""},
      {"galcent_0sag", "Galactic Center 0\u00B0 Sagittarius", 26.846048, 40.844919,
       "40\u00B0 50' 42\"", 19.869613, "19\u00B0 52' 11\""},
      {"j2000", "J2000.0 Epoch", 0.0, 13.99954, "13\u00B0 59' 58\"", 353.023231,
       "353\u00B0 01' 24\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    const Ayanamsa& row = find_ayanamsa(r.key);
    EXPECT_EQ(row.key, r.key);
    EXPECT_EQ(row.name, r.name);
    // At JD 2451545.0, ayanamsa_at must return value_j2000 unchanged, with no drift from the
    // evaluation.
    EXPECT_EQ(row.value_j2000, r.at_j2000);
    EXPECT_EQ(ayanamsa_at(2451545.0, r.key).value, r.at_j2000);
    const AyanamsaValue later = ayanamsa_at(2816795.0, r.key);
    EXPECT_EQ(later.value, r.later);
    EXPECT_EQ(later.formatted, r.later_text);
    EXPECT_EQ(later.name, r.name);
    // Values stay within 0 to 360: the j2000 row five centuries back gives 353.023231 rather than
    // about -6.976769.
    const AyanamsaValue earlier = ayanamsa_at(2268920.0, r.key);
    EXPECT_EQ(earlier.value, r.earlier);
    EXPECT_EQ(earlier.formatted, r.earlier_text);
  }
}

// An unknown key such as tropical is not an error; it gives the galcent_0sag row, with that row's
// name and the usual rate.
TEST(AyanamsaAt, NamesAndFallback) {
  const AyanamsaValue v = ayanamsa_at(2451545.0, "tropical");
  EXPECT_EQ(v.key, "galcent_0sag");
  EXPECT_EQ(v.name, "Galactic Center 0\u00B0 Sagittarius");
  EXPECT_EQ(v.precession_rate, 50.291);
  EXPECT_EQ(ayanamsa_at(2451545.0, "hipparchos").name, "Hipparchos");
}

// Only leading and trailing whitespace is stripped, Unicode spaces included, and lower-casing
// reaches beyond ASCII. A space inside the key, a trailing suffix or an empty string matches no
// row and falls back to galcent_0sag.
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
  for (const Case& c : keys) EXPECT_EQ(find_ayanamsa(c.text).key, c.key) << c.text;
}

// A NaN Julian day carries through to a NaN value, while the text shows the zero angle instead of
// failing.
TEST(AyanamsaAt, NanDateNeverFails) {
  const AyanamsaValue v = ayanamsa_at(std::nan(""), "lahiri");
  EXPECT_TRUE(std::isnan(v.value));
  EXPECT_EQ(v.formatted, "0\u00B0 00' 00\"");
}

// For a row found by key, ayanamsa_degrees must give the same double as ayanamsa_at, including at
// a date with a quarter-day fraction.
TEST(AyanamsaDegrees, IsTheValueOfAyanamsaAt) {
  for (std::string_view key : {"lahiri", "fagan_bradley", "galcent_0sag", "raman"}) {
    for (double jd : {2415020.5, 2451545.0, 2460400.25, 2488070.0}) {
      EXPECT_EQ(ayanamsa_degrees(jd, find_ayanamsa(key)), ayanamsa_at(jd, key).value)
          << key << " " << jd;
    }
  }
}

}  // namespace
}  // namespace pv
