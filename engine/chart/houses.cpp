/*
 * Computes the twelve house cusps, the Ascendant and the Midheaven in eleven house systems.
 * house_cusps builds a Frame: RAMC from sidereal time and east longitude, mean obliquity from
 * Julian centuries since J2000, the latitude, and the two angles. It then hands the Frame to one
 * system routine, which fills a 12-slot array whose slot 0 is house 1. Most quadrant routines
 * compute only houses 11, 12, 2 and 3 and leave the angles and opposite cusps to
 * complete_quadrants; Placidus fills its own. The offset is subtracted from every value only at
 * the end.
 */
#include "engine/chart/houses.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/angles.hpp"
#include "engine/base/text.hpp"

namespace pv {

namespace {

// Multiplying by this turns degrees into radians; the _d helpers below take or return degrees.
constexpr double deg = std::numbers::pi / 180.0;
constexpr double two_pi = 2.0 * std::numbers::pi;

struct HouseLetter {
  char32_t letter;
  HouseSystem system;
};

// house_system_index scans this table in order; its letters are upper case only.
constexpr HouseLetter house_letters[] = {
    {U'P', HouseSystem::Placidus},    {U'K', HouseSystem::Koch},
    {U'R', HouseSystem::Regiomontanus}, {U'C', HouseSystem::Campanus},
    {U'T', HouseSystem::Topocentric}, {U'B', HouseSystem::Alcabitius},
    {U'M', HouseSystem::Morinus},     {U'O', HouseSystem::Porphyry},
    {U'E', HouseSystem::Equal},       {U'V', HouseSystem::Vehlow},
    {U'W', HouseSystem::WholeSign},
};

double sin_d(double x) { return std::sin(x * deg); }
double cos_d(double x) { return std::cos(x * deg); }
double tan_d(double x) { return std::tan(x * deg); }
// Returns degrees in (-180, 180]; callers normalise the result.
double atan2_d(double y, double x) { return std::atan2(y, x) / deg; }

// The frame shared by every system: the right ascension of the meridian, the
// obliquity and the two angles.
struct Frame {
  double ramc;
  double eps;
  double phi;
  double asc;
  double mc;
};

// The ecliptic longitude of the point at hour position h on the circle of
// pole p (both degrees).
double cusp_at(const Frame& f, double h, double pole) {
  // With pole 0 and h = ramc this is exactly the Midheaven formula. With h = ramc + 90 and pole =
  // phi it is exactly the Ascendant formula.
  return normalize_degrees(
      atan2_d(sin_d(h), cos_d(h) * cos_d(f.eps) - tan_d(pole) * sin_d(f.eps)));
}

using Cusps = std::array<double, 12>;

// Quadrant systems fill c11, c12, c2, c3 (indices 10, 11, 1, 2); the angles
// and the opposite houses follow.
void complete_quadrants(const Frame& f, Cusps& c) {
  // Reads slots 10, 11, 1 and 2, so a routine must fill those before calling this.
  c[0] = f.asc;
  c[9] = f.mc;
  c[6] = normalize_degrees(f.asc + 180.0);
  c[3] = normalize_degrees(f.mc + 180.0);
  c[4] = normalize_degrees(c[10] + 180.0);
  c[5] = normalize_degrees(c[11] + 180.0);
  c[7] = normalize_degrees(c[1] + 180.0);
  c[8] = normalize_degrees(c[2] + 180.0);
}

void porphyry(const Frame& f, Cusps& c) {
  // Forward arc from MC to Ascendant, split in thirds. Example: MC 270 and Asc 0 give q 90, so
  // houses 11 and 12 fall at 300 and 330. Then r = 90, so houses 2 and 3 fall at 30 and 60.
  const double q = normalize_degrees(f.asc - f.mc);
  c[10] = normalize_degrees(f.mc + q / 3.0);
  c[11] = normalize_degrees(f.mc + 2.0 * q / 3.0);
  const double r = normalize_degrees(normalize_degrees(f.mc + 180.0) - f.asc);
  c[1] = normalize_degrees(f.asc + r / 3.0);
  c[2] = normalize_degrees(f.asc + 2.0 * r / 3.0);
  complete_quadrants(f, c);
}

void koch(const Frame& f, Cusps& c) {
  // With eps near 23.44 the cut-off is a latitude of about 66.56 degrees either side.
  if (std::fabs(f.phi) >= 90.0 - f.eps) {
    porphyry(f, c);
    return;
  }
  // Clamped so that the asin and the square root below get arguments inside their domains.
  const double F = std::clamp(sin_d(f.mc) * sin_d(f.eps) / cos_d(f.phi), -1.0, 1.0);
  // The ascensional difference of the MC's declination, asin(tan phi tan delta).
  const double ad = std::asin(F * std::sin(std::atan(tan_d(f.phi) / std::sqrt(1.0 - F * F)))) / deg;
  // The 30-degree hour steps are shifted by -2x, -x, +x and +2x for houses 11, 12, 2 and 3.
  const double x = ad / 3.0;
  c[10] = cusp_at(f, f.ramc + 30.0 - 2.0 * x, f.phi);
  c[11] = cusp_at(f, f.ramc + 60.0 - x, f.phi);
  c[1] = cusp_at(f, f.ramc + 120.0 + x, f.phi);
  c[2] = cusp_at(f, f.ramc + 150.0 + 2.0 * x, f.phi);
  complete_quadrants(f, c);
}

// Regiomontanus and Topocentric: fixed hour positions on circles of two poles.
void pole_system(const Frame& f, double p1, double p2, Cusps& c) {
  // Houses 11 and 3 use pole p1 and houses 12 and 2 use pole p2, at RAMC + 30, 60, 120 and 150.
  c[10] = cusp_at(f, f.ramc + 30.0, p1);
  c[11] = cusp_at(f, f.ramc + 60.0, p2);
  c[1] = cusp_at(f, f.ramc + 120.0, p2);
  c[2] = cusp_at(f, f.ramc + 150.0, p1);
  complete_quadrants(f, c);
}

void campanus(const Frame& f, Cusps& c) {
  // Houses 11 and 3 use offset b with pole p1, and houses 12 and 2 use offset a with pole p2,
  // placed symmetrically about RAMC + 90.
  const double p1 = std::asin(0.5 * sin_d(f.phi)) / deg;
  const double p2 = std::asin(0.8660254037844386 * sin_d(f.phi)) / deg;
  const double a = std::atan(0.5773502691896258 / cos_d(f.phi)) / deg;
  const double b = std::atan(1.7320508075688772 / cos_d(f.phi)) / deg;
  c[10] = cusp_at(f, f.ramc + 90.0 - b, p1);
  c[11] = cusp_at(f, f.ramc + 90.0 - a, p2);
  c[1] = cusp_at(f, f.ramc + 90.0 + a, p2);
  c[2] = cusp_at(f, f.ramc + 90.0 + b, p1);
  complete_quadrants(f, c);
}

void alcabitius(const Frame& f, Cusps& c) {
  // delta stays in radians and goes straight into std::tan. The acos argument is clamped so that
  // high latitudes still give a semi-arc.
  const double delta = std::asin(sin_d(f.asc) * sin_d(f.eps));
  const double sda = std::acos(std::clamp(-tan_d(f.phi) * std::tan(delta), -1.0, 1.0)) / deg;
  const double sna = 180.0 - sda;
  // All four cusps use pole 0. The semi-arc sda is split in thirds going forward from RAMC, and
  // sna in thirds going back from RAMC + 180.
  c[10] = cusp_at(f, f.ramc + sda / 3.0, 0.0);
  c[11] = cusp_at(f, f.ramc + 2.0 * sda / 3.0, 0.0);
  c[1] = cusp_at(f, f.ramc + 180.0 - 2.0 * sna / 3.0, 0.0);
  c[2] = cusp_at(f, f.ramc + 180.0 - sna / 3.0, 0.0);
  complete_quadrants(f, c);
}

// One Placidus cusp: the longitude whose right ascension lies the fraction
// k of its semi-arc from the start. The iteration runs 25 rounds at most and
// keeps its start where the declination circle never crosses the horizon.
double placidus_cusp(const Frame& f, double start, double k) {
  const double lambda0 = normalize_degrees(start);
  const double target = lambda0 * deg;
  const double sin_eps = std::sin(f.eps * deg);
  const double cos_eps = std::cos(f.eps * deg);
  const double tan_phi = tan_d(f.phi);
  double lambda = lambda0;
  for (int round = 0; round < 25; ++round) {
    const double sl = sin_d(lambda);
    const double cl = cos_d(lambda);
    const double delta = std::asin(std::clamp(sin_eps * sl, -1.0, 1.0));
    double alpha = std::atan2(sl * cos_eps, cl);
    const double q = std::tan(delta) * tan_phi;
    // Where |q| >= 1 the asin has no value, so the loop stops and returns the current lambda. On
    // the first round that is the start itself.
    if (std::fabs(q) >= 1.0) break;
    if (alpha < 0.0) alpha += two_pi;
    // Wraps the error into [-pi, pi) so that it crosses 0/360 the short way. For example, alpha
    // 359 degrees against a target of 1 degree gives -2 degrees, not 358.
    double e = std::fmod(alpha - target + k * std::asin(q) + std::numbers::pi, two_pi);
    if (e < 0.0) e += two_pi;
    e -= std::numbers::pi;
    // Stops once the error in radians is below 1e-8; otherwise 25 rounds at most.
    if (std::fabs(e) < 1e-8) break;
    lambda = normalize_degrees(lambda - e / deg);
  }
  return lambda;
}

void placidus(const Frame& f, Cusps& c) {
  // Houses 11 and 12 are found above the meridian with negative k, and houses 9 and 8 below it
  // with positive k.
  c[10] = placidus_cusp(f, f.ramc + 30.0, -1.0 / 3.0);
  c[11] = placidus_cusp(f, f.ramc + 60.0, -2.0 / 3.0);
  c[8] = placidus_cusp(f, f.ramc - 30.0, 1.0 / 3.0);
  c[7] = placidus_cusp(f, f.ramc - 60.0, 2.0 / 3.0);
  c[0] = f.asc;
  c[9] = f.mc;
  c[6] = normalize_degrees(f.asc + 180.0);
  c[3] = normalize_degrees(f.mc + 180.0);
  c[4] = normalize_degrees(c[10] + 180.0);
  c[5] = normalize_degrees(c[11] + 180.0);
  // Here houses 2 and 3 are the opposites of 8 and 9, not computed directly.
  c[1] = normalize_degrees(c[7] + 180.0);
  c[2] = normalize_degrees(c[8] + 180.0);
}

// Divides the equator into 30-degree steps from RAMC + 90 and projects each step onto the
// ecliptic. Latitude is not used, so cusp 1 need not equal the Ascendant.
void morinus(const Frame& f, Cusps& c) {
  for (int n = 0; n < 12; ++n) {
    const double h = f.ramc + 90.0 + 30.0 * n;
    c[n] = normalize_degrees(atan2_d(sin_d(h) * cos_d(f.eps), cos_d(h)));
  }
}

// Vehlow passes asc - 15, which puts the Ascendant in the middle of house 1. For example, Asc 100
// gives cusps at 85, 115 and so on.
void from_ascendant(double first, Cusps& c) {
  for (int k = 0; k < 12; ++k) c[k] = normalize_degrees(first + 30.0 * k);
}

void whole_sign(const Frame& f, Cusps& c) {
  // The Ascendant's sign index: Asc 47.3 leaves 17.3 after fmod, so s = 1 and the cusps fall at
  // 30, 60 and so on. nearbyint removes any rounding left by the division.
  const double s = std::nearbyint((f.asc - std::fmod(f.asc, 30.0)) / 30.0);
  for (int k = 0; k < 12; ++k) c[k] = normalize_degrees(30.0 * (s + k));
}

}  // namespace

HouseSystem house_system_index(std::string_view code) {
  // Only the first decoded character matters. ASCII lower case is folded by subtracting 32; any
  // character not in the table gives Placidus.
  if (code.empty()) return HouseSystem::Placidus;
  std::size_t pos = 0;
  char32_t first = decode_utf8(code, pos);
  if (first >= U'a' && first <= U'z') first -= 32;
  for (const HouseLetter& row : house_letters) {
    if (row.letter == first) return row.system;
  }
  return HouseSystem::Placidus;
}

HouseCusps house_cusps(double jd_ut, double sidereal_time_hours, double latitude,
                       double longitude, HouseSystem system, double offset) {
  Frame f{};
  // Example: 2 hours of sidereal time at longitude -45 gives 30 - 45 = -15, which normalises to
  // 345.
  f.ramc = normalize_degrees(normalize_degrees(sidereal_time_hours * 15.0 + longitude) + 360.0);
  // Julian centuries since J2000.0.
  const double t = (jd_ut - 2451545.0) / 36525.0;
  // Mean obliquity of the ecliptic.
  f.eps = 23.4392911 - 0.0130042 * t - 0.00000016 * t * t + 0.000000504 * std::pow(t, 3);
  f.phi = latitude;
  f.mc = normalize_degrees(atan2_d(sin_d(f.ramc), cos_d(f.ramc) * cos_d(f.eps)));
  // No correction near the poles: the formula's own Ascendant stands.
  f.asc = normalize_degrees(
      atan2_d(cos_d(f.ramc), -sin_d(f.ramc) * cos_d(f.eps) - tan_d(f.phi) * sin_d(f.eps)));

  Cusps c{};
  switch (system) {
    case HouseSystem::Placidus: placidus(f, c); break;
    case HouseSystem::Koch: koch(f, c); break;
    case HouseSystem::Regiomontanus:
      // Regiomontanus and Topocentric differ only in the two poles they derive from tan phi.
      pole_system(f, std::atan(tan_d(f.phi) * 0.5) / deg,
                  std::atan(tan_d(f.phi) * 0.8660254037844387) / deg, c);
      break;
    case HouseSystem::Campanus: campanus(f, c); break;
    case HouseSystem::Topocentric:
      pole_system(f, std::atan(tan_d(f.phi) / 3.0) / deg,
                  std::atan(2.0 * tan_d(f.phi) / 3.0) / deg, c);
      break;
    case HouseSystem::Alcabitius: alcabitius(f, c); break;
    case HouseSystem::Morinus: morinus(f, c); break;
    case HouseSystem::Porphyry: porphyry(f, c); break;
    case HouseSystem::Equal: from_ascendant(f.asc, c); break;
    case HouseSystem::Vehlow: from_ascendant(f.asc - 15.0, c); break;
    case HouseSystem::WholeSign: whole_sign(f, c); break;
  }

  HouseCusps out{};
  // The geometry stays tropical, and only the outputs are shifted. For example, offset 24 turns a
  // cusp at 10 into 346.
  for (int k = 0; k < 12; ++k) out.cusp[k] = normalize_degrees(c[k] - offset);
  out.ascendant = normalize_degrees(f.asc - offset);
  out.midheaven = normalize_degrees(f.mc - offset);
  return out;
}

}  // namespace pv
