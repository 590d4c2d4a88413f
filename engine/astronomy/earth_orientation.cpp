#include "engine/astronomy/earth_orientation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/data/nutation_tables.inc"

namespace pv {
namespace {

constexpr double kArcsecond = 4.84813681109536e-6;  // radians
constexpr double kTurnArcseconds = 1'296'000.0;
constexpr double kTwoPi = 6.283185307179586;

// x reduced into [0, period): the remainder takes the sign of the dividend and
// a negative one gets the period added; a sum that rounds up to the period
// itself gives 0, so the result always lies inside the interval.
double reduce(double x, double period) {
  double r = std::fmod(x, period);
  if (r < 0.0) {
    r += period;
    if (r >= period) r = 0.0;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Series evaluation. A term's argument is an integer combination of the
// fundamental arguments, sin and cos of which follow from the cos + i sin of
// each multiple k a_j by complex products. Those multiples are computed once
// per call from one sincos per fundamental argument, so a call costs a few
// dozen sincos instead of one per term; the terms are still summed one by
// one in table order.

struct Phase {
  double c;
  double s;
};

inline Phase operator*(Phase a, Phase b) { return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s}; }

// For each fundamental argument j the largest |multiplier| K_j in a table,
// and where its multiples -K_j..K_j sit in one flat array of phases.
template <std::size_t NArgs>
struct MultipleLayout {
  std::array<int, NArgs> largest{};
  std::array<int, NArgs> zero_slot{};  // slot of the multiple 0 of argument j
  int slots = 0;
};

// One term's non-zero multipliers as slots into the flat phase array.
template <std::size_t MaxFactors>
struct TermFactors {
  std::uint8_t count = 0;
  std::array<std::uint16_t, MaxFactors> slot{};
};

template <std::size_t NArgs, class Term, std::size_t NRows>
constexpr MultipleLayout<NArgs> layout_of(const Term (&rows)[NRows]) {
  MultipleLayout<NArgs> layout;
  for (const Term& row : rows)
    for (std::size_t j = 0; j < NArgs; ++j) {
      const int m = row.m[j] < 0 ? -row.m[j] : row.m[j];
      layout.largest[j] = std::max(layout.largest[j], m);
    }
  for (std::size_t j = 0; j < NArgs; ++j) {
    layout.zero_slot[j] = layout.slots + layout.largest[j];
    layout.slots += 2 * layout.largest[j] + 1;
  }
  return layout;
}

template <std::size_t MaxFactors, std::size_t NArgs, class Term, std::size_t NRows>
constexpr std::array<TermFactors<MaxFactors>, NRows> factors_of(const Term (&rows)[NRows],
                                                              const MultipleLayout<NArgs>& layout) {
  std::array<TermFactors<MaxFactors>, NRows> out{};
  for (std::size_t i = 0; i < NRows; ++i) {
    for (std::size_t j = 0; j < NArgs; ++j) {
      if (rows[i].m[j] == 0) continue;
      if (out[i].count == MaxFactors) throw "too many factors in one term";  // compile-time check
      out[i].slot[out[i].count++] = static_cast<std::uint16_t>(layout.zero_slot[j] + rows[i].m[j]);
    }
  }
  return out;
}

// Fills the phases of k a_j for every k in -K_j..K_j.
template <std::size_t NArgs>
void fill_multiples(const MultipleLayout<NArgs>& layout, const double (&args)[NArgs], Phase* out) {
  for (std::size_t j = 0; j < NArgs; ++j) {
    const int k_max = layout.largest[j];
    Phase* zero = out + layout.zero_slot[j];
    zero[0] = {1.0, 0.0};
    if (k_max == 0) continue;
    const Phase one{std::cos(args[j]), std::sin(args[j])};
    Phase p = one;
    for (int k = 1; k <= k_max; ++k) {
      zero[k] = p;
      zero[-k] = {p.c, -p.s};
      p = p * one;
    }
  }
}

template <std::size_t MaxFactors>
inline Phase phase_of(const TermFactors<MaxFactors>& f, const Phase* multiples) {
  Phase p = multiples[f.slot[0]];
  for (std::size_t k = 1; k < f.count; ++k) p = p * multiples[f.slot[k]];
  return p;
}

using nutation_series::kComplementary;
using nutation_series::kLunisolar;
using nutation_series::kPlanetary;

constexpr auto kLunisolarLayout = layout_of<5>(kLunisolar);
constexpr auto kLunisolarFactors = factors_of<5>(kLunisolar, kLunisolarLayout);
constexpr auto kPlanetaryLayout = layout_of<14>(kPlanetary);
constexpr auto kPlanetaryFactors = factors_of<6>(kPlanetary, kPlanetaryLayout);
constexpr auto kComplementaryLayout = layout_of<14>(kComplementary);
constexpr auto kComplementaryFactors = factors_of<6>(kComplementary, kComplementaryLayout);

// Every term has at least one non-zero multiplier (phase_of reads slot 0).
template <class Factors>
constexpr bool every_term_has_a_factor(const Factors& factors) {
  for (const auto& f : factors)
    if (f.count == 0) return false;
  return true;
}
static_assert(every_term_has_a_factor(kLunisolarFactors));
static_assert(every_term_has_a_factor(kPlanetaryFactors));
static_assert(every_term_has_a_factor(kComplementaryFactors));

// Quartic in T, coefficients in ascending powers, in Horner form.
using Quartic = std::array<double, 5>;

double horner(const Quartic& c, double t) {
  return c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * c[4])));
}

