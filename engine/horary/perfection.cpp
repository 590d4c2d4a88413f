/*
 * Finds when two bodies at constant speeds first form an exact major aspect before either leaves
 * its sign. next_perfection solves each of ten signed aspect angles in closed form from the
 * relative speed. It keeps the earliest solution that is after now and before the first sign exit.
 */
#include "engine/horary/perfection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/base/angles.hpp"

namespace pv {
namespace {

struct TargetAngle {
  double angle;
  std::string_view aspect;
};

// Each aspect with both signs; the order settles ties.
constexpr std::array<TargetAngle, 10> kTargets{{
    {0.0, "Conjunction"},
    {-0.0, "Conjunction"},
    {60.0, "Sextile"},
    {-60.0, "Sextile"},
    {90.0, "Square"},
    {-90.0, "Square"},
    {120.0, "Trine"},
    {-120.0, "Trine"},
    {180.0, "Opposition"},
    {-180.0, "Opposition"},
}};

// The negated comparison in next_perfection also rejects a NaN relative speed.
constexpr double kMinimumRelativeSpeed = 1e-9;  // degrees per day
constexpr double kMinimumDays = 1e-9;

// Days until a body at `longitude` moving at `speed` leaves its sign.
double sign_exit_days(double longitude, double speed) {
  // For example, longitude -5 gives an fmod of -5, lifted to 25. At speed 2 the exit is (30 - 25)
  // / 2 = 2.5 days.
  double r = std::fmod(longitude, 30.0);
  if (r < 0.0) r += 30.0;
  if (speed > 0.0) return (30.0 - r) / speed;
  if (speed < 0.0) return r / -speed;
  return std::numeric_limits<double>::infinity();
}

}  // namespace

std::optional<HoraryBody> horary_body(std::span<const ChartPlanet> points, std::string_view name) {
  for (const ChartPlanet& p : points)
    if (p.name == name) return HoraryBody{p.name, p.ecliptic_longitude, p.speed};
  return std::nullopt;
}

std::optional<AspectPerfection> next_perfection(const HoraryBody& a, const HoraryBody& b) {
  const double d = a.speed - b.speed;
  if (!(std::fabs(d) >= kMinimumRelativeSpeed)) return std::nullopt;
  const double exit = std::min(sign_exit_days(a.longitude, a.speed),
                               sign_exit_days(b.longitude, b.speed));
  const double gap = a.longitude - b.longitude;
  const double direction = d > 0.0 ? 1.0 : -1.0;
  const double rate = std::fabs(d);

  std::optional<AspectPerfection> found;
  for (const TargetAngle& target : kTargets) {
    // The forward relative arc that brings the gap to the target. For example, with `a` at 10, `b`
    // at 50 and d = 1, the gap is -40: conjunction takes 40 days, sextile +60 takes 100, and -60
    // takes 340.
    const double t = normalize_degrees((target.angle - gap) * direction) / rate;
    // The strict comparison gives ties to the earlier kTargets entry.
    if (t > kMinimumDays && t < exit && (!found || t < found->days))
      found = AspectPerfection{target.aspect, t, rate * t};
  }
  return found;
}

}  // namespace pv
