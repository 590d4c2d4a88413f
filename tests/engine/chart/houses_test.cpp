#include "engine/chart/houses.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

// The angular difference of two longitudes, signed, in (-180, 180].
double diff(double a, double b) { return std::remainder(a - b, 360.0); }

void expect_in_range(const HouseCusps& h) {
  for (double c : h.cusp) {
    EXPECT_GE(c, 0.0);
    EXPECT_LT(c, 360.0);
  }
  EXPECT_GE(h.ascendant, 0.0);
  EXPECT_LT(h.ascendant, 360.0);
  EXPECT_GE(h.midheaven, 0.0);
  EXPECT_LT(h.midheaven, 360.0);
}

// tests/data/house_cusps.csv holds the eleven systems at latitudes 0, 45, 60,
// 70 and -33.87 for three moments (one sidereal), computed by
// tests/data/oracles/house_cusps.py straight from the house formulas. That
// script also checked the formulas against pyswisseph 2.10.03 houses_armc at
// the same RAMC and obliquity: within 1e-13 deg for every system but
// Placidus (within 8.4e-7 deg, the engine's 1e-8 rad stop) wherever the two
// agree on the method (not at 70 deg, where Swiss Ephemeris turns the
// Ascendant and refuses Placidus and Koch).
TEST(HouseCusps, MatchTheReferenceTable) {
  std::ifstream in(std::string(PV_TEST_DATA_DIR) + "/house_cusps.csv");
  ASSERT_TRUE(in) << "missing house_cusps.csv";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
    ASSERT_EQ(f.size(), 20u) << line;
    const double jd = std::stod(f[0]), st = std::stod(f[1]), lat = std::stod(f[2]);
    const double lon = std::stod(f[3]), offset = std::stod(f[5]);
    const HouseCusps h = house_cusps(jd, st, lat, lon, house_system_index(f[4]), offset);
    const std::string where = f[4] + " at latitude " + f[2] + ", jd " + f[0];
    for (int k = 0; k < 12; ++k) {
      EXPECT_NEAR(diff(h.cusp[k], std::stod(f[6 + k])), 0.0, 1e-9) << where << " cusp " << k + 1;
    }
    EXPECT_NEAR(diff(h.ascendant, std::stod(f[18])), 0.0, 1e-9) << where;
    EXPECT_NEAR(diff(h.midheaven, std::stod(f[19])), 0.0, 1e-9) << where;
    expect_in_range(h);
    ++rows;
  }
  EXPECT_EQ(rows, 165);
}

TEST(HouseSystemIndex, Letters) {
  struct Case {
    std::string code;
    HouseSystem system;
  };
  const Case cases[] = {
      {"P", HouseSystem::Placidus},     {"p", HouseSystem::Placidus},
      {"", HouseSystem::Placidus},      {"X", HouseSystem::Placidus},
      {"placidus", HouseSystem::Placidus}, {" K", HouseSystem::Placidus},
      {"koch", HouseSystem::Koch},      {"K", HouseSystem::Koch},
      {"r", HouseSystem::Regiomontanus}, {"C", HouseSystem::Campanus},
      {"t", HouseSystem::Topocentric},  {"B", HouseSystem::Alcabitius},
      {"m", HouseSystem::Morinus},      {"O", HouseSystem::Porphyry},
      {"e", HouseSystem::Equal},        {"V", HouseSystem::Vehlow},
      {"w", HouseSystem::WholeSign},    {"Whole", HouseSystem::WholeSign},
      // Non-ASCII first characters are never letters of the table, even
      // when they fold to one (KELVIN SIGN, fullwidth W).
      {"\xE2\x84\xAA", HouseSystem::Placidus}, {"\xEF\xBC\xB7", HouseSystem::Placidus},
  };
  for (const Case& c : cases) EXPECT_EQ(house_system_index(c.code), c.system) << c.code;
}

// Sidereal time 0 h at longitude 0: RAMC 0.
constexpr double j2000 = 2451545.0;

TEST(HouseCusps, EquatorAtRamcZero) {
  const HouseCusps h = house_cusps(j2000, 0.0, 0.0, 0.0, HouseSystem::Placidus, 0.0);
  EXPECT_NEAR(h.midheaven, 0.0, 1e-12);
  EXPECT_NEAR(h.ascendant, 90.0, 1e-12);
  EXPECT_EQ(zodiac_position(h.ascendant).sign->name, "Cancer");
}

TEST(HouseCusps, KochBecomesPorphyryInsidePolarCircle) {
  const double st = 7.3, lon = 12.0;
  const HouseCusps koch70 = house_cusps(j2000, st, 70.0, lon, HouseSystem::Koch, 0.0);
  const HouseCusps porphyry70 = house_cusps(j2000, st, 70.0, lon, HouseSystem::Porphyry, 0.0);
  EXPECT_EQ(koch70.cusp, porphyry70.cusp);
  const HouseCusps koch_south = house_cusps(j2000, st, -67.0, lon, HouseSystem::Koch, 0.0);
  const HouseCusps porphyry_south = house_cusps(j2000, st, -67.0, lon, HouseSystem::Porphyry, 0.0);
  EXPECT_EQ(koch_south.cusp, porphyry_south.cusp);
  const HouseCusps koch60 = house_cusps(j2000, st, 60.0, lon, HouseSystem::Koch, 0.0);
  const HouseCusps porphyry60 = house_cusps(j2000, st, 60.0, lon, HouseSystem::Porphyry, 0.0);
  double largest = 0.0;
  for (int k = 0; k < 12; ++k) {
    largest = std::max(largest, std::fabs(diff(koch60.cusp[k], porphyry60.cusp[k])));
  }
  EXPECT_GT(largest, 0.05);
  EXPECT_EQ(koch60.cusp[0], koch60.ascendant);
  EXPECT_EQ(koch60.cusp[9], koch60.midheaven);
}

