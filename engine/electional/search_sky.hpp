// The sky of one step of the electional search, built cheaply: positions
// computed every two hours (position nodes) and interpolated between them,
// the houses and chart points of the step from those, and the planetary
// hour from one Sun-event scan over the whole span. Everything here belongs
// to one search call; nothing is shared with another call or thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/astronomy/almanac.hpp"
#include "engine/astronomy/body_positions.hpp"
#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/base/time.hpp"
#include "engine/chart/ayanamsa.hpp"
#include "engine/chart/chart.hpp"
#include "engine/chart/houses.hpp"
#include "engine/chart/planetary_hours.hpp"

namespace pv {

// Two hours, the spacing of the position nodes, in microseconds.
inline constexpr std::int64_t kPositionNodeMicros = 7'200'000'000;

// Fixed for one search.
struct SearchSkyContext {
  const KernelSet* kernels;
  const ChartRequest* request;  // its moment is the search start
  Moment start;
  HouseSystem house_system;
  bool sidereal;
  const Ayanamsa* ayanamsa;
};

// One node: the positions at start + k * 2 hours.
struct PositionNode {
  std::int64_t k;
  BodyPositions positions;
};

// At most three nodes, oldest first.
struct PositionNodeCache {
  std::vector<PositionNode> nodes;
};

// The sun times of the search: the span's prepared Sun events, or, when the
// scan failed, the last sun times found one moment at a time.
struct HoursCache {
  std::optional<SunEvents> events;
  std::optional<SunTimes> last;
  const KernelSet* kernels;
  double latitude;   // degrees
  double longitude;  // degrees, east positive
};

// The chart points (Ascendant and Midheaven included) and the twelve cusp
// longitudes of a step.
struct StepSky {
  std::vector<ChartPlanet> points;
  std::array<double, 12> cusps;
};

struct SearchSky {
  SearchSkyContext context;
  PositionNodeCache nodes;
  HoursCache hours;
};

// The context and both caches of a search from `request.moment` to `end`.
// The Sun events cover JD(start) - 1.6 to JD(end) + 1.6; a failed scan, or
// one whose kernel does not reach the end, leaves none and the search goes on
// without them (an empty list, polar day or night, is kept). A read of the
// kernel that fails during the scan fails the call.
Result<SearchSky> prepare_search_sky(const KernelSet& kernels, const ChartRequest& request,
                                     Moment end);

// The positions of node k, computed and cached when missing; the pointer
// holds until the next node is inserted.
Result<const BodyPositions*> election_positions_node(const SearchSkyContext& context,
                                                     PositionNodeCache& cache, std::int64_t k);

// The points and cusps of the step at moment h, written into `out` (its
// buffers are reused from step to step).
Result<void> step_sky(const SearchSkyContext& context, PositionNodeCache& cache, Moment h,
                      StepSky& out);

// The planetary hour of a moment; fails only when a read of the kernel fails
// (sun_times).
Result<PlanetaryHours> election_planetary_hours(HoursCache& cache, Moment m);

}  // namespace pv
