// The DAF/SPK kernel reader: opens a JPL ephemeris file, lists its segments
// with their Chebyshev directories, and evaluates the state of one segment's
// target relative to its centre at a TDB instant, reading the one record it
// needs from the file on demand (kernels are never loaded into memory; within
// an engine call each record is read once, see record_store.hpp).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/spk_error.hpp"

namespace pv {

template <class T>
using SpkResult = std::expected<T, SpkError>;

// One summary of the file. Times are TDB seconds past J2000 (JD 2451545.0
// TDB); addresses are 1-based DAF word numbers. For a segment of a type other
// than 2 or 3 the four directory fields are zero.
struct SpkSegment {
  std::string name;
  double start_et = 0.0;
  double end_et = 0.0;
  std::int64_t start_address = 0;
  double init = 0.0;    // start of the first record
  double intlen = 0.0;  // seconds covered by each record
  std::uint64_t rsize = 0;      // words per record
  std::uint64_t n_records = 0;
  std::int32_t center = 0;
  std::int32_t target = 0;
  // Reference frame code; only 1 (J2000) is evaluated, a segment in any
  // other frame fails as an unsupported frame.
  std::int32_t frame = 0;
  std::int32_t data_type = 0;
  // Last word of the segment data (its directory ends here); records must lie
  // before the directory's four words.
  std::int64_t end_address = 0;
};

// A number that no other kernel file opened by this process carries.
std::uint64_t new_kernel_file_id();

// An open kernel file: its descriptor (closed on destruction), its size and
// modification time when opened and its path as UTF-8 text (for messages).
// Reads are positioned (pread), so they share no file offset and take no
// lock: threads read at once, and a process forked while another thread
// reads inherits nothing held. `reads` counts the reads made of the file;
// `id` names the file in the records kept by an engine call
// (record_store.hpp).
struct KernelFile {
  int fd = -1;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  std::string path;
  std::atomic<std::uint64_t> reads{0};
  const std::uint64_t id = new_kernel_file_id();

  KernelFile() = default;
  KernelFile(const KernelFile&) = delete;
  KernelFile& operator=(const KernelFile&) = delete;
  ~KernelFile();
};

// One opened kernel: its segments in file order (summary records in chain
// order, summaries in record order), the file, and the byte order of every
// number in it. Built once, never changed; evaluations only read it.
struct SpkFile {
  std::vector<SpkSegment> segments;
  std::unique_ptr<KernelFile> file;
  bool little_endian = true;
};

// Opens the file at `path` (UTF-8) for reading. A failure is `Io` with the
// operating system's own text (see io_error_text); a path that names no
// regular file (a FIFO, a device, a directory) is refused at once, without
// waiting on it, since a kernel is read at offsets.
SpkResult<std::unique_ptr<KernelFile>> open_kernel_file(const std::string& path);

// Checks the file record, walks the summary chain and lists the segments.
// Takes ownership of the file; on failure it is closed.
SpkResult<SpkFile> open_spk(std::unique_ptr<KernelFile> file);

// open_kernel_file followed by open_spk.
SpkResult<SpkFile> open_spk_path(const std::string& path);

// Position (km) and velocity (km/s) of the segment's target relative to its
// centre at the TDB Julian day whole + fraction, in J2000. A segment of
// another type than 2 or 3, or in another frame, fails.
SpkResult<std::array<double, 6>> evaluate_segment(const SpkFile& spk, const SpkSegment& segment,
                                                  double whole, double fraction);

// The position (km) alone: the same numbers as the first three of
// evaluate_segment, without computing the velocity.
SpkResult<std::array<double, 3>> evaluate_segment_position(const SpkFile& spk,
                                                           const SpkSegment& segment, double whole,
                                                           double fraction);

// Exactly `length` bytes from byte `offset` of the file.
SpkResult<std::vector<std::uint8_t>> read_kernel_bytes(const SpkFile& spk, std::uint64_t offset,
                                                       std::uint64_t length);

// Fails with `Io` "file changed since it was opened", naming the path, when
// one of `files` now has another size or modification time than it had when
// opened: bytes written into the file under an open Engine (a copy, a
// download) sit at offsets its segment directory no longer describes. A new
// file renamed over the path, or the path removed, leaves the opened file as
// it was.
SpkResult<void> check_unchanged(std::span<const KernelFile* const> files);

// The number of reads made of the kernel's file so far.
std::uint64_t kernel_reads(const SpkFile& spk);

// `count` 64-bit floats from 1-based word `address`, in the file's byte order.
SpkResult<std::vector<double>> read_words(const SpkFile& spk, std::uint64_t address,
                                          std::uint64_t count);

// Decodes each 8-byte word of `bytes` into `words` (bytes.size() / 8 of them).
void words_from_bytes(std::span<const std::uint8_t> bytes, bool little_endian,
                      std::span<double> words);

// Evaluates one record (MID, RADIUS, then the coefficient sets) of type 2 or 3
// at tau in [-1, 1]: three position series, and either their derivatives
// divided by RADIUS (type 2) or three velocity series (type 3).
std::array<double, 6> chebyshev_state(std::span<const double> record, std::int32_t data_type,
                                      double tau);

// The three position series of chebyshev_state alone, summed the same way.
std::array<double, 3> chebyshev_position(std::span<const double> record, std::int32_t data_type,
                                         double tau);

// The `Io` error for a failed file operation, carrying the system's text for
// the errno value `error_number`.
SpkError io_error_text(int error_number);

}  // namespace pv
