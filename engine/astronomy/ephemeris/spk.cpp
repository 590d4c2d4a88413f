#include "engine/astronomy/ephemeris/spk.hpp"

#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/base/text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace pv {
namespace {

constexpr std::uint64_t kRecordBytes = 1024;
constexpr std::uint64_t kMaxSummaryRecords = 100'000;
constexpr std::uint64_t kSummariesPerRecord = 25;
constexpr std::uint64_t kNameBytes = 40;
// The frame the engine computes in, that of JPL's DE kernels.
constexpr std::int32_t kJ2000Frame = 1;
constexpr double kJ2000 = 2451545.0;
constexpr double kSecondsPerDay = 86400.0;
// Records up to this many words are read into a stack buffer; DE kernels use
// fewer than 100.
constexpr std::size_t kStackRecordWords = 1024;

std::unexpected<SpkError> malformed(std::string text) {
  return std::unexpected<SpkError>(SpkMalformed{std::move(text)});
}

// A read of `file` that failed or came up short, naming the file's path.
std::unexpected<SpkError> io_failure(const KernelFile& file, std::string text) {
  return std::unexpected<SpkError>(SpkIo{std::move(text), file.path});
}

std::string pair_text(std::int32_t center, std::int32_t target) {
  return std::to_string(center) + " -> " + std::to_string(target);
}

std::uint64_t load_u64(const std::uint8_t* p, bool little_endian) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if (little_endian != (std::endian::native == std::endian::little)) v = __builtin_bswap64(v);
  return v;
}

std::int32_t load_i32(const std::uint8_t* p, bool little_endian) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if (little_endian != (std::endian::native == std::endian::little)) v = __builtin_bswap32(v);
  return static_cast<std::int32_t>(v);
}

double load_f64(const std::uint8_t* p, bool little_endian) {
  return std::bit_cast<double>(load_u64(p, little_endian));
}

// A float count from the file as an unsigned integer, by truncation:
// negative values and NaN become 0, values past the range saturate.
std::uint64_t to_count(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(x);
}

// Reads exactly out.size() bytes at `offset`. The range is checked against
// the file's size first, so a damaged offset never reaches the system.
SpkResult<void> read_exact(KernelFile& file, std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > file.size || out.size() > file.size - offset)
    return io_failure(file, "unexpected end of file");
  file.reads.fetch_add(1, std::memory_order_relaxed);
  if (RecordStore* store = active_record_store()) store->note_read(file);
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(file.fd, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return io_failure(file, std::generic_category().message(errno));
    }
    if (got == 0) return io_failure(file, "unexpected end of file");
    done += static_cast<std::size_t>(got);
  }
  return {};
}

// Byte offset of 1-based DAF record `record`.
SpkResult<std::uint64_t> record_offset(std::uint64_t record) {
  std::uint64_t offset;
  if (record == 0 || __builtin_mul_overflow(record - 1, kRecordBytes, &offset))
    return malformed("summary record " + std::to_string(record) + " out of range");
  return offset;
}

// Byte offset and length of `count` words from 1-based word `address`.
SpkResult<std::pair<std::uint64_t, std::uint64_t>> word_span(std::uint64_t address,
                                                             std::uint64_t count) {
  if (address == 0) return malformed("word address 0");
  std::uint64_t offset, length;
  if (__builtin_mul_overflow(address - 1, 8, &offset) ||
      __builtin_mul_overflow(count, 8, &length))
    return malformed("word address " + std::to_string(address) + " out of range");
  return std::pair{offset, length};
}

std::string segment_name(std::span<const std::uint8_t> bytes) {
  const std::string name = utf8_lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return std::string(trim_end_unicode_space(name));
}

bool has_directory(std::int32_t data_type) { return data_type == 2 || data_type == 3; }

