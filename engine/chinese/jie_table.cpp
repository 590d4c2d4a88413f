#include "engine/chinese/jie_table.hpp"

#include <cstddef>
#include <vector>

namespace pv::data {
extern const unsigned char jie[];
extern const std::size_t jie_size;
}  // namespace pv::data

namespace pv {

namespace {

constexpr std::size_t row_count = jie_last_year - jie_first_year + 1;
constexpr std::size_t entry_count = row_count * 12;
// The table counts whole minutes since 1900-01-01T00:00:00 UTC.
constexpr Moment table_epoch = -2'208'988'800'000'000;
constexpr Moment micros_per_minute = 60'000'000;

// Every instant of the table, decoded once and never freed (a thread still
// inside an engine call at process exit may read it after static
// destruction); a table of the wrong size decodes to nothing, so that no
// instant is found.
const std::vector<Moment>& instants() {
  static const std::vector<Moment>& table = *new std::vector<Moment>([] {
    std::vector<Moment> v;
    if (data::jie_size != 4 * entry_count) return v;
    v.resize(entry_count);
    for (std::size_t k = 0; k < entry_count; ++k) {
      const unsigned char* b = data::jie + 4 * k;
      const std::uint32_t minutes = static_cast<std::uint32_t>(b[0]) |
                                    static_cast<std::uint32_t>(b[1]) << 8 |
                                    static_cast<std::uint32_t>(b[2]) << 16 |
                                    static_cast<std::uint32_t>(b[3]) << 24;
      v[k] = table_epoch + static_cast<Moment>(minutes) * micros_per_minute;
    }
    return v;
  }());
  return table;
}

}  // namespace

void load_jie_table() { instants(); }

std::optional<Moment> jie_instant(std::int32_t year, std::uint8_t index) {
  const std::vector<Moment>& table = instants();
  if (table.empty() || year < jie_first_year || year > jie_last_year || index > 11)
    return std::nullopt;
  return table[static_cast<std::size_t>(year - jie_first_year) * 12 + index];
}

std::optional<JieMonth> jie_month_at(Moment t) {
  const std::vector<Moment>& table = instants();
  if (table.empty()) return std::nullopt;
  std::int32_t year = civil_from_moment(t).year;
  if (year < jie_first_year || year > jie_last_year + 1) return std::nullopt;
  if (year == jie_last_year + 1) {
    year = jie_last_year;
  } else if (t < table[static_cast<std::size_t>(year - jie_first_year) * 12]) {
    if (year == jie_first_year) return std::nullopt;
    --year;
  }
  const Moment* row = table.data() + static_cast<std::size_t>(year - jie_first_year) * 12;
  for (int k = 11; k >= 0; --k) {
    if (row[k] <= t) return JieMonth{static_cast<std::uint8_t>(k), year, row[k]};
  }
  return std::nullopt;
}

}  // namespace pv
