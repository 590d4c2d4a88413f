#include "engine/astronomy/body_positions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "engine/base/angles.hpp"
#include "engine/astronomy/chiron.hpp"
#include "engine/astronomy/earth_orientation.hpp"
#include "engine/astronomy/ephemeris/observe.hpp"
#include "engine/astronomy/timescales.hpp"

namespace pv {
namespace {

struct EphemerisBody {
  std::string_view name;
  std::string_view glyph;
  std::int32_t naif;
  bool may_be_retrograde;
};

// Mars to Pluto are taken at their system barycentres.
constexpr std::array<EphemerisBody, 10> kEphemerisBodies = {{
    {"Sun", "☉", 10, false},
    {"Moon", "☽", 301, false},
    {"Mercury", "☿", 199, true},
    {"Venus", "♀", 299, true},
    {"Mars", "♂", 4, true},
    {"Jupiter", "♃", 5, true},
    {"Saturn", "♄", 6, true},
    {"Uranus", "♅", 7, true},
    {"Neptune", "♆", 8, true},
    {"Pluto", "♇", 9, true},
}};

constexpr std::size_t kRoomForBodies = 14;
constexpr double kOneHour = 1.0 / 24.0;  // days
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;

// The mean nodes and the mean apogee are reported with fixed distances and
// speeds: typical values, since the mean points carry no motion model here.
constexpr double kNodeDistance = 0.00257;  // AU
constexpr double kNodeSpeed = -0.05295;    // degrees per day
constexpr double kLilithDistance = 0.0027;
constexpr double kLilithSpeed = 0.1114;
// cos i of the lunar orbit's mean inclination: projects the apogee's place
// in the orbit onto the ecliptic.
constexpr double kLunarOrbitCosInclination = 0.9959703203465923;

// Apparent geocentric ecliptic longitude and latitude (degrees) and distance
// (AU) of one body at one sample.
struct EclipticPlace {
  double longitude;
  double latitude;
  double distance;
};

// Everything one sample shares across the bodies.
struct Sample {
  TimeScales instant;
  EarthOrientation orientation;
};

Sample sample_at(double jd) {
  const TimeScales ts = time_from_ut(jd);
  const Nutation n = nutation_iau2000(ts.jd_whole + ts.tt_fraction, 678, true);
  return {ts, earth_orientation(ts, n.dpsi * kTenthMicroarcsecond, n.deps * kTenthMicroarcsecond)};
}

using BodyMask = std::array<bool, 10>;
constexpr BodyMask kAllBodies{true, true, true, true, true, true, true, true, true, true};

// The error when it is a read failure, which ends the call; any other
// failure leaves just the body (or the sample's bodies) out.
std::optional<SpkError> read_failure_of(const SpkError& error) {
  if (is_read_failure(error)) return error;
  return std::nullopt;
}

// The wanted ephemeris bodies at one sample; a body that cannot be placed
// stays empty. The Earth's state and the deflectors at the instant are the
// same for every body, so they are evaluated once. A read failure ends the
// sample and is returned.
std::optional<SpkError> place_bodies(const Kernel& kernel, const Sample& sample,
                                     const BodyMask& wanted,
                                     std::array<std::optional<EclipticPlace>, 10>& places) {
  const auto observer = geocentric_observer(kernel, sample.instant);
  if (!observer) return read_failure_of(observer.error());
  const auto deflectors = deflectors_at(kernel, sample.instant);
  if (!deflectors) return read_failure_of(deflectors.error());
  for (std::size_t i = 0; i < kEphemerisBodies.size(); ++i) {
    if (!wanted[i]) continue;
    // A deflector's position at the instant is the body's own there (the
    // Sun, and Jupiter and Saturn when taken at their barycentres).
    const std::int32_t naif = kEphemerisBodies[i].naif;
    const auto known = std::find(deflectors->codes.begin(), deflectors->codes.end(), naif);
    const auto astrometric =
        known != deflectors->codes.end()
            ? astrometric_position(kernel, *observer, naif, sample.instant,
                                   deflectors->positions[known - deflectors->codes.begin()])
            : astrometric_position(kernel, *observer, naif, sample.instant);
    if (!astrometric) {
      if (auto failed = read_failure_of(astrometric.error())) return failed;
      continue;
    }
    const auto apparent = apparent_position(kernel, *astrometric, sample.instant, *deflectors);
    if (!apparent) {
      if (auto failed = read_failure_of(apparent.error())) return failed;
      continue;
    }
    const auto [x, y, z] = rotate(sample.orientation.ecliptic_of_date, *apparent);
    double lon = std::atan2(y, x);
    if (lon < 0.0) lon += kTwoPi;
    places[i] =
        EclipticPlace{lon * kDegreesPerRadian, std::atan2(z, std::hypot(x, y)) * kDegreesPerRadian,
                      std::sqrt(x * x + y * y + z * z)};
  }
  return std::nullopt;
}

// A body with a non-finite number (a damaged kernel, a non-finite offset)
// is left out like one that failed.
void add_body(BodyPositions& result, const BodyPosition& body) {
  if (std::isfinite(body.longitude) && std::isfinite(body.latitude) &&
      std::isfinite(body.distance) && std::isfinite(body.speed))
    result.bodies.push_back(body);
}

// The mean longitude of the Moon's ascending node, degrees, T in Julian
// centuries of UT from J2000.
double mean_node(double t) {
  return normalize_degrees(125.0445479 - 1934.1362891 * t + 0.0020754 * (t * t) +
                           t * t * t / 467440.0 - t * t * t * t / 60616000.0);
}

// The mean lunar apogee projected on the ecliptic, degrees, before the offset.
double mean_apogee(double t, double node) {
  const double perigee =
      normalize_degrees(83.3532465 + 4069.0137287 * t - 0.01032 * (t * t) - t * t * t / 80053.0);
  const double apogee = normalize_degrees(perigee + 180.0);
  const double u = normalize_degrees(apogee - node) / kDegreesPerRadian;
  return std::atan2(std::sin(u) * kLunarOrbitCosInclination, std::cos(u)) * kDegreesPerRadian +
         node;
}

// The kernel that serves both samples: the first covering the hour after the
// moment, provided some kernel covers the moment itself.
Result<const Kernel*> choose_kernel(const KernelSet& kernels, double jd) {
  const auto coverage = kernel_coverage(kernels);
  if (!coverage) return std::unexpected<EngineErrorKind>(OutOfRange{jd, std::nullopt});
  if (find_kernel(kernels, jd) == nullptr)
    return std::unexpected<EngineErrorKind>(OutOfRange{jd, coverage});
  const Kernel* kernel = find_kernel(kernels, jd + kOneHour);
  if (kernel == nullptr)
    return std::unexpected<EngineErrorKind>(OutOfRange{jd + kOneHour, coverage});
  return kernel;
}

// The wanted ephemeris bodies at the UT Julian day, in table order, with
// the sidereal time of the moment.
Result<BodyPositions> ephemeris_bodies(const KernelSet& kernels, double jd, double offset_degrees,
                                       const BodyMask& wanted) {
  const auto kernel = choose_kernel(kernels, jd);
  if (!kernel) return std::unexpected(kernel.error());

  const Sample first = sample_at(jd);
  const Sample second = sample_at(jd + kOneHour);
  std::array<std::optional<EclipticPlace>, 10> now{};
  std::array<std::optional<EclipticPlace>, 10> later{};
  if (auto failed = place_bodies(**kernel, first, wanted, now)) return kernel_fault(*failed);
  if (auto failed = place_bodies(**kernel, second, wanted, later)) return kernel_fault(*failed);

  BodyPositions result;
  result.bodies.reserve(kRoomForBodies);
  for (std::size_t i = 0; i < kEphemerisBodies.size(); ++i) {
    if (!now[i] || !later[i]) continue;
    const EphemerisBody& body = kEphemerisBodies[i];
    const double speed =
        normalize_signed_degrees(later[i]->longitude - now[i]->longitude) * 24.0;
    add_body(result, {body.name, body.glyph, normalize_degrees(now[i]->longitude - offset_degrees),
                      now[i]->latitude, now[i]->distance, speed,
                      body.may_be_retrograde && speed < 0.0});
  }
  result.gast_hours = first.orientation.gast_hours;
  return result;
}

}  // namespace

Result<BodyPositions> body_positions(const KernelSet& kernels, double jd, double offset_degrees) {
  auto positions = ephemeris_bodies(kernels, jd, offset_degrees, kAllBodies);
  if (!positions) return positions;
  BodyPositions& result = *positions;

  const double t = (jd - kJ2000) / kDaysPerCentury;
  const double node = mean_node(t);
  const double north = normalize_degrees(node - offset_degrees);
  add_body(result, {"North Node", "☊", north, 0.0, kNodeDistance, kNodeSpeed, true});
  add_body(result, {"South Node", "☋", normalize_degrees(north + 180.0), 0.0, kNodeDistance,
                    kNodeSpeed, true});

  const ChironPosition chiron = chiron_position(jd, offset_degrees);
  if (chiron.state != ChironState::Unavailable)
    add_body(result, {"Chiron", "⚷", chiron.longitude, 0.0, 0.0, chiron.speed,
                      chiron.state == ChironState::Retrograde});

  add_body(result, {"Lilith", "⚸", normalize_degrees(mean_apogee(t, node) - offset_degrees), 0.0,
                    kLilithDistance, kLilithSpeed, false});

  return positions;
}

Result<BodyPositions> ephemeris_body_positions(const KernelSet& kernels, double jd,
                                               double offset_degrees,
                                               std::span<const std::string_view> names) {
  BodyMask wanted{};
  for (std::size_t i = 0; i < kEphemerisBodies.size(); ++i)
    wanted[i] = std::find(names.begin(), names.end(), kEphemerisBodies[i].name) != names.end();
  return ephemeris_bodies(kernels, jd, offset_degrees, wanted);
}

}  // namespace pv
