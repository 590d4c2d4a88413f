// Perfection of an aspect between two bodies under linear motion: every body
// moves on at its present daily speed, and an aspect counts only when it is
// exact before either body leaves its sign.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "engine/chart/chart_points.hpp"

namespace pv {

// A chart point reduced to what the judgement reads.
struct HoraryBody {
  std::string_view name;
  double longitude;  // ecliptic, degrees
  double speed;      // degrees per day, negative when retrograde
};

struct AspectPerfection {
  std::string_view aspect;  // "Conjunction", "Sextile", "Square", "Trine" or "Opposition"
  double days;              // until exact, unrounded
  double degrees;           // relative arc still to cover, unrounded
};

// The first chart point named exactly `name`, as a horary body.
std::optional<HoraryBody> horary_body(std::span<const ChartPlanet> points, std::string_view name);

// The earliest of the ten aspect points (conjunction and opposition each
// counted from both sides, the others ahead and behind) that `a` and `b`
// reach strictly after now and strictly before either leaves its sign. A
// relative speed below 1e-9 degrees per day never perfects; a body at rest
// never leaves its sign. Closed form, no search.
std::optional<AspectPerfection> next_perfection(const HoraryBody& a, const HoraryBody& b);

}  // namespace pv
