#include "spk_writer.hpp"

#include <atomic>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace pv::testing {
namespace {

constexpr std::size_t kRecord = 1024;

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t v, bool little) {
  if (little != (std::endian::native == std::endian::little)) v = __builtin_bswap32(v);
  std::memcpy(bytes.data() + offset, &v, 4);
}

void put_u64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t v, bool little) {
  if (little != (std::endian::native == std::endian::little)) v = __builtin_bswap64(v);
  std::memcpy(bytes.data() + offset, &v, 8);
}

std::vector<double> segment_words(const TestSegment& s) {
  if (s.data_type != 2 && s.data_type != 3) return s.raw_words;
  std::vector<double> words;
  for (const auto& record : s.records) words.insert(words.end(), record.begin(), record.end());
  const double rsize = s.records.empty() ? 0.0 : static_cast<double>(s.records[0].size());
  const std::array<double, 4> dir =
      s.directory.value_or(std::array{s.init, s.intlen, rsize, double(s.records.size())});
  words.insert(words.end(), dir.begin(), dir.end());
  return words;
}

}  // namespace

void put_i32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value,
             bool little_endian) {
  put_u32(bytes, offset, static_cast<std::uint32_t>(value), little_endian);
}

void put_f64(std::vector<std::uint8_t>& bytes, std::size_t offset, double value,
             bool little_endian) {
  put_u64(bytes, offset, std::bit_cast<std::uint64_t>(value), little_endian);
}

namespace {

constexpr std::size_t kRecordWords = kRecord / 8;
constexpr std::size_t kToolkitSummaries = 25;
constexpr std::size_t kNameRecordText = 1000;  // the characters of a name record

// The file record: ID word, ND and NI, internal name, the summary chain's
// ends, the first free word and the byte order. The toolkit adds its FTP
// validation string at byte 699.
void put_file_record(std::vector<std::uint8_t>& bytes, const TestKernel& kernel,
                     std::int32_t first, std::int32_t last, std::int32_t free_word,
                     bool ftp_string) {
  const bool le = kernel.little_endian;
  std::memcpy(bytes.data(), "DAF/SPK ", 8);
  put_i32(bytes, 8, 2, le);
  put_i32(bytes, 12, 6, le);
  std::memset(bytes.data() + 16, ' ', 60);
  std::memcpy(bytes.data() + 16, "pellinorvane test kernel", 24);
  put_i32(bytes, 76, first, le);
  put_i32(bytes, 80, last, le);
  put_i32(bytes, 84, free_word, le);
  if (kernel.format_word) std::memcpy(bytes.data() + 88, le ? "LTL-IEEE" : "BIG-IEEE", 8);
  if (ftp_string) {
    static constexpr char kFtp[] = "FTPSTR:\r:\n:\r\n:\r\0:\x81:\x10\xce:ENDFTP";
    std::memcpy(bytes.data() + 699, kFtp, sizeof kFtp - 1);
  }
}

// Summary `i` of the summary record at byte `record`, its name in the name
// record after it, and its data from word `first_word` on.
void put_segment(std::vector<std::uint8_t>& bytes, std::size_t record, std::size_t i,
                 const TestSegment& s, std::size_t first_word, const std::vector<double>& words,
                 bool le) {
  const std::size_t at = record + 24 + 40 * i;
  put_f64(bytes, at, s.start_et, le);
  put_f64(bytes, at + 8, s.end_et, le);
  put_i32(bytes, at + 16, s.target, le);
  put_i32(bytes, at + 20, s.center, le);
  put_i32(bytes, at + 24, s.frame, le);
  put_i32(bytes, at + 28, s.data_type, le);
  put_i32(bytes, at + 32, std::int32_t(first_word), le);
  put_i32(bytes, at + 36, std::int32_t(first_word + words.size() - 1), le);
  std::memcpy(bytes.data() + record + kRecord + 40 * i, s.name.data(),
              std::min<std::size_t>(40, s.name.size()));
  const std::size_t data_at = (first_word - 1) * 8;
  bytes.resize(std::max(bytes.size(), data_at + 8 * words.size()), 0);
  for (std::size_t w = 0; w < words.size(); ++w) put_f64(bytes, data_at + 8 * w, words[w], le);
}

// An empty summary record at 1-based record `record` after `previous`, and
// its name record of blanks, in bytes that hold both.
void put_summary_pair(std::vector<std::uint8_t>& bytes, std::size_t record, std::size_t previous,
                      bool le) {
  const std::size_t at = (record - 1) * kRecord;
  put_f64(bytes, at + 8, double(previous), le);
  std::memset(bytes.data() + at + kRecord, ' ', kNameRecordText);
}

}  // namespace

