#include "engine/chinese/lunar_dates.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/time.hpp"

namespace pv::data {
extern const unsigned char lunar_years[];
extern const std::size_t lunar_years_size;
}  // namespace pv::data

namespace pv {
namespace {

constexpr std::int32_t kFirstYear = 1900;
constexpr std::size_t kYearCount = 201;  // 1900 to 2100
constexpr std::size_t kRowBytes = 8;

struct LunarYearRow {
  std::uint32_t new_year_day;  // day number of month 1, day 1
  std::uint16_t long_months;   // bit i: the month at position i has 30 days
  std::uint8_t leap_position;  // 0, or the position of the leap month (1 to 12)
};

std::uint32_t little_endian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The table decoded once and never freed (a thread may still read it while
// the process exits). A table of the wrong size decodes to no rows, which
// leaves every day without a lunar date.
const std::vector<LunarYearRow>& lunar_year_rows() {
  static const std::vector<LunarYearRow>& rows = *new std::vector<LunarYearRow>([] {
    std::vector<LunarYearRow> v;
    if (data::lunar_years_size != kYearCount * kRowBytes) return v;
    v.reserve(kYearCount);
    for (std::size_t k = 0; k < kYearCount; ++k) {
      const unsigned char* p = data::lunar_years + k * kRowBytes;
      v.push_back(LunarYearRow{little_endian(p, 4),
                               static_cast<std::uint16_t>(little_endian(p + 4, 2)), p[6]});
    }
    return v;
  }());
  return rows;
}

}  // namespace

void load_lunar_year_table() { lunar_year_rows(); }

Result<std::int64_t> day_number_of_date(std::string_view text) {
  std::string full(text);
  full += "T00:00:00Z";
  const auto moment = parse_iso8601(full);
  if (!moment) return invalid_input(invalid_utc_message(moment.error()));
  // Floor division: dates before 1970 have negative moments.
  std::int64_t days = *moment / kMicrosPerDay;
  if (*moment % kMicrosPerDay < 0) --days;
  return days + kUnixEpochDayNumber;
}

std::optional<LunarDay> lunar_date_of_day(std::int64_t day_number) {
  const auto& rows = lunar_year_rows();
  // The last row whose new year is at or before the day.
  const auto after = std::upper_bound(
      rows.begin(), rows.end(), day_number,
      [](std::int64_t d, const LunarYearRow& r) {
        return d < static_cast<std::int64_t>(r.new_year_day);
      });
  if (after == rows.begin()) return std::nullopt;
  const LunarYearRow& row = *(after - 1);
  const int months = row.leap_position ? 13 : 12;
  std::int64_t start = row.new_year_day;
  std::uint8_t number = 0;
  for (int i = 0; i < months; ++i) {
    const bool leap = row.leap_position != 0 && i == row.leap_position;
    if (!leap) ++number;
    const std::int64_t length = 29 + ((row.long_months >> i) & 1);
    if (day_number < start + length)
      return LunarDay{kFirstYear + static_cast<std::int32_t>(after - 1 - rows.begin()), number,
                      leap, static_cast<std::uint8_t>(day_number - start + 1)};
    start += length;
  }
  return std::nullopt;
}

void write_json(JsonWriter& w, const LunarDate& date) {
  w.begin_object();
  w.field("year", static_cast<int>(date.year));
  w.field("month", static_cast<int>(date.month));
  w.field("leap", date.leap);
  w.field("day", static_cast<int>(date.day));
  w.field("year_stem", date.year_stem);
  w.field("year_branch", date.year_branch);
  w.field("animal", date.animal);
  w.end_object();
}

}  // namespace pv
