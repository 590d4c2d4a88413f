/*
 * Holds a catalogue of 61 stars at their J2000.0 ecliptic positions and finds which of them stand
 * on the points of a chart. fixed_star_contacts moves each row to the chart's date, shifts it by
 * the ayanamsa for a sidereal chart, then compares it with every point. Each star-point pair
 * within the orb becomes one Conjunction aspect. A star with at least one such pair is also
 * reported once, with its sign, degree, house and magnitude. write_json writes one reported star
 * as a JSON object.
 */
#include "engine/chart/fixed_stars.hpp"

#include <array>
#include <cmath>

#include "engine/base/angles.hpp"
#include "engine/chart/chart_points.hpp"
#include "engine/base/pyfloat.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

constexpr std::string_view kStarGlyph = "\u2605";
constexpr std::string_view kConjunctionGlyph = "\u260C";

// Arcseconds per Julian year, applied linearly from J2000.0.
constexpr double kPrecessionArcsecPerYear = 50.290966;
// Julian day of the epoch the catalogue longitudes belong to; star_longitude_of_date counts Julian
// years of 365.25 days from it.
constexpr double kJ2000 = 2451545.0;

// Rows are alphabetical by name, and that order is kept in fixed_star_catalogue and in both result
// lists.
constexpr std::array<StarEntry, 61> kCatalogue{{
    {"Acrux", 221.861, -52.8749, 0.81},
    {"Agena", 233.7828, -44.1347, 0.6},
    {"Alcyone", 59.9929, 4.0512, 2.87},
    {"Aldebaran", 69.7903, -5.4676, 0.86},
    {"Algedi", 303.7604, 6.9886, 4.27},
    {"Algenib", 9.152, 12.6012, 2.84},
    {"Algol", 56.1682, 22.4301, 2.12},
    {"Alhena", 99.1066, -6.7425, 1.92},
    {"Alkes", 173.6874, -22.7142, 4.07},
    {"Alnilam", 83.4659, -24.5071, 1.69},
    {"Alphard", 147.2796, -22.3808, 1.97},
    {"Alphecca", 222.2877, 44.3201, 2.24},
    {"Alpheratz", 14.305, 25.6829, 2.06},
    {"Altair", 301.7663, 29.3045, 0.76},
    {"Antares", 249.7534, -4.5697, 0.91},
    {"Arcturus", 204.2282, 30.7334, -0.05},
    {"Asellus Australis", 128.7232, 0.0772, 3.94},
    {"Asellus Borealis", 127.5397, 3.1904, 4.65},
    {"Baten Kaitos", 21.9475, -20.3365, 3.72},
    {"Bellatrix", 80.9483, -16.8166, 1.64},
    {"Betelgeuse", 88.7566, -16.0273, 0.42},
    {"Bungula", 239.4699, -42.5934, -0.1},
    {"Canopus", 104.9802, -75.8234, -0.74},
    {"Capella", 81.86, 22.865, 0.08},
    {"Castor", 110.2421, 10.0956, 1.58},
    {"Dabih", 304.0382, 4.5888, 3.08},
    {"Deneb Adige", 335.3187, 59.9102, 1.25},
    {"Denebola", 171.6156, 12.2657, 2.13},
    {"Dheneb", 289.7851, 36.1863, 2.99},
    {"Difda", 2.5788, -20.7856, 2.01},
    {"El Nath", 82.5766, 5.3853, 1.65},
    {"Fomalhaut", 333.8527, -21.1373, 1.16},
    {"Graffias", 243.1815, 1.0077, 2.62},
    {"Hamal", 37.6613, 9.966, 2.01},
    {"Kiffa Boreal", 229.3641, 8.4953, 2.62},
    {"Markab", 353.4799, 19.4079, 2.48},
    {"Menkar", 44.3196, -12.5866, 2.53},
    {"Mesarthim", 33.183, 7.1631, 3.88},
    {"Mira", 31.5203, -15.9384, 6.53},
    {"Mirack", 30.4036, 25.9457, 2.05},
    {"Polaris", 88.5777, 66.1026, 2.02},
    {"Polis", 273.2039, 2.3421, 3.85},
    {"Pollux", 113.2175, 6.6841, 1.14},
    {"Praesepe", 127.2032, 1.5633, 3.7},
    {"Prima Hyadum", 65.8067, -5.7326, 3.65},
    {"Procyon", 115.7875, -16.0192, 0.37},
    {"Propus", 93.4381, -0.8881, 3.28},
    {"Rasalgethi", 256.1415, 37.2847, 3.06},
    {"Rastaban", 251.9425, 75.2751, 2.81},
    {"Regulus", 149.829, 0.4648, 1.4},
    {"Rigel", 76.8319, -31.124, 0.13},
    {"Sadalmelek", 333.3451, 10.6624, 2.94},
    {"Scheat", 359.369, 31.1434, 2.42},
    {"Sheratan", 33.9685, 8.488, 2.65},
    {"Sirius", 104.0853, -39.6051, -1.46},
    {"Spica", 203.8361, -2.0543, 0.97},
    {"Triangolo", 36.8597, 16.802, 3.42},
    {"Unukalhai", 232.067, 25.5061, 2.63},
    {"Vega", 285.3003, 61.7333, 0.03},
    {"Vindemiatrix", 189.9364, 16.2034, 2.79},
    {"Zosma", 161.3156, 14.3323, 2.53},
}};

}  // namespace

