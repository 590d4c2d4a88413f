#include "engine/chart/lunar_status.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/base/angles.hpp"
#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

constexpr double kMansionWidth = 360.0 / 28.0;
constexpr double kSynodicMonthDays = 29.530588853;

constexpr std::array<LunarMansion, 28> kMansions{{
    {1, "Al-Sharatain", "The Two Horns of Aries", "Aries", 0.0, 12.86},
    {2, "Al-Butain", "The Belly of the Ram", "Aries", 12.86, 25.71},
    {3, "Al-Thurayya", "The Many Little Ones (Pleiades)", "Aries - Taurus", 25.71, 38.57},
    {4, "Al-Dabaran", "The Follower (Aldebaran)", "Taurus", 38.57, 51.43},
    {5, "Al-Haq'ah", "The White Spot", "Taurus - Gemini", 51.43, 64.29},
    {6, "Al-Han'ah", "The Brand / The Mark", "Gemini", 64.29, 77.14},
    {7, "Al-Dhira", "The Forearms (Castor & Pollux)", "Gemini - Cancer", 77.14, 90.0},
    {8, "Al-Nathrah", "The Manger (Praesepe)", "Cancer", 90.0, 102.86},
    {9, "Al-Tarf", "The Eye / The Glance", "Cancer - Leo", 102.86, 115.71},
    {10, "Al-Jabhah", "The Forehead of the Lion", "Leo", 115.71, 128.57},
    {11, "Al-Zubrah", "The Mane of the Lion", "Leo", 128.57, 141.43},
    {12, "Al-Sarfah", "The Changer of the Weather", "Leo - Virgo", 141.43, 154.29},
    {13, "Al-Awwa", "The Barker / The Wings", "Virgo", 154.29, 167.14},
    {14, "Al-Simak", "The Unarmed (Spica)", "Virgo - Libra", 167.14, 180.0},
    {15, "Al-Ghafr", "The Covering / The Veil", "Libra", 180.0, 192.86},
    {16, "Al-Zubana", "The Claws of the Scorpion", "Libra - Scorpio", 192.86, 205.71},
    {17, "Al-Iklil", "The Crown of the Scorpion", "Scorpio", 205.71, 218.57},
    {18, "Al-Qalb", "The Heart (Antares)", "Scorpio - Sagittarius", 218.57, 231.43},
    {19, "Al-Shawlah", "The Sting", "Sagittarius", 231.43, 244.29},
    {20, "Al-Na'am", "The Ostriches", "Sagittarius", 244.29, 257.14},
    {21, "Al-Baldah", "The City / The Wasteland", "Sagittarius - Capricorn", 257.14, 270.0},
    {22, "Sa'd al-Dhabih", "The Lucky Star of the Slaughterer", "Capricorn", 270.0, 282.86},
    {23, "Sa'd Bula", "The Fortunate Glutton", "Capricorn - Aquarius", 282.86, 295.71},
    {24, "Sa'd al-Su'ud", "The Luckiest of the Lucky", "Aquarius", 295.71, 308.57},
    {25, "Sa'd al-Akhbiyah", "The Lucky Star of Hidden Things", "Aquarius - Pisces", 308.57,
     321.43},
    {26, "Al-Fargh al-Muqdim", "The Upper Spout of the Urn", "Pisces", 321.43, 334.29},
    {27, "Al-Fargh al-Mu'akhkhar", "The Lower Spout of the Urn", "Pisces", 334.29, 347.14},
    {28, "Batn al-Hut", "The Belly of the Fish", "Pisces - Aries", 347.14, 360.0},
}};

struct LunarPhase {
  std::string_view key;
  std::string_view name;
  std::string_view glyph;
  std::uint8_t quarter;
};

// Eight sectors of 45 degrees centred on the quarter points; sector k spans
// [45k - 22.5, 45k + 22.5), the ninth closing the circle back to new.
constexpr std::array<LunarPhase, 8> kPhases{{
    {"new_moon", "New Moon", "\U0001F311", 1},
    {"waxing_crescent", "Waxing Crescent", "\U0001F312", 1},
    {"first_quarter", "First Quarter", "\U0001F313", 2},
    {"waxing_gibbous", "Waxing Gibbous", "\U0001F314", 2},
    {"full_moon", "Full Moon", "\U0001F315", 3},
    {"waning_gibbous", "Waning Gibbous", "\U0001F316", 3},
    {"third_quarter", "Third Quarter", "\U0001F317", 4},
    {"waning_crescent", "Waning Crescent", "\U0001F318", 4},
}};

const LunarPhase& phase_of(double g) {
  // The sector bounds 22.5 + 45k are exact in binary; a bound belongs to the
  // later sector.
  if (g < 22.5 || g >= 337.5) return kPhases[0];
  std::size_t k = 1;
  while (g >= 22.5 + 45.0 * static_cast<double>(k)) ++k;
  return kPhases[k];
}

std::string_view speed_status_of(double speed) {
  if (speed > 13.5) return "swift";
  if (speed < 12.5) return "slow";
  return "average";
}

