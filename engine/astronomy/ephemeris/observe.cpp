#include "engine/astronomy/ephemeris/observe.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace pv {
namespace {

// A chain that needs more links than this is taken to loop.
constexpr std::size_t kChainLimit = 8;
// Light-time evaluations before the iteration gives up (nine corrections).
constexpr int kLightTimeEvaluations = 10;
constexpr double kLightTimeTolerance = 1e-12;  // days

constexpr double kSecondsPerDay = 86400.0;
constexpr double kTinyDenominator = 2.2250738585072014e-308;  // smallest normal double

// Deflection: 2 GM of the Sun (m^3/s^2), c^2 (m^2/s^2), 1 AU (m).
constexpr double kTwoGmSun = 2.65424880035974e20;
constexpr double kSpeedOfLightSquared = 89'875'517'873'681'760.0;
constexpr double kAuMetres = 1.495978707e11;

// Reciprocal masses (Sun = 1) of the deflectors, in the order they act.
constexpr std::array<double, 3> kDeflectorReciprocalMasses = {1.0, 1047.3486, 3497.898};
constexpr double kEarthReciprocalMass = 332946.050895;
// The Earth's equatorial radius, for the limb test of a surface observer.
constexpr double kEarthRadiusAu = 4.2635209780429045e-5;
// Below this fraction of a limb radius from the nadir the Earth hides the
// target's light path, so the Earth's own deflection is left out.
constexpr double kNadirLimbFraction = 0.8;
// |cos| above this: the deflector lies within about 1" of the line of sight.
constexpr double kCollinear = 0.99999999999;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Vector3& a) { return std::sqrt(dot(a, a)); }
Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector3 operator*(double s, const Vector3& a) { return {s * a[0], s * a[1], s * a[2]}; }
// Each component divided by d (not multiplied by 1 / d, which rounds
// differently).
Vector3 operator/(const Vector3& a, double d) { return {a[0] / d, a[1] / d, a[2] / d}; }

// a divided by its length, or by 1 when the length is 0.
Vector3 unit(const Vector3& a) {
  const double n = length(a);
  return a / (n != 0.0 ? n : 1.0);
}

const SpkSegment* first_segment_for(const SpkFile& spk, std::int32_t target) {
  for (const SpkSegment& segment : spk.segments)
    if (segment.target == target) return &segment;
  return nullptr;
}

// The instant `lt` days earlier on TDB. Only TDB is read by the ephemeris;
// TT is carried along shifted by the same amount (TDB - TT changes by
// nanoseconds over a light time), and UT1 is left unset.
TimeScales earlier_on_tdb(const TimeScales& instant, double lt) {
  return TimeScales{instant.jd_whole, instant.tt_fraction - lt, instant.tdb_fraction - lt,
                    std::numeric_limits<double>::quiet_NaN()};
}

// Closest-approach offset min(tlt, max(dlt, 0)), with NaN taken as 0 so that
// a damaged kernel gives a NaN place rather than an unusable date.
double closest_approach_offset(double dlt, double tlt) {
  double offset = dlt > 0.0 ? dlt : 0.0;
  if (offset > tlt) offset = tlt;
  return offset;
}

}  // namespace

namespace {

// The segments that lead from body `code` to the barycentre, first link
// first; `links` is their number.
struct SegmentChain {
  std::array<const SpkSegment*, kChainLimit> links{};
  std::size_t count = 0;
};

SpkResult<SegmentChain> segment_chain(const SpkFile& spk, std::int32_t code) {
  SegmentChain chain;
  for (std::int32_t current = code; current != 0;) {
    const SpkSegment* segment = first_segment_for(spk, current);
    if (segment == nullptr) return std::unexpected<SpkError>(SpkNoSegment{0, current});
    if (chain.count == kChainLimit)
      return std::unexpected<SpkError>(
          SpkMalformed{"segment chain for " + std::to_string(code) + " loops"});
    chain.links[chain.count++] = segment;
    current = segment->center;
  }
  return chain;
}

}  // namespace

