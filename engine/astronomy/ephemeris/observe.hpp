// Apparent places: a body's barycentric state from a chain of kernel
// segments, its light-time corrected (astrometric) position as seen by an
// observer, and its apparent position after the gravitational deflection of
// light by the Sun, Jupiter, Saturn (and the Earth, for an observer on its
// surface) and the aberration due to the observer's motion.
//
// Every vector is in the kernel's frame, taken as the ICRF; distances are in
// AU, times in days. Rotation to the equator or ecliptic of date is left to
// the callers (earth_orientation.hpp).
#pragma once

#include <array>
#include <cstdint>

#include "engine/astronomy/earth_orientation.hpp"
#include "engine/astronomy/timescales.hpp"
#include "engine/astronomy/ephemeris/kernels.hpp"

namespace pv {

inline constexpr double kAuKm = 149'597'870.7;
inline constexpr double kSpeedOfLightAuPerDay = 173.14463267424034;

// Position (AU) and velocity (AU per day) relative to the solar-system
// barycentre.
struct StateVector {
  Vector3 position;
  Vector3 velocity;
};

enum class ObserverKind : std::uint8_t {
  Geocentre = 0,
  Surface = 1,
};

// Where the light is received. `gcrs_position` (the observer relative to the
// geocentre, AU) is meaningful only for a surface observer.
struct ObserverState {
  ObserverKind kind = ObserverKind::Geocentre;
  Vector3 gcrs_position{};
  Vector3 position{};  // barycentric, AU
  Vector3 velocity{};  // barycentric, AU per day
};

// The target where its light left it, minus the observer now.
struct AstrometricPosition {
  ObserverState observer;
  Vector3 position;
  double light_time;  // days
};

// The three bodies that deflect light, resolved against one kernel and
// evaluated at one instant. Every apparent place taken at that instant can
// share them; codes are 10, then 599 when the kernel has a segment for it,
// else its barycentre 5, then 699 or 6 alike.
struct Deflectors {
  std::array<std::int32_t, 3> codes;
  std::array<Vector3, 3> positions;  // barycentric, at the instant
};

// The state of body `code` relative to the solar-system barycentre at the
// instant's TDB, summing the segments that lead from it to code 0.
SpkResult<StateVector> barycentric_state(const Kernel& kernel, std::int32_t code,
                                         const TimeScales& instant);

// The position alone of barycentric_state (the same numbers), AU.
SpkResult<Vector3> barycentric_position(const Kernel& kernel, std::int32_t code,
                                        const TimeScales& instant);

// The geocentre as an observer: the Earth's (399) barycentric state.
SpkResult<ObserverState> geocentric_observer(const Kernel& kernel, const TimeScales& instant);

// The target at the time its light left it, relative to the observer at the
// instant (the light-time iteration).
SpkResult<AstrometricPosition> astrometric_position(const Kernel& kernel,
                                                    const ObserverState& observer,
                                                    std::int32_t target, const TimeScales& instant);

// The same, the target's barycentric position at the instant being known
// already (`target_now`, as barycentric_position gives it).
SpkResult<AstrometricPosition> astrometric_position(const Kernel& kernel,
                                                    const ObserverState& observer,
                                                    std::int32_t target, const TimeScales& instant,
                                                    const Vector3& target_now);

// The change of the observer-to-target vector `p` due to a deflecting body,
// `e` being the vector from the deflector to the observer and
// `reciprocal_mass` the Sun's mass over the deflector's.
Vector3 deflect_by_body(const Vector3& p, const Vector3& e, double reciprocal_mass);

// The deflectors of `kernel` at the instant.
SpkResult<Deflectors> deflectors_at(const Kernel& kernel, const TimeScales& instant);

// The same, the Sun's barycentric position at the instant being known
// already.
SpkResult<Deflectors> deflectors_at(const Kernel& kernel, const TimeScales& instant,
                                    const Vector3& sun_now);

// The apparent place of an astrometric position (AU, relative to the
// observer): deflected, then aberrated.
SpkResult<Vector3> apparent_position(const Kernel& kernel, const AstrometricPosition& astrometric,
                                     const TimeScales& instant);

// The same with the deflectors already evaluated at this instant.
SpkResult<Vector3> apparent_position(const Kernel& kernel, const AstrometricPosition& astrometric,
                                     const TimeScales& instant, const Deflectors& deflectors);

}  // namespace pv
