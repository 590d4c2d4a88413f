// A small DAF/SPK writer for tests: type-2 and type-3 segments (or raw words
// of any other type) in either byte order, plus patch helpers to damage the
// result on purpose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pv::testing {

struct TestSegment {
  std::int32_t target = 10;
  std::int32_t center = 0;
  std::int32_t frame = 1;
  std::int32_t data_type = 2;
  double start_et = 0.0;
  double end_et = 0.0;
  std::string name;  // at most 40 bytes, padded with blanks
  double init = 0.0;
  double intlen = 86400.0;
  // Each record: MID, RADIUS, then the coefficient sets; all the same length.
  std::vector<std::vector<double>> records;
  // The directory written after the records; by default INIT, INTLEN, the
  // record length and the record count. Set it to damage the directory.
  std::optional<std::array<double, 4>> directory;
  // For types other than 2 and 3: the segment's data words, written as given.
  std::vector<double> raw_words;
};

struct TestKernel {
  bool little_endian = true;
  bool format_word = true;  // false leaves bytes 88-95 of the file record blank
  std::size_t summaries_per_record = 25;
  std::vector<TestSegment> segments;
};

// The file's bytes: file record, summary and name record pairs chained from
// record 2, then every segment's data, padded to whole 1024-byte records.
std::vector<std::uint8_t> write_spk(const TestKernel& kernel);

// The file's bytes as NAIF's toolkit lays them out (spkopn, then one spkw02
// or spkw03 per segment, then spkcls; dafcls for no segment): the file
// record with the FTP validation string, the first summary and name records
// as records 2 and 3, each segment's data from the first free word on, and,
// whenever a summary record fills with its 25th summary, a new empty pair
// in the records after the data. A file whose last record is a name record
// ends 1000 bytes into it. `summaries_per_record` is not used.
std::vector<std::uint8_t> write_spk_as_toolkit(const TestKernel& kernel);

// Byte offsets inside a written file, to damage it with the put_ helpers.
inline constexpr std::size_t kSummaryRecordOffset = 1024;  // record 2
inline constexpr std::size_t summary_offset(std::size_t i) {
  return kSummaryRecordOffset + 24 + 40 * i;
}

void put_i32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value,
             bool little_endian);
void put_f64(std::vector<std::uint8_t>& bytes, std::size_t offset, double value,
             bool little_endian);

// A fresh path in the test's temporary directory.
std::string temp_kernel_path(const std::string& stem);
void write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace pv::testing