std::string_view moon_dignity_of(std::string_view sign) {
  if (sign == "Cancer") return "Domicile";
  if (sign == "Taurus") return "Exaltation";
  if (sign == "Capricorn") return "Detriment";
  if (sign == "Scorpio") return "Fall";
  return "Peregrine";
}

// A value reported in [0, 360) whose rounding reaches 360 is shown as 0.
double round_degrees_below_360(double x, unsigned decimals) {
  const double r = round_to_decimals(x, decimals);
  return r >= 360.0 ? 0.0 : r;
}

}  // namespace

const LunarMansion& lunar_mansion_of(double longitude) {
  if (!std::isfinite(longitude)) return kMansions[0];
  // The mansions repeat every 360 degrees and fmod is exact, so x holds the
  // same place in (-360, 360).
  const double x = std::fmod(longitude, 360.0);
  // The rounded quotient can put a longitude within an ulp below a boundary
  // k * 360/28 into the later mansion. The sign of 28x - 360q, rounded once
  // by fma and so exact in sign, tells which side of the boundaries q and
  // q + 1 the longitude truly lies; q is off by at most one.
  double q = std::floor(x / kMansionWidth);
  if (std::fma(x, 28.0, -360.0 * q) < 0.0) {
    q -= 1.0;
  } else if (std::fma(x, 28.0, -360.0 * (q + 1.0)) >= 0.0) {
    q += 1.0;
  }
  // Bringing the whole number q into [0, 28) keeps negative longitudes in
  // the table.
  double index = std::fmod(q, 28.0);
  if (index < 0.0) index += 28.0;
  return kMansions[static_cast<std::size_t>(index)];
}

std::optional<LunarStatus> compute_lunar_status(std::span<const ChartPlanet> points) {
  const ChartPlanet* moon = nullptr;
  double sun_longitude = 0.0;
  bool have_sun = false;
  for (const ChartPlanet& p : points) {
    if (moon == nullptr && p.name == "Moon") moon = &p;
    if (!have_sun && p.name == "Sun") {
      sun_longitude = p.ecliptic_longitude;
      have_sun = true;
    }
  }
  if (moon == nullptr) return std::nullopt;

  double g = std::fmod(moon->ecliptic_longitude - sun_longitude, 360.0);
  if (g < 0.0) g += 360.0;
  // An exact zero, a NaN and a tiny negative remainder that rounds up to 360
  // all stand for conjunction.
  if (!(g > 0.0) || g >= 360.0) g = 0.0;

  const LunarPhase& phase = phase_of(g);
  const double illumination = (1.0 - std::cos(g * (std::numbers::pi / 180.0))) / 2.0 * 100.0;

  LunarStatus s{};
  s.phase_key = phase.key;
  s.phase_name = phase.name;
  s.phase_quarter = phase.quarter;
  s.glyph = phase.glyph;
  s.elongation = round_degrees_below_360(g, 2);
  s.illumination_percentage = round_to_decimals(illumination, 1);
  s.moon_age_days = round_to_decimals(g / 360.0 * kSynodicMonthDays, 1);
  s.is_waxing = g < 180.0;
  s.moon_sign = moon->sign;
  s.moon_degree = moon->degree;
  s.moon_minute = moon->minute;
  s.moon_longitude = round_degrees_below_360(moon->ecliptic_longitude, 3);
  s.moon_house = moon->house;
  s.moon_speed = round_to_decimals(moon->speed, 2);
  s.speed_status = speed_status_of(moon->speed);
  s.essential_dignity = moon_dignity_of(s.moon_sign);
  s.lunar_mansion = lunar_mansion_of(moon->ecliptic_longitude);
  return s;
}

void write_json(JsonWriter& w, const LunarMansion& m) {
  w.begin_object();
  w.field("number", unsigned{m.number});
  w.field("arabic_name", m.arabic_name);
  w.field("name", m.name);
  w.field("sign", m.sign);
  w.field("degree_start", m.degree_start);
  w.field("degree_end", m.degree_end);
  w.end_object();
}

void write_json(JsonWriter& w, const LunarStatus& s) {
  w.begin_object();
  w.field("phase_key", s.phase_key);
  w.field("phase_name", s.phase_name);
  w.field("phase_quarter", unsigned{s.phase_quarter});
  w.field("glyph", s.glyph);
  w.field("elongation", s.elongation);
  w.field("illumination_percentage", s.illumination_percentage);
  w.field("moon_age_days", s.moon_age_days);
  w.field("is_waxing", s.is_waxing);
  w.field("moon_sign", s.moon_sign);
  w.field("moon_degree", s.moon_degree);
  w.field("moon_minute", s.moon_minute);
  w.field("moon_longitude", s.moon_longitude);
  w.field("moon_house", unsigned{s.moon_house});
  w.field("moon_speed", s.moon_speed);
  w.field("speed_status", s.speed_status);
  w.field("essential_dignity", s.essential_dignity);
  w.key("lunar_mansion");
  write_json(w, s.lunar_mansion);
  w.end_object();
}

void lunar_status_to_json(JsonWriter& w, const std::optional<LunarStatus>& s) {
  if (s) {
    write_json(w, *s);
  } else {
    w.begin_object();
    w.end_object();
  }
}

}  // namespace pv
