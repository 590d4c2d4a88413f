/*
 * Searches forward for when bodies' speeds change sign, sampling them on a fixed grid through a
 * SpeedSampler, which is a context pointer plus a callback. speed_sampler binds it to an
 * EphemerisSampler, whose callback reads speeds from the kernels and records a kernel read failure
 * on the source. find_stations and find_station share one template. It steps all still-searching
 * bodies together and reports the offset in days of the first sample whose speed sign differs.
 */
#include "engine/horary/station.hpp"

#include <algorithm>
#include <cmath>

#include "engine/astronomy/body_positions.hpp"

namespace pv {
namespace {

// The search covers at most 400 days in about 60 steps, clamped to between 0.25 and 5 days. For
// example, a 30-day span steps by 0.5 days; 400 days or more steps by 5.
constexpr double kLongestSpan = 400.0;  // days
constexpr double kSamplesPerSpan = 60.0;
constexpr double kShortestStep = 0.25;  // days
constexpr double kLongestStep = 5.0;

// The Sun and Moon are never searched, so they never report a station.
bool never_stations(const HoraryBody& body) { return body.name == "Sun" || body.name == "Moon"; }

bool sample_ephemeris(const void* context, double jd, std::span<const std::string_view> names,
                      std::span<std::optional<double>> speeds) {
  const auto& source = *static_cast<const EphemerisSampler*>(context);
  const auto positions =
      ephemeris_body_positions(*source.kernels, jd, source.offset_degrees, names);
  // Any failure returns false and ends the whole search; only read failures are kept on the
  // source.
  if (!positions) {
    if (is_read_failure(positions.error()))
      source.read_failure = std::get<SpkError>(positions.error());
    return false;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A name absent from the positions leaves its speed empty, which ends that body's search.
    speeds[i].reset();
    for (const BodyPosition& b : positions->bodies) {
      if (b.name == names[i]) {
        speeds[i] = b.speed;
        break;
      }
    }
  }
  return true;
}

// Runs the searches of `count` bodies on one time grid; a body leaves the
// grid when its search ends, and the grid stops when none is left.
template <std::size_t N>
std::array<std::optional<double>, N> search(const SpeedSampler& sampler, double jd,
                                            const std::array<const HoraryBody*, N>& bodies,
                                            double span) {
  std::array<std::optional<double>, N> stations{};
  std::array<bool, N> searching{};
  std::array<double, N> previous{};
  for (std::size_t i = 0; i < N; ++i) {
    searching[i] = span > 0.0 && !never_stations(*bodies[i]);
    // The body's present speed is the reference for the first sample's sign.
    previous[i] = bodies[i]->speed;
  }
  // A span of 0 or less, or only the Sun and Moon, takes no sample.
  if (std::none_of(searching.begin(), searching.end(), [](bool b) { return b; })) return stations;

  const double end = std::min(span, kLongestSpan);
  const double step = std::min(kLongestStep, std::max(kShortestStep, end / kSamplesPerSpan));
  // Accumulated as written, so rounding may leave one more sample at `end`.
  double h = 0.0;
  while (h < end) {
    h = std::min(h + step, end);
    std::array<std::string_view, N> names{};
    std::array<std::size_t, N> which{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (!searching[i]) continue;
      names[count] = bodies[i]->name;
      which[count++] = i;
    }
    if (count == 0) break;
    std::array<std::optional<double>, N> speeds{};
    if (!sampler.sample(sampler.context, jd + h, std::span(names.data(), count),
                        std::span(speeds.data(), count)))
      break;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = which[k];
      if (!speeds[k]) {
        searching[i] = false;
      } else if (std::signbit(*speeds[k]) != std::signbit(previous[i])) {
        stations[i] = h;
        searching[i] = false;
      } else {
        // The reference moves only while the sign holds.
        previous[i] = *speeds[k];
      }
    }
  }
  return stations;
}

}  // namespace

SpeedSampler speed_sampler(const EphemerisSampler& source) {
  return SpeedSampler{&source, sample_ephemeris};
}

std::array<std::optional<double>, 2> find_stations(const SpeedSampler& sampler, double jd,
                                                   const HoraryBody& first,
                                                   const HoraryBody& second, double span) {
  return search<2>(sampler, jd, {&first, &second}, span);
}

std::optional<double> find_station(const SpeedSampler& sampler, double jd, const HoraryBody& body,
                                   double span) {
  return search<1>(sampler, jd, {&body}, span)[0];
}

}  // namespace pv
