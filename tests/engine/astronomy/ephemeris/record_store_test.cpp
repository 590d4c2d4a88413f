#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/astronomy/ephemeris/spk.hpp"
#include "tests/tools/spk_writer.hpp"

namespace pv {
namespace {

using testing::TestKernel;
using testing::TestSegment;

// One type-2 segment (Moon about the Earth-Moon barycentre) of three one-day
// records from ET 0, three coefficients per component.
TestKernel three_record_kernel() {
  TestSegment s;
  s.target = 301;
  s.center = 3;
  s.data_type = 2;
  s.start_et = 0;
  s.end_et = 3 * 86400.0;
  s.init = 0;
  s.intlen = 86400;
  for (int k = 0; k < 3; ++k)
    s.records.push_back({43200.0 * (2 * k + 1), 43200.0, 1000.0 + k, 2, 3, 4, 5, 6, 7, 8, 9});
  TestKernel kernel;
  kernel.segments = {s};
  return kernel;
}

struct OpenedKernel {
  std::string path;
  SpkFile spk;
};

OpenedKernel open_kernel(const TestKernel& kernel) {
  const std::string path = testing::temp_kernel_path("store");
  testing::write_file(path, testing::write_spk(kernel));
  auto spk = open_spk_path(path);
  EXPECT_TRUE(spk);
  return {path, std::move(*spk)};
}

// Evaluates record k (at its middle) and returns the reads it took.
std::uint64_t reads_for(const SpkFile& spk, int k) {
  const std::uint64_t before = kernel_reads(spk);
  EXPECT_TRUE(evaluate_segment(spk, spk.segments[0], 2451545.0 + k, 0.5));
  return kernel_reads(spk) - before;
}

TEST(KernelRecordScope, EachRecordIsReadOncePerScope) {
  OpenedKernel k = open_kernel(three_record_kernel());
  ::unlink(k.path.c_str());
  EXPECT_EQ(reads_for(k.spk, 0), 1u);  // no scope: every evaluation reads
  EXPECT_EQ(reads_for(k.spk, 0), 1u);
  {
    KernelRecordScope scope;
    EXPECT_EQ(reads_for(k.spk, 0), 1u);
    EXPECT_EQ(reads_for(k.spk, 0), 0u);
    EXPECT_EQ(reads_for(k.spk, 1), 1u);
    {
      KernelRecordScope inner;  // joins the outer store
      EXPECT_EQ(reads_for(k.spk, 1), 0u);
      EXPECT_EQ(reads_for(k.spk, 2), 1u);
    }
    EXPECT_EQ(reads_for(k.spk, 2), 0u);  // the inner scope dropped nothing
  }
  // Nothing survives the scope.
  EXPECT_EQ(reads_for(k.spk, 0), 1u);
  KernelRecordScope next;
  EXPECT_EQ(reads_for(k.spk, 0), 1u);
  EXPECT_EQ(reads_for(k.spk, 0), 0u);
}

TEST(KernelRecordScope, StoredRecordsGiveTheStatesOfFreshReads) {
  OpenedKernel k = open_kernel(three_record_kernel());
  ::unlink(k.path.c_str());
  std::vector<std::array<double, 6>> fresh;
  for (int i = 0; i < 30; ++i)
    fresh.push_back(*evaluate_segment(k.spk, k.spk.segments[0], 2451545.0, i * 0.1));
  KernelRecordScope scope;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 30; ++i)
      EXPECT_EQ(*evaluate_segment(k.spk, k.spk.segments[0], 2451545.0, i * 0.1), fresh[i]);
}

TEST(KernelRecordScope, AnotherThreadReadsForItself) {
  OpenedKernel k = open_kernel(three_record_kernel());
  ::unlink(k.path.c_str());
  KernelRecordScope scope;
  EXPECT_EQ(reads_for(k.spk, 0), 1u);
  std::uint64_t other_reads = 0;
  std::thread([&] {
    KernelRecordScope own;
    other_reads = reads_for(k.spk, 0) + reads_for(k.spk, 0);
  }).join();
  EXPECT_EQ(other_reads, 1u);
  EXPECT_EQ(reads_for(k.spk, 0), 0u);
}

TEST(KernelRecordScope, AFailedReadFailsEveryUseInTheScopeTheSameWay) {
  OpenedKernel k = open_kernel(three_record_kernel());
  const std::vector<std::uint8_t> bytes = testing::write_spk(three_record_kernel());
  // Cut the file after it was opened: the records' reads come up short.
  ASSERT_EQ(::truncate(k.path.c_str(), 2048), 0);
  {
    KernelRecordScope scope;
    const std::uint64_t before = kernel_reads(k.spk);
    for (int use = 0; use < 3; ++use) {
      auto state = evaluate_segment(k.spk, k.spk.segments[0], 2451545.0, 0.5);
      ASSERT_FALSE(state);
      EXPECT_EQ(spk_error_message(state.error()), "SPK I/O error: unexpected end of file");
      if (use == 1) testing::write_file(k.path, bytes);  // mended within the call
    }
    EXPECT_EQ(kernel_reads(k.spk) - before, 1u);
  }
  // The next call reads the mended file.
  KernelRecordScope next;
  EXPECT_TRUE(evaluate_segment(k.spk, k.spk.segments[0], 2451545.0, 0.5));
  ::unlink(k.path.c_str());
}

TEST(KernelRecordScope, ListsEachFileItsCallReadOnce) {
  OpenedKernel a = open_kernel(three_record_kernel());
  OpenedKernel b = open_kernel(three_record_kernel());
  ::unlink(a.path.c_str());
  ::unlink(b.path.c_str());
  KernelRecordScope scope;
  EXPECT_TRUE(scope.files_read().empty());
  reads_for(a.spk, 0);
  reads_for(a.spk, 1);
  {
    KernelRecordScope inner;  // joins the outer store and its list
    reads_for(b.spk, 0);
    reads_for(a.spk, 2);
    EXPECT_EQ(inner.files_read().size(), 2u);
  }
  ASSERT_EQ(scope.files_read().size(), 2u);
  EXPECT_EQ(scope.files_read()[0], a.spk.file.get());
  EXPECT_EQ(scope.files_read()[1], b.spk.file.get());
}

// Writes the kernel with a modification time an hour back, so that any later
// write gives the file another one.
OpenedKernel open_aged_kernel() {
  const std::string path = testing::temp_kernel_path("aged");
  testing::write_file(path, testing::write_spk(three_record_kernel()));
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  const struct timespec times[2] = {now, {now.tv_sec - 3600, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto spk = open_spk_path(path);
  EXPECT_TRUE(spk);
  return {path, std::move(*spk)};
}

// Writes `bytes` into the file in place, as a copy or a download over the
// path does (same inode).
void write_in_place(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST(CheckUnchanged, AFileRewrittenInPlaceFailsNamingItsPath) {
  const std::vector<std::uint8_t> original = testing::write_spk(three_record_kernel());
  std::vector<std::uint8_t> zeroed = original;
  std::fill(zeroed.begin() + 2048, zeroed.end(), 0);
  std::vector<std::uint8_t> larger = original;
  larger.resize(original.size() + 8192, 0x5a);
  for (const auto& rewrite : {original, zeroed, larger}) {
    OpenedKernel k = open_aged_kernel();
    KernelRecordScope scope;
    reads_for(k.spk, 0);
    EXPECT_TRUE(check_unchanged(scope.files_read()));
    write_in_place(k.path, rewrite);
    auto unchanged = check_unchanged(scope.files_read());
    ASSERT_FALSE(unchanged);
    const auto* io = std::get_if<SpkIo>(&unchanged.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->text, "file changed since it was opened");
    EXPECT_EQ(io->path, k.path);
    ::unlink(k.path.c_str());
  }
}

TEST(CheckUnchanged, RenamingOverThePathOrRemovingItKeepsTheOpenedFile) {
  OpenedKernel renamed = open_aged_kernel();
  OpenedKernel removed = open_aged_kernel();
  const auto before = evaluate_segment(renamed.spk, renamed.spk.segments[0], 2451545.0, 0.5);
  ASSERT_TRUE(before);
  const std::string other = testing::temp_kernel_path("other");
  testing::write_file(other, std::vector<std::uint8_t>(4096, 0x5a));
  ASSERT_EQ(std::rename(other.c_str(), renamed.path.c_str()), 0);
  ::unlink(removed.path.c_str());
  KernelRecordScope scope;
  EXPECT_EQ(*evaluate_segment(renamed.spk, renamed.spk.segments[0], 2451545.0, 0.5), *before);
  reads_for(removed.spk, 1);
  EXPECT_EQ(scope.files_read().size(), 2u);
  EXPECT_TRUE(check_unchanged(scope.files_read()));
  ::unlink(renamed.path.c_str());
}

}  // namespace
}  // namespace pv
