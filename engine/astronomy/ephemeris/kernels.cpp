/*
 * Builds kernels from opened SPK files and answers coverage queries over a kernel set. A kernel's
 * span is the overlap of its segments' spans. find_kernel takes the first covering kernel in set
 * order, and kernel_coverage reports the hull of all spans.
 */
#include "engine/astronomy/ephemeris/kernels.hpp"

#include <limits>

namespace pv {
namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Running extremes that skip NaN: a NaN never compares greater or smaller,
// so it never replaces the value held.
void keep_max(double& best, double value) {
  if (value > best) best = value;
}
void keep_min(double& best, double value) {
  if (value < best) best = value;
}

}  // namespace

SpkResult<Kernel> kernel_from_spk(std::string name, SpkFile spk) {
  if (spk.segments.empty())
    return std::unexpected<SpkError>(SpkMalformed{"kernel has no segments"});
  // Opposite infinities let the first segment set both bounds; if the segments share no instant,
  // first exceeds last and the kernel covers nothing.
  double first = -kInfinity;
  double last = kInfinity;
  for (const SpkSegment& segment : spk.segments) {
    // Seconds past J2000 become a Julian day, e.g. 43200 s gives 2451545.5.
    keep_max(first, segment.start_et / kSecondsPerDay + kJ2000);
    keep_min(last, segment.end_et / kSecondsPerDay + kJ2000);
  }
  return Kernel{std::move(name), std::move(spk), first, last};
}

void push_kernel(KernelSet& set, Kernel kernel) { set.kernels.push_back(std::move(kernel)); }

bool kernel_covers(const Kernel& kernel, double jd) {
  return kernel.first_jd <= jd && jd <= kernel.last_jd;
}

const Kernel* find_kernel(const KernelSet& set, double jd) {
  // When spans overlap, the earlier kernel in the set wins.
  for (const Kernel& kernel : set.kernels)
    if (kernel_covers(kernel, jd)) return &kernel;
  return nullptr;
}

std::optional<std::pair<double, double>> kernel_coverage(const KernelSet& set) {
  if (set.kernels.empty()) return std::nullopt;
  // The starting bounds are reversed from kernel_from_spk because this takes the hull, not the
  // overlap.
  double first = kInfinity;
  double last = -kInfinity;
  for (const Kernel& kernel : set.kernels) {
    keep_min(first, kernel.first_jd);
    keep_max(last, kernel.last_jd);
  }
  return std::pair{first, last};
}

}  // namespace pv
