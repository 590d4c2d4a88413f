#include "engine/electional/search_sky.hpp"

#include <cmath>
#include <string_view>

#include "engine/base/angles.hpp"
#include "engine/base/saturating.hpp"
#include "engine/base/text.hpp"

namespace pv {
namespace {

// The signed shorter arc from x to y, degrees in [-180, 180).
double shorter_arc(double x, double y) { return normalize_signed_degrees(y - x); }

bool never_retrograde(std::string_view name) {
  return name == "Sun" || name == "Moon" || name == "Lilith";
}

const BodyPositions* cached_node(const PositionNodeCache& cache, std::int64_t k) {
  for (const PositionNode& node : cache.nodes)
    if (node.k == k) return &node.positions;
  return nullptr;
}

// The body of a name in a node, looked for first at the index it has in the
// other node (the bodies come in one fixed order).
const BodyPosition* body_named(const BodyPositions& node, std::string_view name,
                               std::size_t hint) {
  if (hint < node.bodies.size() && node.bodies[hint].name == name) return &node.bodies[hint];
  for (const BodyPosition& b : node.bodies)
    if (b.name == name) return &b;
  return nullptr;
}

double ayanamsa_offset(const SearchSkyContext& context, double jd) {
  return context.sidereal ? ayanamsa_degrees(jd, *context.ayanamsa) : 0.0;
}

}  // namespace

Result<SearchSky> prepare_search_sky(const KernelSet& kernels, const ChartRequest& request,
                                     Moment end) {
  SearchSky sky;
  sky.context.kernels = &kernels;
  sky.context.request = &request;
  sky.context.start = request.moment;
  sky.context.house_system = house_system_index(request.house_system);
  sky.context.sidereal = unicode_lower(trim_unicode_space(request.zodiac_type)) == "sidereal";
  sky.context.ayanamsa = &find_ayanamsa(request.ayanamsa);
  sky.nodes.nodes.reserve(3);
  sky.hours.kernels = &kernels;
  sky.hours.latitude = request.latitude;
  sky.hours.longitude = request.longitude;
  auto events = sun_events(kernels, julian_day_of(request.moment) - 1.6,
                           julian_day_of(end) + 1.6, request.latitude, request.longitude);
  if (events && *events) sky.hours.events = std::move(**events);
  if (!events && is_read_failure(events.error())) return std::unexpected(events.error());
  return sky;
}

Result<const BodyPositions*> election_positions_node(const SearchSkyContext& context,
                                                     PositionNodeCache& cache, std::int64_t k) {
  if (const BodyPositions* hit = cached_node(cache, k)) return hit;
  const Moment m = saturating_add(context.start, saturating_mul(k, kPositionNodeMicros));
  const double jd = moment_to_julian_day(m);
  auto positions = body_positions(*context.kernels, jd, ayanamsa_offset(context, jd));
  if (!positions) return std::unexpected(std::move(positions.error()));
  if (cache.nodes.size() >= 3) cache.nodes.erase(cache.nodes.begin());
  cache.nodes.push_back(PositionNode{k, std::move(*positions)});
  return &cache.nodes.back().positions;
}

Result<void> step_sky(const SearchSkyContext& context, PositionNodeCache& cache, Moment h,
                      StepSky& out) {
  const double t = static_cast<double>(h - context.start) / 1e6 / 3600.0;
  const std::int64_t k = saturating_integer(std::floor(t * 0.5));
  const double s = t - 2.0 * static_cast<double>(k);

  auto first = election_positions_node(context, cache, k);
  if (!first) return std::unexpected(std::move(first.error()));
  auto second = election_positions_node(context, cache, k + 1);
  if (!second) return std::unexpected(std::move(second.error()));
  // Inserting node k + 1 may have moved node k within the cache.
  const BodyPositions* node0 = cached_node(cache, k);
  const BodyPositions* node1 = *second;
  if (!node0) {
    // Only a step behind the nodes already held can lose node k; fetch it
    // again (node k + 1 stays, being the newest).
    auto again = election_positions_node(context, cache, k);
    if (!again) return std::unexpected(std::move(again.error()));
    node0 = *again;
    node1 = cached_node(cache, k + 1);
  }

  std::vector<SkyPoint> bodies;
  bodies.reserve(node0->bodies.size() + 2);
  double sidereal_time;
  if (s == 0.0) {
    for (const BodyPosition& b : node0->bodies)
      bodies.push_back(SkyPoint{std::string(b.name), b.longitude, b.speed, b.retrograde});
    sidereal_time = node0->gast_hours;
  } else {
    const double i0 = std::fmin(std::floor(s), 2.0);
    const double f0 = s - i0;
    const double i1 = std::fmin(std::floor(s + 1.0), 2.0);
    const double f1 = s + 1.0 - i1;
    const std::size_t j0 = static_cast<std::size_t>(i0);
    const std::size_t j1 = static_cast<std::size_t>(i1);
    for (std::size_t i = 0; i < node0->bodies.size(); ++i) {
      const BodyPosition& b0 = node0->bodies[i];
      const BodyPosition* b1 = body_named(*node1, b0.name, i);
      if (!b1) continue;
      // Four samples an hour apart: the nodes and an hour after each by
      // their own speeds.
      const double a[4] = {b0.longitude, normalize_degrees(b0.longitude + b0.speed / 24.0),
                           b1->longitude, normalize_degrees(b1->longitude + b1->speed / 24.0)};
      const double A = normalize_degrees(a[j0] + shorter_arc(a[j0], a[j0 + 1]) * f0);
      const double B = normalize_degrees(a[j1] + shorter_arc(a[j1], a[j1 + 1]) * f1);
      const double speed = shorter_arc(A, B) * 24.0;
      const bool retrograde = !never_retrograde(b0.name) && speed < 0.0;
      bodies.push_back(SkyPoint{std::string(b0.name), A, speed, retrograde});
    }
    const double g0 = node0->gast_hours;
    const double g1 = node1->gast_hours < g0 ? node1->gast_hours + 24.0 : node1->gast_hours;
    double g = std::fmod(g0 + (g1 - g0) * s * 0.5, 24.0);
    if (g < 0.0) g += 24.0;
    sidereal_time = g;
  }

  // The bodies keep the ayanamsa of their nodes; the houses take the step's.
  const double jd = moment_to_julian_day(h);
  const ChartRequest& request = *context.request;
  const HouseCusps cusps = house_cusps(jd, sidereal_time, request.latitude, request.longitude,
                                       context.house_system, ayanamsa_offset(context, jd));
  out.points = build_planet_points(std::move(bodies), cusps);
  out.cusps = cusps.cusp;
  return {};
}

Result<PlanetaryHours> election_planetary_hours(HoursCache& cache, Moment m) {
  if (cache.events) {
    if (const auto frame = day_frame_from_events(*cache.events, julian_day_of(m))) {
      return planetary_hour(
          julian_days_to_sun_times(frame->sunrise, frame->sunset, frame->next_sunrise), m);
    }
  }
  constexpr std::int64_t kSeventyTwoMinutes = 4'320'000'000;
  // Held at the range's end, the sum compares with the frame's moments as
  // the exact sum would.
  const Moment later = saturating_add(m, kSeventyTwoMinutes);
  const bool reuse = std::fabs(cache.latitude) < 60.0 && cache.last && cache.last->found &&
                     later >= cache.last->sunrise && later < cache.last->next_sunrise;
  if (!reuse) {
    auto times = sun_times(*cache.kernels, m, cache.latitude, cache.longitude);
    if (!times) return std::unexpected(std::move(times.error()));
    cache.last = *times;
  }
  return planetary_hour(*cache.last, m);
}

}  // namespace pv