// l, l', F, D, Omega in arcseconds (IERS Conventions 2003).
constexpr Quartic kDelaunay[5] = {
    {485868.249036, 1717915923.2178, 31.8792, 0.051635, -0.0002447},
    {1287104.79305, 129596581.0481, -0.5532, 0.000136, -0.00001149},
    {335779.526232, 1739527262.8478, -12.7512, -0.001037, 0.00000417},
    {1072260.70369, 1602961601.2090, -6.3706, 0.006593, -0.00003169},
    {450160.398036, -6962890.5431, 7.4722, 0.007702, -0.00005939},
};

// The Delaunay arguments reduced modulo one turn in arcseconds, then in
// radians; full, or cut after the T term.
void delaunay_arguments(double t, bool full, double (&a)[5]) {
  for (std::size_t j = 0; j < 5; ++j) {
    const Quartic& c = kDelaunay[j];
    const double arcseconds = full ? horner(c, t) : c[0] + c[1] * t;
    a[j] = std::fmod(arcseconds, kTurnArcseconds) * kArcsecond;
  }
}

// The planetary series' own arguments, radians, linear in T and not reduced.
void planetary_arguments(double t, double (&a)[14]) {
  a[0] = 2.35555598 + 8328.6914269554 * t;
  a[1] = 6.24006013 + 628.301955 * t;
  a[2] = 1.627905234 + 8433.466158131 * t;
  a[3] = 5.198466741 + 7771.3771468121 * t;
  a[4] = 2.1824392 - 33.757045 * t;
  a[5] = 4.402608842 + 2608.7903141574 * t;
  a[6] = 3.176146697 + 1021.3285546211 * t;
  a[7] = 1.753470314 + 628.3075849991 * t;
  a[8] = 6.203480913 + 334.06124267 * t;
  a[9] = 0.599546497 + 52.9690962641 * t;
  a[10] = 0.874016757 + 21.329910496 * t;
  a[11] = 5.481293871 + 7.4781598567 * t;
  a[12] = 5.321159 + 3.8127774 * t;
  a[13] = (0.02438175 + 0.00000538691 * t) * t;
}

// The same arguments for the equation of the equinoxes: whole revolutions
// per century (the fraction of n T, taken into [0, 1), as an angle) plus a
// quartic in arcseconds, reduced into [0, 2 pi). The constants of l' and D
// carry more digits than those of the nutation.
struct RevolutionsPlus {
  double revolutions;
  Quartic arcseconds;
};

constexpr RevolutionsPlus kComplementaryDelaunay[5] = {
    {1325.0, {485868.249036, 715923.2178, 31.8792, 0.051635, -0.0002447}},
    {99.0, {1287104.793048, 1292581.0481, -0.5532, 0.000136, -0.00001149}},
    {1342.0, {335779.526232, 295262.8478, -12.7512, -0.001037, 0.00000417}},
    {1236.0, {1072260.703692, 1105601.209, -6.3706, 0.006593, -0.00003169}},
    {-5.0, {450160.398036, -482890.5431, 7.4722, 0.007702, -0.00005939}},
};

