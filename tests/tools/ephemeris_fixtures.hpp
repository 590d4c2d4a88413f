// Kernels for the ephemeris tests: the real-data excerpt, small synthetic
// kernels of straight-line segments, cut-down copies of a real kernel, and
// the Skyfield reference places recorded on the excerpt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "spk_writer.hpp"

namespace pv::testing {

inline constexpr const char* kExcerptPath = PV_TEST_DATA_DIR "/de405_2000_2030.bsp";

// The DE405 2000-2030 excerpt as a Kernel named after its file.
Kernel excerpt_kernel();

// A kernel set holding only the excerpt, opened once per process.
const KernelSet& excerpt_kernel_set();

// Writes `bytes` to a fresh temporary file, opens it and unlinks it: the
// reader keeps its descriptor, so the file stays readable and leaves nothing
// behind.
SpkResult<SpkFile> open_spk_bytes(std::span<const std::uint8_t> bytes,
                                  const std::string& stem = "spk");

// Writes `kernel` to a fresh temporary file and opens it as a Kernel.
Kernel open_test_kernel(const TestKernel& kernel, const std::string& stem);

// The same, the file laid out as NAIF's toolkit writes it (write_spk_as_toolkit).
Kernel open_toolkit_kernel(const TestKernel& kernel, const std::string& stem);

// Writes `kernel` to `path` and opens it as a set of one kernel, then cuts
// the file to its first `keep_bytes`: the set's later reads come up short.
KernelSet cut_after_open(const TestKernel& kernel, const std::string& path,
                         std::uint64_t keep_bytes);

// A type-2 segment of one record over [start_jd, end_jd] (TDB), moving in a
// straight line: `position_km` at the middle of the span, `velocity_km_s`
// throughout.
TestSegment straight_segment(std::int32_t target, std::int32_t center, double start_jd,
                             double end_jd, std::array<double, 3> position_km,
                             std::array<double, 3> velocity_km_s = {0.0, 0.0, 0.0});

// The records of every segment of `source` that overlap [first_jd, last_jd],
// leaving out the segments whose target is in `drop`; each summary claims the
// span of the records copied.
TestKernel copy_records(const SpkFile& source, double first_jd, double last_jd,
                        const std::vector<std::int32_t>& drop = {});

// One row of tests/data/skyfield_apparent_places.csv: Skyfield's apparent
// geocentric place of a body at an instant given as the UT Julian day with
// the TT and TDB fractions the engine's time_from_ut produced.
struct ReferencePlace {
  double jd;
  double tt_fraction;
  double tdb_fraction;
  std::int32_t naif;
  std::array<double, 3> gcrs_au;  // apparent vector, ICRS axes
  double longitude;               // degrees, true ecliptic and equinox of date
  double latitude;                // degrees
  double gast_hours;
};

std::vector<ReferencePlace> skyfield_places();

}  // namespace pv::testing
