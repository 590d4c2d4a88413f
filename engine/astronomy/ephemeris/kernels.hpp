// The kernel set: the ephemeris files an Engine owns, in order of preference,
// each with the span of Julian days it is taken to cover.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/astronomy/ephemeris/spk.hpp"

namespace pv {

// One loaded kernel. It covers only the span every one of its segments
// claims: from the latest segment start to the earliest segment end, as
// Julian days on the kernel's own scale (TDB seconds / 86400 + 2451545),
// compared by callers with UT Julian days as they are.
struct Kernel {
  std::string name;
  SpkFile spk;
  double first_jd = 0.0;
  double last_jd = 0.0;
};

// The kernels in the order they were given; never changed once built.
struct KernelSet {
  std::vector<Kernel> kernels;
};

// Wraps an opened file as a Kernel; fails with `Malformed` "kernel has no
// segments" when the file lists none.
SpkResult<Kernel> kernel_from_spk(std::string name, SpkFile spk);

void push_kernel(KernelSet& set, Kernel kernel);

// Whether first_jd <= jd <= last_jd.
bool kernel_covers(const Kernel& kernel, double jd);

// The first kernel that covers jd, or null.
const Kernel* find_kernel(const KernelSet& set, double jd);

// The hull (smallest first_jd, largest last_jd) of all kernels, not their
// union; none for an empty set.
std::optional<std::pair<double, double>> kernel_coverage(const KernelSet& set);

}  // namespace pv
