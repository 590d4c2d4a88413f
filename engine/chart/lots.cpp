/*
 * Computes eleven Arabic lots from a chart's points and cusps. Each lot is base + add - subtract,
 * with add and subtract swapped in a night chart. Rows are worked in table order, and each result
 * is kept in a MadeLot slot so that later rows can use earlier lots as operands. The Sun and the
 * Ascendant must be among the points, or the list is empty. write_json writes one lot as a JSON
 * object.
 */
#include "engine/chart/lots.hpp"

#include <array>
#include <optional>

#include "engine/base/angles.hpp"
#include "engine/chart/chart_points.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

// By day, day_plus is added and day_minus is subtracted; by night the two swap roles.
struct LotRow {
  std::string_view name;
  std::string_view glyph;
  std::string_view base;
  std::string_view day_plus;
  std::string_view day_minus;
};

// Later rows may name lots made by earlier ones ("Spirit", "Fortune").
constexpr std::array<LotRow, 11> kLots{{
    {"Fortune", "\u2297", "Ascendant", "Moon", "Sun"},
    {"Spirit", "\U0001F715", "Ascendant", "Sun", "Moon"},
    {"Eros", "\U0001F3F9", "Ascendant", "Venus", "Spirit"},
    {"Necessity", "\u26D3", "Ascendant", "Fortune", "Mercury"},
    {"Courage", "\U0001F6E1", "Ascendant", "Fortune", "Mars"},
    {"Victory", "\U0001F3C6", "Ascendant", "Jupiter", "Fortune"},
    {"Nemesis", "\u2696", "Ascendant", "Fortune", "Saturn"},
    {"Marriage", "\U0001F48D", "Ascendant", "Venus", "Saturn"},
    {"Commerce", "\u2624", "Ascendant", "Mercury", "Sun"},
    {"Sickness", "\u2695", "Ascendant", "Mars", "Saturn"},
    {"Death", "\u2620", "Ascendant", "House 8", "Moon"},
}};

// A lot computed so far, kept so that later rows can name it as an operand.
struct MadeLot {
  std::string_view name;
  double longitude;
};

// The first point whose name matches exactly; none if no point matches.
std::optional<double> point_longitude(std::span<const PointLongitude> points,
                                      std::string_view name) {
  for (const PointLongitude& p : points) {
    if (p.name == name) return p.longitude;
  }
  return std::nullopt;
}

// An operand is looked up among the lots already made, then the points, then
// (for "House 8") the eighth cusp; a name found nowhere counts as 0.
double operand_longitude(std::span<const MadeLot> made, std::span<const PointLongitude> points,
                         std::span<const double> cusps, std::string_view name) {
  // Lots already made are searched first, so a lot shadows a point of the same name.
  for (const MadeLot& lot : made) {
    if (lot.name == name) return lot.longitude;
  }
  if (const auto l = point_longitude(points, name)) return *l;
  // Needs at least eight cusps; with fewer, the name falls through to 0.
  if (name == "House 8" && cusps.size() >= 8) return cusps[7];
  // Example: with no Moon among the points, Fortune by day becomes Asc - Sun.
  return 0.0;
}

// Gives, for example, "ASC + Moon - Sun (Day)". Only the Ascendant is abbreviated.
std::string formula_text(std::string_view base, std::string_view add, std::string_view subtract,
                         std::string_view sect) {
  std::string f;
  f.reserve(40);
  if (base == "Ascendant") {
    f += "ASC";
  } else {
    f += base;
  }
  f += " + ";
  f += add;
  f += " - ";
  f += subtract;
  f += " (";
  f += sect;
  f += ')';
  return f;
}

}  // namespace

std::vector<ArabicPart> compute_arabic_parts(std::span<const PointLongitude> points,
                                             std::span<const double> cusps) {
  std::vector<ArabicPart> out;
  const auto sun = point_longitude(points, "Sun");
  // Other missing operands count as 0, but without the Sun or the Ascendant no lot is made.
  if (!sun || !point_longitude(points, "Ascendant")) return out;

  // The Sun's house in the chart's own house system decides the sect here.
  const bool day = !cusps.empty() && house_of_longitude(*sun, cusps) >= 7;
  const std::string_view sect = day ? "Day" : "Night";

  std::array<MadeLot, kLots.size()> made{};
  out.reserve(kLots.size());
  for (std::size_t i = 0; i < kLots.size(); ++i) {
    const LotRow& row = kLots[i];
    const std::string_view add = day ? row.day_plus : row.day_minus;
    const std::string_view subtract = day ? row.day_minus : row.day_plus;
    // so_far covers only slots 0 to i-1, so a row never sees itself or a later lot.
    const std::span<const MadeLot> so_far(made.data(), i);
    // Example: by day with Asc 100, Moon 50 and Sun 200, Fortune is 100 + 50 - 200 = -50, which
    // normalises to 310. By night it is 100 + 200 - 50 = 250.
    const double longitude = normalize_degrees(operand_longitude(so_far, points, cusps, row.base) +
                                               operand_longitude(so_far, points, cusps, add) -
                                               operand_longitude(so_far, points, cusps, subtract));
    made[i] = {row.name, longitude};

    const ZodiacPosition z = zodiac_position(longitude);
    out.push_back(ArabicPart{
        .name = row.name,
        .symbol = row.glyph,
        .sign = z.sign->name,
        .sign_symbol = z.sign->glyph,
        .degree = z.degree,
        .minute = z.minute,
        .ecliptic_longitude = longitude,
        .house = house_of_longitude(longitude, cusps),
        .formula_used = formula_text(row.base, add, subtract, sect),
        .is_diurnal = day,
        .symbolic_degree = z.symbolic_degree,
    });
  }
  return out;
}

void write_json(JsonWriter& w, const ArabicPart& p) {
  w.begin_object();
  w.field("name", p.name);
  w.field("symbol", p.symbol);
  w.field("sign", p.sign);
  w.field("sign_symbol", p.sign_symbol);
  w.field("degree", p.degree);
  w.field("minute", p.minute);
  w.field("ecliptic_longitude", p.ecliptic_longitude);
  // The uint8_t house is converted to unsigned before it is handed to field.
  w.field("house", unsigned{p.house});
  w.field("formula_used", p.formula_used);
  w.field("is_diurnal", p.is_diurnal);
  w.field("symbolic_degree", p.symbolic_degree);
  w.end_object();
}

}  // namespace pv
