// The Chinese calendar of a moment: the solar terms from the last start of
// spring (lichun) to the first sectional term after the moment, the lunar
// months that overlap the week around the moment in China time (numbered,
// the leap month marked), and the equation of time at the moment.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/base/time.hpp"
#include "engine/chinese/calendar_records.hpp"

namespace pv {

// The Julian day number of the civil date in China at a UT Julian day: at
// UTC+8 from 1929-01-01 00:00 (UTC+8), at Beijing's local mean time
// (UTC+7:45:40) before; saturating, NaN as 0.
std::int64_t china_day_number(double jd);

// Nothing when a date the calendar needs lies beyond the loaded kernels (or
// the solvers give a sequence of terms or new moons that cannot be right);
// an error for any other kernel fault.
Result<std::optional<ChineseCalendar>> compute_chinese_calendar(const KernelSet& kernels,
                                                                Moment moment);

}  // namespace pv