// Reads and checks the directory (INIT, INTLEN, RSIZE, N) of a type-2 or
// type-3 segment, the last four words of its data.
SpkResult<void> read_directory(const SpkFile& spk, SpkSegment& segment) {
  const auto start = static_cast<std::uint64_t>(segment.start_address);
  const auto end = static_cast<std::uint64_t>(segment.end_address);
  if (end < 4 || end < start)
    return malformed("bad word range for " + pair_text(segment.center, segment.target));
  auto words = read_words(spk, end - 3, 4);
  if (!words) return std::unexpected(std::move(words.error()));
  segment.init = (*words)[0];
  segment.intlen = (*words)[1];
  segment.rsize = to_count((*words)[2]);
  segment.n_records = to_count((*words)[3]);
  const std::uint64_t sets = segment.data_type == 2 ? 3 : 6;
  if (!(segment.intlen > 0.0) || segment.rsize < 3 || segment.n_records < 1 ||
      (segment.rsize - 2) % sets != 0)
    return malformed("bad Chebyshev directory for " +
                     pair_text(segment.center, segment.target));
  return {};
}

// divmod with a non-negative remainder: (trunc(a / b), fmod(a, b)), the
// remainder raised by |b| and the quotient lowered by one when negative.
std::pair<double, double> floor_divmod(double a, double b) {
  double q = std::trunc(a / b);
  double r = std::fmod(a, b);
  if (r < 0.0) {
    r += std::fabs(b);
    q -= 1.0;
  }
  return {q, r};
}