double centuries_from_j2000(double jd) { return (jd - 2451545.0) / 36525.0; }

}  // namespace

Nutation nutation_iau2000(double tt_jd, int lunisolar_terms, bool full) {
  const double t = centuries_from_j2000(tt_jd);
  const int n = std::clamp(lunisolar_terms, 0, static_cast<int>(std::size(kLunisolar)));

  double dpsi = 0.0;
  double deps = 0.0;

  double fundamental[5];
  delaunay_arguments(t, full, fundamental);
  Phase lunisolar_multiples[kLunisolarLayout.slots];
  fill_multiples(kLunisolarLayout, fundamental, lunisolar_multiples);
  for (int i = 0; i < n; ++i) {
    const auto& term = kLunisolar[i];
    const Phase p = phase_of(kLunisolarFactors[i], lunisolar_multiples);
    dpsi += (term.a + term.a_t * t) * p.s + term.a_c * p.c;
    deps += (term.b + term.b_t * t) * p.c + term.b_s * p.s;
  }

  if (full) {
    double planetary[14];
    planetary_arguments(t, planetary);
    Phase planetary_multiples[kPlanetaryLayout.slots];
    fill_multiples(kPlanetaryLayout, planetary, planetary_multiples);
    for (std::size_t i = 0; i < std::size(kPlanetary); ++i) {
      const auto& term = kPlanetary[i];
      const Phase p = phase_of(kPlanetaryFactors[i], planetary_multiples);
      dpsi += term.s_psi * p.s + term.c_psi * p.c;
      deps += term.s_eps * p.s + term.c_eps * p.c;
    }
  }
  return {dpsi, deps};
}

double equinox_complementary_terms(double tt_jd) {
  const double t = centuries_from_j2000(tt_jd);
  double a[14];
  for (std::size_t j = 0; j < 5; ++j) {
    const RevolutionsPlus& arg = kComplementaryDelaunay[j];
    a[j] = reduce(horner(arg.arcseconds, t) * kArcsecond + reduce(arg.revolutions * t, 1.0) * kTwoPi,
                  kTwoPi);
  }
  a[5] = reduce(4.402608842 + 2608.7903141574 * t, kTwoPi);
  a[6] = reduce(3.176146697 + 1021.3285546211 * t, kTwoPi);
  a[7] = reduce(1.753470314 + 628.3075849991 * t, kTwoPi);
  a[8] = reduce(6.203480913 + 334.06124267 * t, kTwoPi);
  a[9] = reduce(0.599546497 + 52.9690962641 * t, kTwoPi);
  a[10] = reduce(0.874016757 + 21.329910496 * t, kTwoPi);
  a[11] = reduce(5.481293872 + 7.4781598567 * t, kTwoPi);
  a[12] = reduce(5.311886287 + 3.8133035638 * t, kTwoPi);
  a[13] = (0.02438175 + 0.00000538691 * t) * t;

  Phase multiples[kComplementaryLayout.slots];
  fill_multiples(kComplementaryLayout, a, multiples);
  double sum = 0.0;
  for (std::size_t i = 0; i < std::size(kComplementary); ++i) {
    const Phase p = phase_of(kComplementaryFactors[i], multiples);
    sum += kComplementary[i].s * p.s + kComplementary[i].c * p.c;
  }
  // The one term of first order in T: -0.87 microarcseconds T sin(Omega).
  sum += (-0.87e-6 * std::sin(a[4])) * t;
  return sum * kArcsecond;
}