TEST(HouseCusps, EqualStartsAtTheAscendant) {
  const HouseCusps h = house_cusps(j2000, 3.1, 51.5, -0.13, HouseSystem::Equal, 0.0);
  EXPECT_EQ(h.cusp[0], h.ascendant);
  EXPECT_NEAR(diff(h.cusp[9], h.ascendant + 270.0), 0.0, 1e-12);
  EXPECT_GT(std::fabs(diff(h.cusp[9], h.midheaven)), 1.0);
}

// Finds the sidereal time (hours) whose Ascendant at the latitude is the
// wanted longitude, by bisection on the Ascendant's steady rise.
double sidereal_time_for_ascendant(double asc, double latitude) {
  double lo = 0.0, hi = 24.0;
  const auto f = [&](double st) {
    return diff(house_cusps(j2000, st, latitude, 0.0, HouseSystem::Equal, 0.0).ascendant, asc);
  };
  // Start from a bracket where the sign changes from negative to positive.
  for (int i = 0; i < 96; ++i) {
    const double a = i * 0.25, b = a + 0.25;
    if (f(a) <= 0.0 && f(b) > 0.0 && f(b) - f(a) < 90.0) {
      lo = a;
      hi = b;
      break;
    }
  }
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) <= 0.0 ? lo : hi) = mid;
  }
  return lo;
}

TEST(HouseCusps, VehlowCentresTheAscendant) {
  const double st = sidereal_time_for_ascendant(100.0, 40.0);
  const HouseCusps h = house_cusps(j2000, st, 40.0, 0.0, HouseSystem::Vehlow, 0.0);
  EXPECT_NEAR(h.ascendant, 100.0, 1e-9);
  EXPECT_NEAR(h.cusp[0], 85.0, 1e-9);
  EXPECT_NEAR(h.cusp[1], 115.0, 1e-9);
}

TEST(HouseCusps, WholeSignTropicalAndSidereal) {
  const double st = sidereal_time_for_ascendant(45.0, 40.0);
  const HouseCusps h = house_cusps(j2000, st, 40.0, 0.0, HouseSystem::WholeSign, 0.0);
  EXPECT_NEAR(h.ascendant, 45.0, 1e-9);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(h.cusp[k], std::fmod(30.0 * (k + 1), 360.0));
  // A sidereal chart shifts the tropical sign boundaries by the ayanamsa.
  const HouseCusps s = house_cusps(j2000, st, 40.0, 0.0, HouseSystem::WholeSign, 24.0);
  for (int k = 0; k < 12; ++k) EXPECT_DOUBLE_EQ(s.cusp[k], 6.0 + 30.0 * k);
  EXPECT_NEAR(s.ascendant, 21.0, 1e-9);
  EXPECT_NEAR(s.midheaven, h.midheaven - 24.0 + (h.midheaven < 24.0 ? 360.0 : 0.0), 1e-9);
}

TEST(HouseCusps, OffsetsOfAnySize) {
  const HouseCusps a = house_cusps(j2000, 15.2, -33.9, 151.2, HouseSystem::Regiomontanus, 40.0);
  const HouseCusps b = house_cusps(j2000, 15.2, -33.9, 151.2, HouseSystem::Regiomontanus, 400.0);
  const HouseCusps c = house_cusps(j2000, 15.2, -33.9, 151.2, HouseSystem::Regiomontanus, -320.0);
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(diff(a.cusp[k], b.cusp[k]), 0.0, 1e-12);
    EXPECT_NEAR(diff(a.cusp[k], c.cusp[k]), 0.0, 1e-12);
  }
  expect_in_range(b);
  expect_in_range(c);
  // An offset that lands a cusp a hair below 0 still gives a value in range.
  const HouseCusps w = house_cusps(j2000, 15.2, -33.9, 151.2, HouseSystem::WholeSign, 1e-14);
  expect_in_range(w);
}

TEST(HouseCusps, PlacidusNearThePoleKeepsTheStart) {
  // At latitude 89 the MC's neighbours never cross the horizon: the start
  // longitude, RAMC + 30 taken as a longitude, stands for house 11.
  const double st = 2.0;  // RAMC 30
  const HouseCusps h = house_cusps(j2000, st, 89.0, 0.0, HouseSystem::Placidus, 0.0);
  EXPECT_NEAR(h.cusp[10], 60.0, 1e-12);
  expect_in_range(h);
}

TEST(HouseCusps, EveryLatitudeAndSystemStaysInRange) {
  for (int system = 0; system <= 10; ++system) {
    for (double lat : {-89.9, -66.0, -45.0, 0.0, 23.0, 66.6, 80.0, 90.0}) {
      for (double st = 0.0; st < 24.0; st += 1.7) {
        const HouseCusps h =
            house_cusps(j2000 + 3650.0, st, lat, 7.0, static_cast<HouseSystem>(system), 23.5);
        SCOPED_TRACE(testing::Message() << "system " << system << " lat " << lat << " st " << st);
        expect_in_range(h);
      }
    }
  }
}

TEST(HouseCusps, NanInputsGiveNan) {
  const HouseCusps h = house_cusps(j2000, std::numeric_limits<double>::quiet_NaN(), 45.0, 0.0,
                                   HouseSystem::Placidus, 0.0);
  EXPECT_TRUE(std::isnan(h.ascendant));
  EXPECT_TRUE(std::isnan(h.cusp[10]));
}

}  // namespace
}  // namespace pv