SpkResult<StateVector> barycentric_state(const Kernel& kernel, std::int32_t code,
                                         const TimeScales& instant) {
  const SpkFile& spk = kernel.spk;
  auto chain = segment_chain(spk, code);
  if (!chain) return std::unexpected(std::move(chain.error()));

  StateVector state{};
  for (std::size_t i = chain->count; i-- > 0;) {
    auto s = evaluate_segment(spk, *chain->links[i], instant.jd_whole, instant.tdb_fraction);
    if (!s) return std::unexpected(std::move(s.error()));
    const std::array<double, 6>& v = *s;
    for (int k = 0; k < 3; ++k) {
      state.position[k] += v[k] / kAuKm;
      state.velocity[k] += v[k + 3] * kSecondsPerDay / kAuKm;  // km/s to AU/day
    }
  }
  return state;
}

SpkResult<Vector3> barycentric_position(const Kernel& kernel, std::int32_t code,
                                        const TimeScales& instant) {
  const SpkFile& spk = kernel.spk;
  auto chain = segment_chain(spk, code);
  if (!chain) return std::unexpected(std::move(chain.error()));

  Vector3 position{};
  for (std::size_t i = chain->count; i-- > 0;) {
    auto p = evaluate_segment_position(spk, *chain->links[i], instant.jd_whole,
                                       instant.tdb_fraction);
    if (!p) return std::unexpected(std::move(p.error()));
    for (int k = 0; k < 3; ++k) position[k] += (*p)[k] / kAuKm;
  }
  return position;
}

SpkResult<ObserverState> geocentric_observer(const Kernel& kernel, const TimeScales& instant) {
  auto earth = barycentric_state(kernel, 399, instant);
  if (!earth) return std::unexpected(std::move(earth.error()));
  ObserverState observer;
  observer.kind = ObserverKind::Geocentre;
  observer.position = earth->position;
  observer.velocity = earth->velocity;
  return observer;
}

SpkResult<AstrometricPosition> astrometric_position(const Kernel& kernel,
                                                    const ObserverState& observer,
                                                    std::int32_t target,
                                                    const TimeScales& instant) {
  auto s = barycentric_position(kernel, target, instant);
  if (!s) return std::unexpected(std::move(s.error()));
  return astrometric_position(kernel, observer, target, instant, *s);
}

SpkResult<AstrometricPosition> astrometric_position(const Kernel& kernel,
                                                    const ObserverState& observer,
                                                    std::int32_t target, const TimeScales& instant,
                                                    const Vector3& target_now) {
  Vector3 delta = target_now - observer.position;
  double lt = length(delta) / kSpeedOfLightAuPerDay;
  if (std::fabs(lt) < kLightTimeTolerance) return AstrometricPosition{observer, delta, lt};

  for (int evaluation = 1;; ++evaluation) {
    auto earlier = barycentric_position(kernel, target, earlier_on_tdb(instant, lt));
    if (!earlier) return std::unexpected(std::move(earlier.error()));
    if (evaluation == kLightTimeEvaluations)
      return std::unexpected<SpkError>(SpkMalformed{"light-travel time failed to converge"});
    delta = *earlier - observer.position;
    const double next = length(delta) / kSpeedOfLightAuPerDay;
    if (std::fabs(next - lt) < kLightTimeTolerance)
      return AstrometricPosition{observer, delta, next};
    lt = next;
  }
}

Vector3 deflect_by_body(const Vector3& p, const Vector3& e, double reciprocal_mass) {
  const Vector3 q = p + e;  // deflector to target
  const double pmag = length(p);
  const double emag = length(e);
  const Vector3 phat = unit(p);
  const Vector3 qhat = unit(q);
  const Vector3 ehat = unit(e);
  const double edotp = dot(ehat, phat);
  if (std::fabs(edotp) > kCollinear) return {0.0, 0.0, 0.0};
  const double fac1 = kTwoGmSun / (reciprocal_mass * emag * kSpeedOfLightSquared * kAuMetres);
  const double fac2 = 1.0 + dot(qhat, ehat);
  const double pdotq = dot(phat, qhat);
  const double scale = pmag * fac1;
  const Vector3 bend = pdotq * ehat - edotp * qhat;
  return {scale * bend[0] / fac2, scale * bend[1] / fac2, scale * bend[2] / fac2};
}