std::vector<std::uint8_t> write_spk(const TestKernel& kernel) {
  const bool le = kernel.little_endian;
  const std::size_t per = kernel.summaries_per_record;
  const std::size_t n_summary_records =
      kernel.segments.empty() ? 0 : (kernel.segments.size() + per - 1) / per;
  const std::size_t data_record = 2 + 2 * n_summary_records;  // first data record, 1-based

  std::vector<std::uint8_t> bytes(kRecord * (data_record - 1), 0);
  std::uint64_t next_word = (data_record - 1) * kRecordWords + 1;
  for (std::size_t r = 0; r < n_summary_records; ++r) {
    const std::size_t summary_at = (1 + 2 * r) * kRecord;
    const std::size_t first = r * per;
    const std::size_t count = std::min(per, kernel.segments.size() - first);
    put_f64(bytes, summary_at, r + 1 < n_summary_records ? double(2 + 2 * (r + 1)) : 0.0, le);
    put_f64(bytes, summary_at + 8, r == 0 ? 0.0 : double(2 * r), le);
    put_f64(bytes, summary_at + 16, double(count), le);
    std::memset(bytes.data() + summary_at + kRecord, ' ', kRecord);
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<double> words = segment_words(kernel.segments[first + i]);
      put_segment(bytes, summary_at, i, kernel.segments[first + i], next_word, words, le);
      next_word += words.size();
    }
  }
  put_file_record(bytes, kernel, n_summary_records ? 2 : 0,
                  n_summary_records ? int(2 * n_summary_records) : 0, std::int32_t(next_word),
                  false);
  bytes.resize((bytes.size() + kRecord - 1) / kRecord * kRecord, 0);
  return bytes;
}

std::vector<std::uint8_t> write_spk_as_toolkit(const TestKernel& kernel) {
  const bool le = kernel.little_endian;
  std::vector<std::uint8_t> bytes(3 * kRecord, 0);
  std::size_t summary_record = 2;  // 1-based
  std::size_t count = 0;           // summaries in it
  put_summary_pair(bytes, summary_record, 0, le);
  std::size_t free_word = 3 * kRecordWords + 1;
  for (const TestSegment& s : kernel.segments) {
    const std::vector<double> words = segment_words(s);
    const std::size_t at = (summary_record - 1) * kRecord;
    put_segment(bytes, at, count, s, free_word, words, le);
    free_word += words.size();
    put_f64(bytes, at + 16, double(++count), le);
    if (count < kToolkitSummaries) continue;
    // A full record: the next pair takes the first records wholly past the data.
    const std::size_t next = (free_word - 1 + kRecordWords - 1) / kRecordWords + 1;
    put_f64(bytes, at, double(next), le);
    bytes.resize((next + 1) * kRecord, 0);
    put_summary_pair(bytes, next, summary_record, le);
    summary_record = next;
    count = 0;
    free_word = (next + 1) * kRecordWords + 1;
  }
  put_file_record(bytes, kernel, 2, std::int32_t(summary_record), std::int32_t(free_word), true);
  bytes.resize((bytes.size() + kRecord - 1) / kRecord * kRecord, 0);
  // Nothing written after the last name record: only its characters are.
  if (bytes.size() == (summary_record + 1) * kRecord)
    bytes.resize(bytes.size() - (kRecord - kNameRecordText));
  return bytes;
}

std::string temp_kernel_path(const std::string& stem) {
  static std::atomic<int> counter{0};
  const char* dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  return base + "/pv_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
         stem + ".bsp";
}

void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace pv::testing
