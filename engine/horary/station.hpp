// The station search: the first sampled time, within a span of days after a
// moment, at which a significator's daily speed has changed sign (it has
// turned retrograde or direct).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/horary/perfection.hpp"

namespace pv {

// Where the samples come from: the daily speeds of the named bodies at a
// UT Julian day. `sample` fills speeds[i] for names[i] when that body could
// be placed (and leaves it empty otherwise) and returns false when the
// moment cannot be computed at all.
struct SpeedSampler {
  const void* context;
  bool (*sample)(const void* context, double jd, std::span<const std::string_view> names,
                 std::span<std::optional<double>> speeds);
};

// Samples from the ephemeris, the longitudes reduced by the offset as the
// chart's are; `kernels` must outlive the sampler. A read of the kernel that
// fails ends the sampling like a moment that cannot be computed, and is kept
// in `read_failure` for the search's caller to report.
struct EphemerisSampler {
  const KernelSet* kernels;
  double offset_degrees;
  mutable std::optional<SpkError> read_failure{};
};
SpeedSampler speed_sampler(const EphemerisSampler& source);

// The station of each of two bodies within `span` days after `jd`, sampled
// together at the same times: at steps of span/60 days (at least 0.25, at
// most 5) over at most 400 days, the last sample falling exactly at the end.
// A body named "Sun" or "Moon" never stations, nor does any body when the
// span is not positive; a body that cannot be placed at a sample, or a
// moment that cannot be computed, ends that body's search without a
// station. Each result is what a search of that body alone would give.
std::array<std::optional<double>, 2> find_stations(const SpeedSampler& sampler, double jd,
                                                   const HoraryBody& first,
                                                   const HoraryBody& second, double span);

// The same for one body.
std::optional<double> find_station(const SpeedSampler& sampler, double jd, const HoraryBody& body,
                                   double span);

}  // namespace pv
