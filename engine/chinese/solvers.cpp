#include "engine/chinese/solvers.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "engine/astronomy/earth_orientation.hpp"
#include "engine/astronomy/ephemeris/observe.hpp"
#include "engine/astronomy/timescales.hpp"
#include "engine/base/angles.hpp"

namespace pv {
namespace {

constexpr double kMeanSolarRate = 0.9856473590852142;       // 360 / 365.24219 deg/day
constexpr double kSolarSlopeFloor = 0.24641183977130354;    // a quarter of it
constexpr double kTropicalYear = 365.24219;
constexpr double kMeanElongationRate = 12.190749056850848;  // 360 / 29.530589 deg/day
constexpr double kElongationSlopeFloor = 3.047687264212712;
constexpr double kSynodicMonth = 29.530589;
constexpr double kTolerance = 1e-7;  // day
constexpr int kMaxSecantSteps = 50;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A limit that is itself a solver's root sits within the tolerance of the
// true root, on either side: the angle still to go there is a hair below 360
// degrees, and the root found again may lie a hair after the limit. Within
// these margins the limit counts as reached, so it is not moved back a whole
// year or month.
constexpr double kReachedDegrees = 1e-6;

// The angle still to go, in [0, 360), with a hair below 360 taken as 0.
double ahead_of(double difference) {
  const double d = normalize_degrees(difference);
  return d > 360.0 - kReachedDegrees ? 0.0 : d;
}
constexpr std::int32_t kEarthCode = 399;

// atan2(y, x) in [0, 2 pi); a tiny negative angle whose sum with 2 pi rounds
// up to 2 pi is 0.
double angle_of(double y, double x) {
  double a = std::atan2(y, x);
  if (a < 0.0) a += kTwoPi;
  return a < kTwoPi ? a : 0.0;
}

// What every apparent place at one instant shares: the kernel, the time
// scales, the Earth's orientation (IAU 2000B nutation with its fixed
// offsets), the geocentre as observer and the three light deflectors.
struct Frame {
  const Kernel* kernel;
  TimeScales instant;
  EarthOrientation orientation;
  ObserverState earth;
  Deflectors deflectors;
};

Result<Frame> frame_at(const KernelSet& kernels, double jd) {
  const Kernel* kernel = find_kernel(kernels, jd);
  if (kernel == nullptr)
    return std::unexpected<EngineErrorKind>(OutOfRange{jd, kernel_coverage(kernels)});
  Frame f{kernel, time_from_ut(jd), {}, {}, {}};
  const Nutation n = nutation_iau2000(f.instant.jd_whole + f.instant.tt_fraction, 77, false);
  f.orientation =
      earth_orientation(f.instant, (n.dpsi + kIau2000bDpsiOffset) * kTenthMicroarcsecond,
                        (n.deps + kIau2000bDepsOffset) * kTenthMicroarcsecond);
  auto earth = barycentric_state(*kernel, kEarthCode, f.instant);
  if (!earth) return kernel_fault(std::move(earth.error()));
  f.earth.kind = ObserverKind::Geocentre;
  f.earth.position = earth->position;
  f.earth.velocity = earth->velocity;
  auto deflectors = deflectors_at(*kernel, f.instant);
  if (!deflectors) return kernel_fault(std::move(deflectors.error()));
  f.deflectors = *deflectors;
  return f;
}

// The body's apparent geocentric vector, GCRS axes.
Result<Vector3> apparent_vector(const Frame& f, std::int32_t body) {
  auto astrometric = astrometric_position(*f.kernel, f.earth, body, f.instant);
  if (!astrometric) return kernel_fault(std::move(astrometric.error()));
  auto apparent = apparent_position(*f.kernel, *astrometric, f.instant, f.deflectors);
  if (!apparent) return kernel_fault(std::move(apparent.error()));
  return *apparent;
}

Result<double> ecliptic_longitude(const Frame& f, std::int32_t body) {
  const auto p = apparent_vector(f, body);
  if (!p) return std::unexpected(p.error());
  const auto [x, y, z] = rotate(f.orientation.ecliptic_of_date, *p);
  return angle_of(y, x) * 360.0 / kTwoPi;
}

// Moon minus Sun at one instant, both from the same frame.
Result<double> elongation(const KernelSet& kernels, double jd) {
  const auto f = frame_at(kernels, jd);
  if (!f) return std::unexpected(f.error());
  const auto moon = ecliptic_longitude(*f, kMoonCode);
  if (!moon) return moon;
  const auto sun = ecliptic_longitude(*f, kSunCode);
  if (!sun) return sun;
  return *moon - *sun;
}

Result<double> sun_minus(const KernelSet& kernels, double target, double jd) {
  const auto sun = apparent_longitude(kernels, kSunCode, jd);
  if (!sun) return sun;
  return *sun - target;
}

// The secant iteration on a wrapped angle error that falls to zero at the
// root: started with the mean rate, a measured slope used only when it is
// finite and above the floor. After the last step the newest estimate is
// returned untested.
template <class ErrorAt>
Result<double> secant(ErrorAt error_at, double t0, double mean_rate, double slope_floor) {
  auto first = error_at(t0);
  if (!first) return first;
  double e0 = normalize_signed_degrees(*first);
  double t1 = t0 - e0 / mean_rate;
  for (int step = 0; step < kMaxSecantSteps; ++step) {
    if (std::fabs(t1 - t0) < kTolerance) return t1;
    auto next = error_at(t1);
    if (!next) return next;
    const double e1 = normalize_signed_degrees(*next);
    const double s = (e1 - e0) / (t1 - t0);
    const double slope = std::isfinite(s) && s > slope_floor ? s : mean_rate;
    const double t2 = t1 - e1 / slope;
    t0 = t1;
    e0 = e1;
    t1 = t2;
  }
  return t1;
}

}  // namespace

Result<double> apparent_longitude(const KernelSet& kernels, std::int32_t body, double jd) {
  const auto f = frame_at(kernels, jd);
  if (!f) return std::unexpected(f.error());
  return ecliptic_longitude(*f, body);
}

Result<double> solve_solar_longitude(const KernelSet& kernels, double target, double t0) {
  return secant([&](double t) { return sun_minus(kernels, target, t); }, t0, kMeanSolarRate,
                kSolarSlopeFloor);
}

Result<double> solar_longitude_before(const KernelSet& kernels, double target, double t) {
  const auto ahead = sun_minus(kernels, target, t);
  if (!ahead) return ahead;
  const auto r = solve_solar_longitude(kernels, target, t - ahead_of(*ahead) / kMeanSolarRate);
  if (!r || *r <= t + kTolerance) return r;
  return solve_solar_longitude(kernels, target, *r - kTropicalYear);
}

Result<double> solve_new_moon(const KernelSet& kernels, double t0) {
  return secant([&](double t) { return elongation(kernels, t); }, t0, kMeanElongationRate,
                kElongationSlopeFloor);
}

Result<double> new_moon_before(const KernelSet& kernels, double t) {
  const auto ahead = elongation(kernels, t);
  if (!ahead) return ahead;
  const auto r = solve_new_moon(kernels, t - ahead_of(*ahead) / kMeanElongationRate);
  if (!r || *r <= t + kTolerance) return r;
  return solve_new_moon(kernels, *r - kSynodicMonth);
}

Result<double> equation_of_time_minutes(const KernelSet& kernels, double jd) {
  const auto f = frame_at(kernels, jd);
  if (!f) return std::unexpected(f.error());
  const auto p = apparent_vector(*f, kSunCode);
  if (!p) return std::unexpected(p.error());
  const auto [x, y, z] = rotate(f->orientation.equator_of_date, *p);
  const double alpha = angle_of(y, x) * 24.0 / kTwoPi;
  double day_fraction = std::fmod(jd + 0.5, 1.0);
  if (day_fraction < 0.0) day_fraction += 1.0;
  const double ut_hours = day_fraction * 24.0;
  double w = std::fmod(f->orientation.gast_hours - alpha + 12.0 - ut_hours + 12.0, 24.0);
  if (w < 0.0) w += 24.0;
  if (w >= 24.0) w = 0.0;
  return (w - 12.0) * 60.0;
}

}  // namespace pv
