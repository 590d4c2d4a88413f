// The built-in table of the twelve sectional solar terms (jie) of every
// Gregorian year 1900 to 2100, and the jie month of an instant.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/time.hpp"

namespace pv {

// Jie 0 to 11, from early January: the Sun's apparent longitude reaching
// 285, 315, ..., 255 degrees.
inline constexpr std::array<std::string_view, 12> jie_names{
    "xiaohan", "lichun", "jingzhe", "qingming", "lixia", "mangzhong",
    "xiaoshu", "liqiu", "bailu", "hanlu", "lidong", "daxue"};

inline constexpr std::int32_t jie_first_year = 1900;
inline constexpr std::int32_t jie_last_year = 2100;

// The instant (to the minute, UTC) of jie `index` of `year`; the year must
// lie in 1900..2100. An undecodable table gives nothing.
std::optional<Moment> jie_instant(std::int32_t year, std::uint8_t index);

struct JieMonth {
  std::uint8_t index;  // 0 (xiaohan) to 11 (daxue)
  std::int32_t year;   // the table row the jie belongs to
  Moment boundary;     // the jie's instant, at or before the asked instant
};

// The last jie at or before `t`. Instants before 1900's xiaohan and after
// 2101 are not found; an instant in 2101 falls in the daxue month of 2100.
std::optional<JieMonth> jie_month_at(Moment t);

// Decodes the built-in table unless done already (one-time initialisation),
// so that a caller can have it ready before threads compute.
void load_jie_table();

}  // namespace pv
