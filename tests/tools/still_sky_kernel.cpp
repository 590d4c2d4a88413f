#include "still_sky_kernel.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/astronomy/ephemeris/spk.hpp"
#include "ephemeris_fixtures.hpp"
#include "spk_writer.hpp"

namespace pv::testing {

KernelSet still_sky_kernels(double first_jd, double last_jd, double record_days) {
  constexpr double kAu = 149'597'870.7;  // km
  struct Body {
    std::int32_t target;
    std::array<double, 3> position;  // km from the barycentre
  };
  // The Earth 1 AU along +x, so the Sun stands at right ascension 12 h on the
  // equator; the deflectors well away from the line of sight.
  const Body bodies[] = {
      {10, {0.0, 0.0, 0.0}},
      {399, {kAu, 0.0, 0.0}},
      {5, {-5.0 * kAu, 2.0 * kAu, 0.0}},
      {6, {0.0, -9.5 * kAu, 1.0 * kAu}},
  };

  const double start_et = (first_jd - 2451545.0) * 86400.0;
  const double end_et = (last_jd - 2451545.0) * 86400.0;
  const double intlen = record_days * 86400.0;
  const auto n = static_cast<std::size_t>(std::llround((end_et - start_et) / intlen));

  TestKernel kernel;
  for (const Body& b : bodies) {
    TestSegment s;
    s.target = b.target;
    s.center = 0;
    s.start_et = start_et;
    s.end_et = end_et;
    s.init = start_et;
    s.intlen = intlen;
    for (std::size_t k = 0; k < n; ++k) {
      s.records.push_back({start_et + (k + 0.5) * intlen, intlen / 2.0, b.position[0],
                           b.position[1], b.position[2]});
    }
    kernel.segments.push_back(std::move(s));
  }

  KernelSet set;
  auto spk = open_spk_bytes(write_spk(kernel), "still_sky");
  if (!spk) return set;
  auto loaded = kernel_from_spk("still_sky.bsp", std::move(*spk));
  if (loaded) push_kernel(set, std::move(*loaded));
  return set;
}

}  // namespace pv::testing