namespace {

// Jupiter and Saturn themselves when the kernel has a segment for them (one
// that names them only as a centre cannot place them), else their system
// barycentres.
std::int32_t deflector_code(const SpkFile& spk, std::int32_t body, std::int32_t barycentre) {
  return first_segment_for(spk, body) != nullptr ? body : barycentre;
}

std::array<std::int32_t, 3> deflector_codes(const Kernel& kernel) {
  return {10, deflector_code(kernel.spk, 599, 5), deflector_code(kernel.spk, 699, 6)};
}

}  // namespace

SpkResult<Deflectors> deflectors_at(const Kernel& kernel, const TimeScales& instant) {
  // The Sun is the first deflector.
  auto sun = barycentric_position(kernel, 10, instant);
  if (!sun) return std::unexpected(std::move(sun.error()));
  return deflectors_at(kernel, instant, *sun);
}

SpkResult<Deflectors> deflectors_at(const Kernel& kernel, const TimeScales& instant,
                                    const Vector3& sun_now) {
  Deflectors d{};
  d.codes = deflector_codes(kernel);
  d.positions[0] = sun_now;
  for (std::size_t i = 1; i < d.codes.size(); ++i) {
    auto s = barycentric_position(kernel, d.codes[i], instant);
    if (!s) return std::unexpected(std::move(s.error()));
    d.positions[i] = *s;
  }
  return d;
}

SpkResult<Vector3> apparent_position(const Kernel& kernel, const AstrometricPosition& astrometric,
                                     const TimeScales& instant) {
  auto deflectors = deflectors_at(kernel, instant);
  if (!deflectors) return std::unexpected(std::move(deflectors.error()));
  return apparent_position(kernel, astrometric, instant, *deflectors);
}

SpkResult<Vector3> apparent_position(const Kernel& kernel, const AstrometricPosition& astrometric,
                                     const TimeScales& instant, const Deflectors& deflectors) {
  const ObserverState& observer = astrometric.observer;
  Vector3 p = astrometric.position;
  const double tlt = length(p) / kSpeedOfLightAuPerDay;

  for (std::size_t i = 0; i < deflectors.codes.size(); ++i) {
    // Take the deflector where it was when the light passed closest to it.
    const Vector3 phat = p / (length(p) + kTinyDenominator);
    const double dlt =
        dot(phat, deflectors.positions[i] - observer.position) / kSpeedOfLightAuPerDay;
    const double offset = closest_approach_offset(dlt, tlt);
    const double whole_days = std::trunc(offset);
    const TimeScales closest = ephemeris_time_from_tt(instant.jd_whole - whole_days,
                                                      instant.tt_fraction - (offset - whole_days));
    auto at_closest = barycentric_position(kernel, deflectors.codes[i], closest);
    if (!at_closest) return std::unexpected(std::move(at_closest.error()));
    p = p + deflect_by_body(p, observer.position - *at_closest, kDeflectorReciprocalMasses[i]);
  }

  if (observer.kind == ObserverKind::Surface) {
    const Vector3& g = observer.gcrs_position;
    const double gmag = length(g);
    const double limb_radius = std::asin(std::fmin(kEarthRadiusAu / gmag, 1.0));
    double cos_z = dot(p, g) / (length(p) * gmag);
    if (cos_z < -1.0) cos_z = -1.0;
    if (cos_z > 1.0) cos_z = 1.0;
    // A NaN angle fails the test and leaves the position as it is.
    if ((std::numbers::pi - std::acos(cos_z)) / limb_radius >= kNadirLimbFraction)
      p = p + deflect_by_body(p, g, kEarthReciprocalMass);
  }

  // Aberration by the observer's velocity, to all orders in v/c.
  const Vector3& v = observer.velocity;
  const double lt = astrometric.light_time;
  const double vmag = length(v);
  const double beta = vmag / kSpeedOfLightAuPerDay;
  const double cos_d = dot(p, v) / (lt * kSpeedOfLightAuPerDay * vmag + kTinyDenominator);
  const double pp = beta * cos_d;
  const double gamma_inv = std::sqrt(1.0 - beta * beta);
  const double q = (1.0 + pp / (1.0 + gamma_inv)) * lt;
  const double r = 1.0 + pp;
  return Vector3{(gamma_inv * p[0] + q * v[0]) / r, (gamma_inv * p[1] + q * v[1]) / r,
                 (gamma_inv * p[2] + q * v[2]) / r};
}

}  // namespace pv