namespace {

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

// R1(a) and R3(a), rotations of the frame about x and z by a.
Matrix3 rotation_x(double c, double s) { return {{{1.0, 0.0, 0.0}, {0.0, c, s}, {0.0, -s, c}}}; }
Matrix3 rotation_z(double c, double s) { return {{{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}}}; }
Matrix3 rotation_x(double a) { return rotation_x(std::cos(a), std::sin(a)); }
Matrix3 rotation_z(double a) { return rotation_z(std::cos(a), std::sin(a)); }

// The IAU 2000 frame bias (xi0 = -0.0166170", eta0 = -0.0068192",
// d alpha0 = -0.01460"), GCRS -> J2000 mean equator and equinox.
constexpr Matrix3 kFrameBias = {{
    {0.9999999999999942, -7.078279744199226e-8, 8.056148938997159e-8},
    {7.078279744199226e-8, 0.999999999999997, 3.3060414542221477e-8},
    {-8.056148938997159e-8, -3.3060414542221477e-8, 0.9999999999999962},
}};

// The J2000 obliquity 84381.406" as sine and cosine.
constexpr double kSinEpsilon0 = 0.397776969112606;
constexpr double kCosEpsilon0 = 0.9174821430652418;

}  // namespace

EarthOrientation earth_orientation(const TimeScales& ts, double dpsi, double deps) {
  EarthOrientation eo;
  eo.dpsi = dpsi;
  eo.deps = deps;

  // IAU 2006 precession in TDB centuries.
  const double t = (ts.jd_whole + ts.tdb_fraction - 2451545.0) / 36525.0;
  const double psi_a =
      (5038.481507 + t * (-1.0790069 + t * (-0.00114045 + t * (0.000132851 + t * -0.0000000951)))) * t *
      kArcsecond;
  const double omega_a =
      (84381.406 +
       t * (-0.025754 + t * (0.0512623 + t * (-0.00772503 + t * (-0.000000467 + t * 0.0000003337))))) *
      kArcsecond;
  const double chi_a =
      (10.556403 + t * (-2.3814292 + t * (-0.00121197 + t * (0.000170663 + t * -0.000000056)))) * t *
      kArcsecond;
  const double eps_a =
      (84381.406 +
       t * (-46.836769 + t * (-0.0001831 + t * (0.0020034 + t * (-0.000000576 + t * -0.0000000434))))) *
      kArcsecond;
  eo.mean_obliquity = eps_a;

  // P = R3(chi_A) R1(-omega_A) R3(-psi_A) R1(eps_0).
  eo.precession = multiply(
      multiply(multiply(rotation_z(chi_a), rotation_x(-omega_a)), rotation_z(-psi_a)),
      rotation_x(kCosEpsilon0, kSinEpsilon0));

  // N = R1(-(eps_A + deps)) R3(-dpsi) R1(eps_A), written out.
  const double eps_t = eps_a + deps;
  const double sp = std::sin(dpsi), cp = std::cos(dpsi);
  const double se = std::sin(eps_a), ce = std::cos(eps_a);
  const double st = std::sin(eps_t), ct = std::cos(eps_t);
  eo.nutation = {{
      {cp, -sp * ce, -sp * se},
      {sp * ct, cp * ce * ct + se * st, cp * se * ct - ce * st},
      {sp * st, cp * ce * st - se * ct, cp * se * st + ce * ct},
  }};

  eo.equator_of_date = multiply(multiply(eo.nutation, eo.precession), kFrameBias);
  eo.ecliptic_of_date = multiply(rotation_x(ct, st), eo.equator_of_date);

  // Earth rotation angle (turns) from UT1, the large whole day split off
  // first so the fractions keep their precision.
  const double du = ts.jd_whole - 2451545.0 + ts.ut1_fraction;
  const double theta = reduce(reduce(ts.jd_whole, 1.0) +
                                  reduce(0.779057273264 + 0.00273781191135448 * du, 1.0) +
                                  ts.ut1_fraction,
                              1.0);

  const double gmst_polynomial =
      0.014506 +
      t * (4612.156534 + t * (1.3915817 + t * (-0.00000044 + t * (-0.000029956 + t * -0.0000000368))));
  eo.gmst_hours = reduce(24.0 * theta + gmst_polynomial / 54000.0, 24.0);

  const double equation_of_equinoxes =
      equinox_complementary_terms(ts.jd_whole + ts.tt_fraction) + dpsi * ce;
  eo.gast_hours = reduce(eo.gmst_hours + equation_of_equinoxes / kTwoPi * 24.0, 24.0);
  return eo;
}

Vector3 rotate(const Matrix3& m, const Vector3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

}  // namespace pv
