#include "ephemeris_fixtures.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace pv::testing {
namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kSecondsPerDay = 86400.0;

Kernel must(SpkResult<SpkFile> spk, const std::string& name) {
  if (!spk) throw std::runtime_error("cannot open " + name + ": " + spk_error_message(spk.error()));
  auto kernel = kernel_from_spk(name, std::move(*spk));
  if (!kernel) throw std::runtime_error(spk_error_message(kernel.error()));
  return std::move(*kernel);
}

}  // namespace

Kernel excerpt_kernel() { return must(open_spk_path(kExcerptPath), "de405_2000_2030.bsp"); }

const KernelSet& excerpt_kernel_set() {
  static const KernelSet set = [] {
    KernelSet s;
    push_kernel(s, excerpt_kernel());
    return s;
  }();
  return set;
}

SpkResult<SpkFile> open_spk_bytes(std::span<const std::uint8_t> bytes, const std::string& stem) {
  const std::string path = temp_kernel_path(stem);
  write_file(path, bytes);
  auto spk = open_spk_path(path);
  ::unlink(path.c_str());
  return spk;
}

Kernel open_test_kernel(const TestKernel& kernel, const std::string& stem) {
  return must(open_spk_bytes(write_spk(kernel), stem), stem + ".bsp");
}

Kernel open_toolkit_kernel(const TestKernel& kernel, const std::string& stem) {
  return must(open_spk_bytes(write_spk_as_toolkit(kernel), stem), stem + ".bsp");
}

KernelSet cut_after_open(const TestKernel& kernel, const std::string& path,
                         std::uint64_t keep_bytes) {
  write_file(path, write_spk(kernel));
  KernelSet set;
  push_kernel(set, must(open_spk_path(path), "cut.bsp"));
  if (::truncate(path.c_str(), static_cast<off_t>(keep_bytes)) != 0)
    throw std::runtime_error("cannot cut " + path);
  return set;
}

TestSegment straight_segment(std::int32_t target, std::int32_t center, double start_jd,
                             double end_jd, std::array<double, 3> position_km,
                             std::array<double, 3> velocity_km_s) {
  TestSegment s;
  s.target = target;
  s.center = center;
  s.start_et = (start_jd - kJ2000) * kSecondsPerDay;
  s.end_et = (end_jd - kJ2000) * kSecondsPerDay;
  s.init = s.start_et;
  s.intlen = s.end_et - s.start_et;
  const double radius = s.intlen / 2.0;
  std::vector<double> record = {s.init + radius, radius};
  for (int k = 0; k < 3; ++k) {
    record.push_back(position_km[k]);
    record.push_back(velocity_km_s[k] * radius);
  }
  s.records.push_back(std::move(record));
  return s;
}

TestKernel copy_records(const SpkFile& source, double first_jd, double last_jd,
                        const std::vector<std::int32_t>& drop) {
  TestKernel out;
  out.little_endian = source.little_endian;
  for (const SpkSegment& seg : source.segments) {
    bool dropped = false;
    for (std::int32_t d : drop) dropped = dropped || seg.target == d;
    if (dropped) continue;
    const double first_et = (first_jd - kJ2000) * kSecondsPerDay;
    const double last_et = (last_jd - kJ2000) * kSecondsPerDay;
    std::uint64_t k0 = 0, k1 = seg.n_records;  // records [k0, k1)
    while (k0 + 1 < seg.n_records && seg.init + (k0 + 1) * seg.intlen <= first_et) ++k0;
    while (k1 > k0 + 1 && seg.init + (k1 - 1) * seg.intlen >= last_et) --k1;
    TestSegment s;
    s.target = seg.target;
    s.center = seg.center;
    s.frame = seg.frame;
    s.data_type = seg.data_type;
    s.name = seg.name;
    s.init = seg.init + k0 * seg.intlen;
    s.intlen = seg.intlen;
    s.start_et = s.init;
    s.end_et = seg.init + k1 * seg.intlen;
    for (std::uint64_t k = k0; k < k1; ++k) {
      auto words = read_words(source, seg.start_address + k * seg.rsize, seg.rsize);
      if (!words) throw std::runtime_error(spk_error_message(words.error()));
      s.records.push_back(std::move(*words));
    }
    out.segments.push_back(std::move(s));
  }
  return out;
}

std::vector<ReferencePlace> skyfield_places() {
  std::ifstream in(PV_TEST_DATA_DIR "/skyfield_apparent_places.csv");
  if (!in) throw std::runtime_error("cannot read skyfield_apparent_places.csv");
  std::vector<ReferencePlace> places;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const char* p = line.c_str();
    char* end = nullptr;
    const auto next = [&] {
      const double v = std::strtod(p, &end);
      p = *end == ',' ? end + 1 : end;
      return v;
    };
    ReferencePlace r;
    r.jd = next();
    r.tt_fraction = next();
    r.tdb_fraction = next();
    r.naif = static_cast<std::int32_t>(next());
    for (double& c : r.gcrs_au) c = next();
    r.longitude = next();
    r.latitude = next();
    r.gast_hours = next();
    places.push_back(r);
  }
  return places;
}

}  // namespace pv::testing