// The span views the static table, so it stays valid for the life of the program.
std::span<const StarEntry> fixed_star_catalogue() { return kCatalogue; }

double star_longitude_of_date(double longitude_j2000, double julian_day) {
  // Example: at jd 2451910.25, one Julian year after the epoch, the shift is 50.290966 / 3600,
  // about 0.01397 degrees. Dates before the epoch shift backwards, and the normalisation wraps the
  // result into [0, 360).
  return normalize_degrees(longitude_j2000 +
                           (julian_day - kJ2000) / 365.25 * kPrecessionArcsecPerYear / 3600.0);
}

FixedStarContacts fixed_star_contacts(double julian_day, std::span<const double> cusps,
                                      std::span<const PointLongitude> points, double orb,
                                      bool sidereal, double ayanamsa) {
  FixedStarContacts out;
  // Rounded only for the report; the test below uses the unrounded orb.
  const double max_orb = round_to_decimals(orb, 2);
  for (const StarEntry& star : kCatalogue) {
    // This one value is used for the test, the zodiac placement, the house and the reported
    // longitude.
    double e = star_longitude_of_date(star.longitude, julian_day);
    if (sidereal) {
      // Reduced a second time through e + 360, which rounds away the last bits
      // of a small e; the reported longitudes depend on that step.
      e = normalize_degrees(normalize_degrees(e - ayanamsa) + 360.0);
    }
    bool touches = false;
    for (const PointLongitude& p : points) {
      const double s = separation_degrees(e, p.longitude);
      // Written as a negation so that a NaN orb or separation skips the point. The bound is
      // inclusive: with orb 1.0, a separation of exactly 1.0 still counts.
      if (!(orb >= s)) continue;
      touches = true;
      // One entry per star and point. The angle is always 0, is_applying is always true and
      // is_major is left unset.
      out.contacts.push_back(Aspect{
          .body1 = std::string(star.name),
          .body2 = p.name,
          .aspect_type = "Conjunction",
          .symbol = kConjunctionGlyph,
          .angle = 0.0,
          .orb = round_to_decimals(s, 2),
          .max_orb = max_orb,
          .is_major = std::nullopt,
          .is_applying = true,
      });
    }
    // A star that touches no point is left out, so each listed star has at least one contact.
    if (!touches) continue;
    const ZodiacPosition z = zodiac_position(e);
    // Only the longitude is precessed; the latitude is the catalogue value unchanged.
    out.stars.push_back(FixedStar{
        .name = star.name,
        .symbol = kStarGlyph,
        .sign = z.sign->name,
        .sign_symbol = z.sign->glyph,
        .degree = z.degree,
        .minute = z.minute,
        .ecliptic_longitude = e,
        .ecliptic_latitude = star.latitude,
        .house = house_of_longitude(e, cusps),
        .magnitude = star.magnitude,
        .symbolic_degree = z.symbolic_degree,
    });
  }
  return out;
}

void write_json(JsonWriter& w, const FixedStar& s) {
  w.begin_object();
  w.field("name", s.name);
  w.field("symbol", s.symbol);
  w.field("sign", s.sign);
  w.field("sign_symbol", s.sign_symbol);
  w.field("degree", s.degree);
  w.field("minute", s.minute);
  w.field("ecliptic_longitude", s.ecliptic_longitude);
  w.field("ecliptic_latitude", s.ecliptic_latitude);
  // The uint8_t house is converted to unsigned before it is handed to field.
  w.field("house", unsigned{s.house});
  w.field("magnitude", s.magnitude);
  w.field("symbolic_degree", s.symbolic_degree);
  w.end_object();
}

}  // namespace pv
