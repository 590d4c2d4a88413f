/*
 * Places chart points and house cusps for reporting. zodiac_position splits each longitude into
 * sign, degree and minute, the longitude is given a house among twelve cusps, and each point gets
 * a glyph from a fixed name table. chart_planet_of builds records from SkyPoint values,
 * house_cusp_records numbers the cusps from 1 in list order, and the two to_json functions write
 * the records with their keys in a fixed order. The condition is always left empty here.
 */
#include "engine/chart/chart_points.hpp"

#include <array>

#include "engine/base/json.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {

namespace {

struct PointGlyph {
  std::string_view name;
  std::string_view glyph;
};

// Lookup is by exact, case-sensitive name; a point missing from this table gets the empty glyph.
constexpr std::array<PointGlyph, 16> point_glyphs{{
    {"Sun", "\u2609"},
    {"Moon", "\u263D"},
    {"Mercury", "\u263F"},
    {"Venus", "\u2640"},
    {"Mars", "\u2642"},
    {"Jupiter", "\u2643"},
    {"Saturn", "\u2644"},
    {"Uranus", "\u2645"},
    {"Neptune", "\u2646"},
    {"Pluto", "\u2647"},
    {"North Node", "\u260A"},
    {"South Node", "\u260B"},
    {"Chiron", "\u26B7"},
    {"Lilith", "\u26B8"},
    {"Ascendant", "ASC"},
    {"Midheaven", "MC"},
}};

// Whether L lies in the house from cusp a to cusp b.
bool in_house(double l, double a, double b) {
  // When a > b the house crosses 0 deg: with a = 350 and b = 20, both 355 and 5 are inside and 30
  // is not. When a == b neither branch can hold, so the house is empty.
  return a > b ? (l >= a || l < b) : (a <= l && l < b);
}

}  // namespace

std::string_view point_glyph(std::string_view name) {
  for (const PointGlyph& row : point_glyphs) {
    if (row.name == name) return row.glyph;
  }
  return {};
}

std::uint8_t house_of_longitude(double longitude, std::span<const double> cusps) {
  // The wrap at (i + 1) % 12 assumes exactly twelve cusps.
  if (cusps.size() != 12) return 1;
  // House 12 runs from the last cusp back to the first. Houses are tried in order, so when cusps
  // overlap the lowest-numbered match wins.
  for (std::size_t i = 0; i < 12; ++i) {
    if (in_house(longitude, cusps[i], cusps[(i + 1) % 12])) {
      return static_cast<std::uint8_t>(i + 1);
    }
  }
  // Reached when no house holds the longitude, for example a NaN longitude, for which every
  // comparison is false.
  return 1;
}

std::vector<HouseCusp> house_cusp_records(std::span<const double> cusps) {
  std::vector<HouseCusp> records;
  records.reserve(cusps.size());
  // No count check is made here: any number of cusps gives that many records, numbered from 1.
  for (std::size_t i = 0; i < cusps.size(); ++i) {
    const ZodiacPosition z = zodiac_position(cusps[i]);
    // z.sign is dereferenced, so this relies on zodiac_position always giving a sign.
    records.push_back({static_cast<std::uint8_t>(i + 1), z.sign->name, z.sign->glyph, z.degree,
                       z.minute, cusps[i], z.symbolic_degree});
  }
  return records;
}

ChartPlanet chart_planet_of(const SkyPoint& point, std::span<const double> cusps) {
  const ZodiacPosition z = zodiac_position(point.longitude);
  return {point.name,
          point_glyph(point.name),
          z.sign->name,
          z.sign->glyph,
          z.degree,
          z.minute,
          point.longitude,
          house_of_longitude(point.longitude, cusps),
          point.speed,
          point.is_retrograde,
          z.symbolic_degree,
          std::nullopt};
}

std::vector<ChartPlanet> chart_planet_of(std::span<const SkyPoint> points,
                                         std::span<const double> cusps) {
  std::vector<ChartPlanet> planets;
  planets.reserve(points.size());
  for (const SkyPoint& point : points) planets.push_back(chart_planet_of(point, cusps));
  return planets;
}

void chart_planet_to_json(JsonWriter& w, const ChartPlanet& planet) {
  w.begin_object();
  w.field("name", planet.name);
  w.field("symbol", planet.symbol);
  w.field("sign", planet.sign);
  w.field("sign_symbol", planet.sign_symbol);
  w.field("degree", planet.degree);
  w.field("minute", planet.minute);
  w.field("ecliptic_longitude", planet.ecliptic_longitude);
  // The braces widen the uint8_t so that the unsigned overload of field is chosen.
  w.field("house", unsigned{planet.house});
  w.field("speed", planet.speed);
  w.field("is_retrograde", planet.is_retrograde);
  w.field("symbolic_degree", planet.symbolic_degree);
  // The condition key is written only when a condition is set.
  if (planet.condition) {
    w.key("condition");
    write_json(w, *planet.condition);
  }
  w.end_object();
}

void house_cusp_to_json(JsonWriter& w, const HouseCusp& cusp) {
  w.begin_object();
  w.field("house_number", unsigned{cusp.house_number});
  w.field("sign", cusp.sign);
  w.field("sign_symbol", cusp.sign_symbol);
  w.field("degree", cusp.degree);
  w.field("minute", cusp.minute);
  w.field("ecliptic_longitude", cusp.ecliptic_longitude);
  w.field("symbolic_degree", cusp.symbolic_degree);
  w.end_object();
}

}  // namespace pv
