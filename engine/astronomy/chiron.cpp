#include "engine/astronomy/chiron.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/base/angles.hpp"
#include "engine/base/pyfloat.hpp"
#include "engine/base/saturating.hpp"

namespace pv::data {
extern const unsigned char chiron[];
extern const std::size_t chiron_size;
}  // namespace pv::data

namespace pv {

namespace {

constexpr double start_jd = 2396392.5;
constexpr double step_days = 4.0;
constexpr std::size_t sample_count = 27570;
constexpr std::size_t samples_offset = 20;  // after start, step and count
constexpr double degrees_per_radian = 57.29577951308232;

// The unwrapped longitudes in radians, decoded once and never freed (a
// thread may still read them while the process exits). A table of the
// wrong size decodes to nothing, which leaves every date unavailable.
const std::vector<double>& samples() {
  static const std::vector<double>& table = *new std::vector<double>([] {
    std::vector<double> v;
    if (data::chiron_size != samples_offset + 8 * sample_count) return v;
    v.resize(sample_count);
    for (std::size_t k = 0; k < sample_count; ++k) {
      std::uint64_t bits;
      std::memcpy(&bits, data::chiron + samples_offset + 8 * k, 8);
      if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
      v[k] = std::bit_cast<double>(bits);
    }
    return v;
  }());
  return table;
}

}  // namespace

void load_chiron_table() { samples(); }

ChironPosition chiron_position(double jd_ut, double offset) {
  const std::vector<double>& p = samples();
  const std::int64_t e = saturating_integer((jd_ut - start_jd) / step_days);
  // The segment from sample e to e + 1 needs its neighbours e - 1 and e + 2.
  if (p.empty() || e < 1 || e > static_cast<std::int64_t>(sample_count) - 3) {
    return {0.0, 0.0, ChironState::Unavailable};
  }
  const double u = (jd_ut - (start_jd + step_days * static_cast<double>(e))) / step_days;
  const double p0 = p[e - 1], p1 = p[e], p2 = p[e + 1], p3 = p[e + 2];
  const double u2 = u * u;
  const double u3 = u2 * u;
  const double lambda = p0 * (-0.5 * u3 + u2 - 0.5 * u) + p1 * (1.5 * u3 - 2.5 * u2 + 1.0) +
                        p2 * (-1.5 * u3 + 2.0 * u2 + 0.5 * u) + p3 * (0.5 * u3 - 0.5 * u2);
  const double speed = (p0 * (2.0 * u - 0.5 - 1.5 * u2) + p1 * (4.5 * u2 - 5.0 * u) +
                        p2 * (4.0 * u + 0.5 - 4.5 * u2) + p3 * (1.5 * u2 - u)) /
                       step_days * degrees_per_radian;
  return {normalize_degrees(lambda * degrees_per_radian - offset), round_to_decimals(speed, 4),
          speed < 0.0 ? ChironState::Retrograde : ChironState::Direct};
}

}  // namespace pv