// Opens `path` read-only with `flags` added, again after each signal.
int open_retrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::uint64_t file_size(const struct stat& info) {
  return info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

std::uint64_t new_kernel_file_id() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t kernel_reads(const SpkFile& spk) {
  return spk.file->reads.load(std::memory_order_relaxed);
}

KernelFile::~KernelFile() {
  if (fd >= 0) ::close(fd);
}

SpkError io_error_text(int error_number) {
  return SpkIo{std::generic_category().message(error_number)};
}

SpkResult<std::unique_ptr<KernelFile>> open_kernel_file(const std::string& path) {
  // The system reads a path up to its first NUL: another file than named.
  if (path.find('\0') != std::string::npos)
    return std::unexpected<SpkError>(SpkIo{"embedded null byte"});
  auto file = std::make_unique<KernelFile>();
  // Without O_NONBLOCK, opening a FIFO waits for a writer, and the wait is
  // resumed after every signal; with it the open returns at once and the
  // type check below refuses the FIFO. The flag changes nothing for the
  // reads of a regular file.
  file->fd = open_retrying(path, O_NONBLOCK);
  // A regular file under another process's lease (an SMB oplock, an NFS
  // delegation) refuses a non-blocking open; opened blocking, as any
  // reader would, it waits for the lease to be given up.
  if (file->fd < 0 && errno == EWOULDBLOCK) file->fd = open_retrying(path, 0);
  if (file->fd < 0) return std::unexpected(io_error_text(errno));
  struct stat info;
  if (::fstat(file->fd, &info) != 0) return std::unexpected(io_error_text(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(io_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected<SpkError>(SpkIo{"not a regular file"});
  file->size = file_size(info);
  file->modified_seconds = info.st_mtim.tv_sec;
  file->modified_nanoseconds = info.st_mtim.tv_nsec;
  file->path = utf8_lossy(path);
  return file;
}

SpkResult<void> check_unchanged(std::span<const KernelFile* const> files) {
  for (const KernelFile* file : files) {
    struct stat info;
    if (::fstat(file->fd, &info) != 0)
      return io_failure(*file, std::generic_category().message(errno));
    // The change time is not compared: renaming over the path and removing
    // it change that, and leave the opened file whole.
    if (file_size(info) != file->size || info.st_mtim.tv_sec != file->modified_seconds ||
        info.st_mtim.tv_nsec != file->modified_nanoseconds)
      return io_failure(*file, "file changed since it was opened");
  }
  return {};
}

SpkResult<SpkFile> open_spk_path(const std::string& path) {
  auto file = open_kernel_file(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return open_spk(std::move(*file));
}

SpkResult<SpkFile> open_spk(std::unique_ptr<KernelFile> file) {
  SpkFile spk;
  spk.file = std::move(file);

  std::array<std::uint8_t, kRecordBytes> record;
  if (auto ok = read_exact(*spk.file, 0, record); !ok) return std::unexpected(ok.error());
  if (std::memcmp(record.data(), "DAF/SPK", 7) != 0) return malformed("not a DAF/SPK file");
  if (std::memcmp(record.data() + 88, "LTL-IEEE", 8) == 0)
    spk.little_endian = true;
  else if (std::memcmp(record.data() + 88, "BIG-IEEE", 8) == 0)
    spk.little_endian = false;
  else
    spk.little_endian = load_i32(record.data() + 8, true) == 2;
  const std::int32_t nd = load_i32(record.data() + 8, spk.little_endian);
  const std::int32_t ni = load_i32(record.data() + 12, spk.little_endian);
  if (nd != 2 || ni != 6)
    return malformed("unexpected ND=" + std::to_string(nd) + " NI=" + std::to_string(ni));

  // A chain that visits more records than the file holds must revisit one,
  // and so never ends; stopping there bounds the segment list by the file.
  const std::uint64_t file_records = spk.file->size / kRecordBytes;
  const std::uint64_t visit_limit = std::min(kMaxSummaryRecords, file_records);
  std::uint64_t next =
      static_cast<std::uint32_t>(load_i32(record.data() + 76, spk.little_endian));
  std::uint64_t visited = 0;
  std::array<std::uint8_t, kSummariesPerRecord * kNameBytes> names;
  while (next != 0) {
    if (++visited > visit_limit) return malformed("summary record chain does not end");
    auto summary_at = record_offset(next);
    if (!summary_at) return std::unexpected(summary_at.error());
    auto names_at = record_offset(next + 1);
    if (!names_at || next + 1 == 0)
      return malformed("summary record " + std::to_string(next) + " out of range");
    if (auto ok = read_exact(*spk.file, *summary_at, record); !ok)
      return std::unexpected(ok.error());
    const std::uint64_t nsum = to_count(load_f64(record.data() + 16, spk.little_endian));
    // Only the names the summaries need are read: NAIF's toolkit ends a
    // file whose last summary record is empty with a name record cut to
    // 1000 bytes, its character data without the record's last 24 bytes.
    const std::span<std::uint8_t> needed =
        std::span(names).first(std::min(nsum, kSummariesPerRecord) * kNameBytes);
    if (!needed.empty()) {
      if (auto ok = read_exact(*spk.file, *names_at, needed); !ok)
        return std::unexpected(ok.error());
    }
    for (std::uint64_t i = 0; i < nsum; ++i) {
      if (i >= kSummariesPerRecord) return malformed("summary overflows its record");
      const std::uint8_t* s = record.data() + 24 + 40 * i;
      SpkSegment segment;
      segment.name = segment_name(needed.subspan(kNameBytes * i, kNameBytes));
      segment.start_et = load_f64(s, spk.little_endian);
      segment.end_et = load_f64(s + 8, spk.little_endian);
      segment.target = load_i32(s + 16, spk.little_endian);
      segment.center = load_i32(s + 20, spk.little_endian);
      segment.frame = load_i32(s + 24, spk.little_endian);
      segment.data_type = load_i32(s + 28, spk.little_endian);
      // Word addresses are unsigned 32-bit numbers.
      segment.start_address = static_cast<std::uint32_t>(load_i32(s + 32, spk.little_endian));
      segment.end_address = static_cast<std::uint32_t>(load_i32(s + 36, spk.little_endian));
      if (has_directory(segment.data_type)) {
        if (auto ok = read_directory(spk, segment); !ok) return std::unexpected(ok.error());
      }
      spk.segments.push_back(std::move(segment));
    }
    next = to_count(load_f64(record.data(), spk.little_endian));
  }
  return spk;
}

SpkResult<std::vector<std::uint8_t>> read_kernel_bytes(const SpkFile& spk, std::uint64_t offset,
                                                       std::uint64_t length) {
  KernelFile& file = *spk.file;
  // Checked against the file before the buffer is allocated.
  if (offset > file.size || length > file.size - offset)
    return io_failure(file, "unexpected end of file");
  std::vector<std::uint8_t> bytes(length);
  if (auto ok = read_exact(file, offset, bytes); !ok) return std::unexpected(ok.error());
  return bytes;
}

SpkResult<std::vector<double>> read_words(const SpkFile& spk, std::uint64_t address,
                                          std::uint64_t count) {
  auto range = word_span(address, count);
  if (!range) return std::unexpected(range.error());
  auto bytes = read_kernel_bytes(spk, range->first, range->second);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  std::vector<double> words(count);
  words_from_bytes(*bytes, spk.little_endian, words);
  return words;
}

void words_from_bytes(std::span<const std::uint8_t> bytes, bool little_endian,
                      std::span<double> words) {
  const std::size_t n = std::min(words.size(), bytes.size() / 8);
  // Each word is loaded before it is stored, so `bytes` may alias `words`.
  for (std::size_t i = 0; i < n; ++i) words[i] = load_f64(bytes.data() + 8 * i, little_endian);
}

std::array<double, 6> chebyshev_state(std::span<const double> record, std::int32_t data_type,
                                      double tau) {
  std::array<double, 6> state{};
  if (record.size() < 3) return state;
  const std::size_t series = data_type == 3 ? 6 : 3;
  const std::size_t n = (record.size() - 2) / series;
  const double radius = record[1];
  const double* c = record.data() + 2;
  const bool derive = data_type != 3;

  // T_j(tau) and T'_j(tau) by the recurrence, every series summed in order of j.
  double t = 1.0, t_prev = 0.0;  // T_j, T_{j-1}
  double d = 0.0, d_prev = 0.0;  // T'_j, T'_{j-1}
  std::array<double, 3> rate{};
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t k = 0; k < series; ++k) state[k] += c[k * n + j] * t;
    if (derive)
      for (std::size_t k = 0; k < 3; ++k) rate[k] += c[k * n + j] * d;
    double t_next, d_next;
    if (j == 0) {
      t_next = tau;
      d_next = 1.0;
    } else {
      t_next = 2.0 * tau * t - t_prev;
      d_next = 2.0 * tau * d + 2.0 * t - d_prev;
    }
    t_prev = t;
    t = t_next;
    d_prev = d;
    d = d_next;
  }
  if (derive)
    for (std::size_t k = 0; k < 3; ++k) state[3 + k] = n == 1 ? 0.0 : rate[k] / radius;
  return state;
}

std::array<double, 3> chebyshev_position(std::span<const double> record, std::int32_t data_type,
                                         double tau) {
  std::array<double, 3> position{};
  if (record.size() < 3) return position;
  const std::size_t series = data_type == 3 ? 6 : 3;
  const std::size_t n = (record.size() - 2) / series;
  const double* c = record.data() + 2;
  // The recurrence and sums of chebyshev_state, without the derivatives.
  double t = 1.0, t_prev = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t k = 0; k < 3; ++k) position[k] += c[k * n + j] * t;
    const double t_next = j == 0 ? tau : 2.0 * tau * t - t_prev;
    t_prev = t;
    t = t_next;
  }
  return position;
}

namespace {

// Room for the record of an evaluation made outside any record scope.
struct RecordBuffer {
  std::array<double, kStackRecordWords> stack;
  std::vector<double> heap;
};

// The record that holds the TDB Julian day whole + fraction, and tau there.
struct RecordAt {
  std::span<const double> words;
  double tau;
};

SpkResult<RecordAt> record_at(const SpkFile& spk, const SpkSegment& segment, double whole,
                              double fraction, RecordBuffer& buffer) {
  if (!has_directory(segment.data_type))
    return std::unexpected<SpkError>(SpkUnsupportedSegmentType{segment.data_type});
  // States in another frame are never taken as J2000 ones.
  if (segment.frame != kJ2000Frame)
    return std::unexpected<SpkError>(SpkUnsupportedFrame{segment.frame});

  // Three divisions keep the precision of the two-part date.
  const double intlen = segment.intlen;
  const auto [q1, r1] = floor_divmod((whole - kJ2000) * kSecondsPerDay - segment.init, intlen);
  const auto [q2, r2] = floor_divmod(fraction * kSecondsPerDay, intlen);
  const auto [q3, r3] = floor_divmod(r1 + r2, intlen);
  double index = q1 + q2 + q3;
  double offset = r3;
  const double n_records = static_cast<double>(segment.n_records);
  // The exact end of the last record belongs to it; any later instant is
  // past the segment (its polynomial would be extrapolated).
  if (index == n_records && offset == 0.0) {
    index = n_records - 1.0;
    offset = intlen;
  }
  const auto no_coverage = [&] {
    return std::unexpected<SpkError>(SpkNoCoverage{
        segment.center, segment.target, (whole - kJ2000 + fraction) * kSecondsPerDay});
  };
  // Negated comparisons also refuse a NaN index.
  if (!(index >= 0.0) || !(index < n_records)) return no_coverage();
  const auto k = static_cast<std::uint64_t>(index);
  if (k >= segment.n_records) return no_coverage();

  // The record must lie in the segment's words before its directory, and so
  // inside the file, before its buffer is allocated.
  const std::uint64_t rsize = segment.rsize;
  std::uint64_t first, last;
  if (rsize < 3 || segment.start_address < 0 || segment.end_address < 4 ||
      __builtin_mul_overflow(k, rsize, &first) ||
      __builtin_add_overflow(first, static_cast<std::uint64_t>(segment.start_address), &first) ||
      __builtin_add_overflow(first, rsize - 1, &last) ||
      last > static_cast<std::uint64_t>(segment.end_address) - 4)
    return malformed("record outside its segment for " +
                     pair_text(segment.center, segment.target));
  auto range = word_span(first, rsize);
  if (!range) return std::unexpected(range.error());
  const auto [byte_offset, byte_length] = *range;
  KernelFile& file = *spk.file;
  if (byte_offset > file.size || byte_length > file.size - byte_offset)
    return io_failure(file, "unexpected end of file");

  // Reads the record into `words`, decoded.
  const auto read_record = [&](std::span<double> words) -> SpkResult<void> {
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(words.data()),
                                        words.size_bytes());
    if (auto ok = read_exact(file, byte_offset, bytes); !ok) return ok;
    words_from_bytes(bytes, spk.little_endian, words);
    return {};
  };
  const double tau = 2.0 * offset / intlen - 1.0;
  // Within an engine call the record comes from the call's store, read
  // from the file only the first time; otherwise it is read here.
  if (RecordStore* store = active_record_store()) {
    auto stored = store->record(file.id, byte_offset, rsize, read_record, buffer.heap);
    if (!stored) return std::unexpected(std::move(stored.error()));
    return RecordAt{*stored, tau};
  }
  std::span<double> words;
  if (rsize <= kStackRecordWords) {
    words = std::span(buffer.stack).first(rsize);
  } else {
    buffer.heap.resize(rsize);
    words = buffer.heap;
  }
  if (auto ok = read_record(words); !ok) return std::unexpected(std::move(ok.error()));
  return RecordAt{words, tau};
}

}  // namespace

SpkResult<std::array<double, 6>> evaluate_segment(const SpkFile& spk, const SpkSegment& segment,
                                                  double whole, double fraction) {
  RecordBuffer buffer;
  auto record = record_at(spk, segment, whole, fraction, buffer);
  if (!record) return std::unexpected(std::move(record.error()));
  return chebyshev_state(record->words, segment.data_type, record->tau);
}

SpkResult<std::array<double, 3>> evaluate_segment_position(const SpkFile& spk,
                                                           const SpkSegment& segment, double whole,
                                                           double fraction) {
  RecordBuffer buffer;
  auto record = record_at(spk, segment, whole, fraction, buffer);
  if (!record) return std::unexpected(std::move(record.error()));
  return chebyshev_position(record->words, segment.data_type, record->tau);
}

}  // namespace pv
