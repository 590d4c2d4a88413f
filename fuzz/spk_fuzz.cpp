// The kernel reader on a file image made of the fuzzer's bytes: open it,
// list its segments, take it as a kernel, and evaluate each segment at the
// ends and middle of its claimed span and of its records, once reading every
// record from the file and then twice inside one engine call's record scope
// (the second time from the stored records); all three must agree. Any result or
// reader error is fine; a crash, hang or sanitizer report is not.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/astronomy/ephemeris/spk.hpp"
#include "fuzz_check.hpp"

namespace {

// Enough segments to reach every path of a large summary chain; the rest
// would repeat the same evaluation code.
constexpr std::size_t kEvaluatedSegments = 64;

std::unique_ptr<pv::KernelFile> memory_file(const std::uint8_t* data, std::size_t size) {
  auto file = std::make_unique<pv::KernelFile>();
  file->fd = ::memfd_create("kernel", MFD_CLOEXEC);
  PV_FUZZ_CHECK(file->fd >= 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(file->fd, data + done, size - done);
    PV_FUZZ_CHECK(n > 0);
    done += static_cast<std::size_t>(n);
  }
  file->size = size;
  return file;
}

// The state at TDB seconds past J2000, given as the reader's two-part
// Julian day.
pv::SpkResult<std::array<double, 6>> evaluate_at(const pv::SpkFile& spk,
                                                 const pv::SpkSegment& segment, double et) {
  const double days = std::floor(et / 86400.0);
  const double fraction = et / 86400.0 - days;
  return pv::evaluate_segment(spk, segment, 2451545.0 + days, fraction);
}

// The same outcome: equal states (bit for bit, NaN included), or errors of
// the same text.
bool same(const pv::SpkResult<std::array<double, 6>>& a,
          const pv::SpkResult<std::array<double, 6>>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return pv::spk_error_message(a.error()) == pv::spk_error_message(b.error());
  return std::memcmp(a->data(), b->data(), sizeof(double) * 6) == 0;
}

using Outcomes = std::vector<pv::SpkResult<std::array<double, 6>>>;

// Each segment at the ends and middle of its span and of its records. With
// `expected`, each instant is evaluated twice and both must match it.
void evaluate_all(const pv::SpkFile& spk, std::size_t segments, Outcomes& outcomes,
                  const Outcomes* expected) {
  for (std::size_t i = 0; i < segments; ++i) {
    const pv::SpkSegment& s = spk.segments[i];
    const double records_end = s.init + static_cast<double>(s.n_records) * s.intlen;
    for (const double et : {s.start_et, s.end_et, 0.5 * (s.start_et + s.end_et), s.init,
                            s.init + 0.5 * s.intlen, records_end, records_end - 1.0,
                            records_end + 1.0, s.init - 1.0}) {
      outcomes.push_back(evaluate_at(spk, s, et));
      if (expected) {
        const auto& want = (*expected)[outcomes.size() - 1];
        PV_FUZZ_CHECK(same(outcomes.back(), want));
        PV_FUZZ_CHECK(same(evaluate_at(spk, s, et), want));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto spk = pv::open_spk(memory_file(data, size));
  if (!spk) return 0;
  const std::size_t evaluated = std::min(spk->segments.size(), kEvaluatedSegments);
  Outcomes from_file, from_store;
  evaluate_all(*spk, evaluated, from_file, nullptr);
  {
    pv::KernelRecordScope call;
    evaluate_all(*spk, evaluated, from_store, &from_file);
  }
  auto kernel = pv::kernel_from_spk("fuzz.bsp", std::move(*spk));
  if (!kernel) return 0;
  pv::KernelSet set;
  pv::push_kernel(set, std::move(*kernel));
  const auto coverage = pv::kernel_coverage(set);
  PV_FUZZ_CHECK(coverage.has_value());
  (void)pv::find_kernel(set, coverage->first);
  (void)pv::find_kernel(set, coverage->second);
  return 0;
}
