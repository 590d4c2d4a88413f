// Aspects between chart points, judged on ecliptic longitude alone: the table
// of the seven aspects, the orb rule for one separation under the orb
// settings, the search over the pairs of one chart and over the pairs of two
// lists, and the two result records.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"
#include "engine/chart/orbs.hpp"
#include "engine/base/point_longitude.hpp"

namespace pv {

struct AspectRow {
  std::string_view name;
  std::string_view symbol;
  double angle;  // degrees
  bool is_major;
  // Scale of the moiety under "moiety_aspect_weighted" when the conjunction
  // orb cannot serve as the yardstick (zero, negative or NaN).
  double weight;
};

// Searched in this order; the first row whose orb admits a separation wins.
inline constexpr std::array<AspectRow, 7> aspect_rows{{
    {"Conjunction", "\u260C", 0.0, true, 1.0},
    {"Sextile", "\u26B9", 60.0, true, 0.75},
    {"Square", "\u25A1", 90.0, true, 0.875},
    {"Trine", "\u25B3", 120.0, true, 1.0},
    {"Opposition", "\u260D", 180.0, true, 1.0},
    {"Semi-Sextile", "\u26BA", 30.0, false, 0.35},
    {"Quincunx", "\u26BB", 150.0, false, 0.4},
}};

// The row that one separation makes, with its deviation from the row's angle
// and the allowed orb (both unrounded, except that the moiety methods round
// the allowed orb to 2 decimals).
struct AspectMatch {
  const AspectRow* row;
  double deviation;
  double allowed_orb;
};

// One aspect between two points of one chart. Fixed-star contacts share the
// record and leave `is_major` absent.
struct Aspect {
  std::string body1;
  std::string body2;
  std::string_view aspect_type;  // constant text of the aspect table
  std::string_view symbol;
  double angle;
  double orb;      // 2 decimals
  double max_orb;  // 2 decimals
  std::optional<bool> is_major;
  bool is_applying = true;
};

// One aspect from a point of an overlay list to a point of a base list.
struct CrossAspect {
  std::string body1;  // overlay point
  std::string_view body1_source = "overlay";
  std::string body2;  // base point
  std::string_view body2_source = "base";
  std::string_view aspect_type;
  std::string_view symbol;
  double angle;
  double orb;      // 2 decimals
  double max_orb;  // 2 decimals
  bool is_major;
  bool is_applying = true;
};

// The aspect, if any, that two points at `separation` degrees (in [0, 180])
// make under the settings. Settings are read row by row, so a bad value under
// one aspect's name fails only a walk that reaches that row.
Result<std::optional<AspectMatch>> find_aspect(const OrbSettings& settings,
                                               std::string_view name1, std::string_view name2,
                                               double separation);

// Aspects among all pairs of one chart's points (the two lunar nodes never
// with each other), in list order of the first point, then the second.
Result<std::vector<Aspect>> chart_aspects(std::span<const PointLongitude> points,
                                          const OrbSettings& settings);

// Aspects from every overlay point to every base point, under the caller's
// raw settings merged over the defaults here.
Result<std::vector<CrossAspect>> find_cross_aspects(std::span<const PointLongitude> base,
                                                    std::span<const PointLongitude> overlay,
                                                    const JsonValue* orb_settings);
inline Result<std::vector<CrossAspect>> find_cross_aspects(
    std::span<const PointLongitude> base, std::span<const PointLongitude> overlay,
    const std::optional<JsonValue>& orb_settings) {
  return find_cross_aspects(base, overlay, orb_settings ? &*orb_settings : nullptr);
}

void write_json(JsonWriter& w, const Aspect& a);
void write_json(JsonWriter& w, const CrossAspect& a);

}  // namespace pv
