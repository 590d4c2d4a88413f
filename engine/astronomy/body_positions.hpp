// The positions of the chart's bodies at one moment: apparent geocentric
// ecliptic longitude, latitude and distance of the Sun, Moon and planets
// from the ephemeris, their daily speeds, the mean lunar nodes, Chiron from
// its built-in table and the mean lunar apogee (Lilith), with the Greenwich
// apparent sidereal time of the moment.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"

namespace pv {

struct BodyPosition {
  std::string_view name;
  std::string_view glyph;
  double longitude;  // degrees in [0, 360), true equinox of date minus the offset
  double latitude;   // degrees
  double distance;   // AU
  double speed;      // degrees per day
  bool retrograde;
};

struct BodyPositions {
  std::vector<BodyPosition> bodies;  // table order; a body that failed is missing
  double gast_hours;                 // Greenwich apparent sidereal time (IAU 2000A)
};

// The bodies at the UT Julian day `jd`, their longitudes reduced by
// `offset_degrees` (0 for a tropical chart, the ayanamsa for a sidereal one).
// Fails when no loaded kernel serves the moment and the hour after it, and
// when a read of the kernel fails (`Io`); any other failure to place a body
// (a segment the kernel lacks, a date outside its records, a light time
// that does not converge) leaves just that body out.
Result<BodyPositions> body_positions(const KernelSet& kernels, double jd, double offset_degrees);

// Only the ephemeris bodies ("Sun" to "Pluto") named in `names`, each
// exactly as body_positions computes it, in table order; for scans that
// follow one or two bodies. Fails as body_positions fails.
Result<BodyPositions> ephemeris_body_positions(const KernelSet& kernels, double jd,
                                               double offset_degrees,
                                               std::span<const std::string_view> names);

}  // namespace pv
