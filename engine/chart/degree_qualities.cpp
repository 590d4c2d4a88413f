/*
 * Tables the degree qualities sign by sign and looks up the qualities of one longitude.
 * lookup_degree_qualities reduces the longitude, picks the sign row and a degree number from 1 to
 * 30, and then reads gender and light from the first run whose end reaches that degree. The three
 * marks are read by membership. Rows are always read through their accessors, which stop at the
 * first zero entry. The to_json writers emit either the qualities of one degree or a whole row.
 */
#include "engine/chart/degree_qualities.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/angles.hpp"
#include "engine/base/json.hpp"

namespace pv {
namespace {

constexpr std::string_view M = "masculine";
constexpr std::string_view F = "feminine";
constexpr std::string_view L = "light";
constexpr std::string_view D = "dark";
constexpr std::string_view S = "smoky";
constexpr std::string_view V = "void";

// Lilly's table of the degrees, each run written as quality and last degree.
constexpr std::array<DegreeQualityRow, 12> kRows{{
    {"Aries",
     {{{M, 8}, {F, 9}, {M, 15}, {F, 22}, {M, 30}}},
     {{{D, 3}, {L, 8}, {D, 16}, {L, 20}, {V, 24}, {L, 29}, {V, 30}}},
     {6, 11, 16, 23, 29},
     {},
     {19}},
    {"Taurus",
     {{{F, 5}, {M, 11}, {F, 17}, {M, 21}, {F, 24}, {M, 30}}},
     {{{D, 3}, {L, 7}, {V, 12}, {L, 15}, {V, 20}, {L, 28}, {D, 30}}},
     {5, 12, 24, 25},
     {6, 7, 8, 9, 10},
     {3, 15, 27}},
    {"Gemini",
     {{{F, 5}, {M, 16}, {F, 22}, {M, 26}, {F, 30}}},
     {{{L, 4}, {D, 7}, {L, 12}, {V, 16}, {L, 22}, {D, 27}, {V, 30}}},
     {2, 12, 17, 26, 30},
     {},
     {11}},
    {"Cancer",
     {{{M, 2}, {F, 8}, {M, 10}, {F, 12}, {M, 23}, {F, 27}, {M, 30}}},
     {{{L, 12}, {D, 14}, {V, 18}, {S, 20}, {L, 28}, {V, 30}}},
     {12, 17, 23, 26, 30},
     {9, 10, 11, 12, 13, 14, 15},
     {1, 2, 3, 4, 15}},
    {"Leo",
     {{{M, 5}, {F, 8}, {M, 15}, {F, 23}, {M, 30}}},
     {{{D, 10}, {S, 20}, {V, 25}, {L, 30}}},
     {6, 13, 15, 22, 23, 28},
     {18, 27, 28},
     {2, 5, 7, 19}},
    {"Virgo",
     {{{F, 8}, {M, 12}, {F, 20}, {M, 30}}},
     {{{D, 5}, {L, 8}, {V, 10}, {L, 16}, {S, 22}, {V, 27}, {D, 30}}},
     {8, 13, 16, 21, 22},
     {},
     {3, 14, 20}},
    {"Libra",
     {{{M, 5}, {F, 15}, {M, 20}, {F, 27}, {M, 30}}},
     {{{L, 5}, {D, 10}, {L, 18}, {D, 21}, {L, 27}, {V, 30}}},
     {1, 7, 20, 30},
     {},
     {3, 15, 21}},
    {"Scorpio",
     {{{M, 4}, {F, 14}, {M, 17}, {F, 25}, {M, 30}}},
     {{{D, 3}, {L, 8}, {V, 14}, {L, 22}, {S, 24}, {V, 29}, {D, 30}}},
     {9, 10, 22, 23, 27},
     {19, 28},
     {7, 18, 20}},
    {"Sagittarius",
     {{{M, 2}, {F, 5}, {M, 12}, {F, 24}, {M, 30}}},
     {{{L, 9}, {D, 12}, {L, 19}, {S, 23}, {L, 30}}},
     {7, 12, 15, 24, 27, 30},
     {1, 7, 8, 18, 19},
     {13, 20}},
    {"Capricorn",
     {{{M, 11}, {F, 19}, {M, 30}}},
     {{{D, 7}, {L, 10}, {S, 15}, {L, 19}, {D, 22}, {V, 25}, {D, 30}}},
     {7, 17, 22, 24, 29},
     {26, 27, 28, 29},
     {12, 13, 14, 20}},
    {"Aquarius",
     {{{M, 5}, {F, 15}, {M, 21}, {F, 25}, {M, 27}, {F, 30}}},
     {{{S, 4}, {L, 9}, {D, 13}, {L, 21}, {V, 25}, {L, 30}}},
     {1, 12, 17, 22, 24, 29},
     {18, 19},
     {7, 16, 17, 20}},
    {"Pisces",
     {{{M, 10}, {F, 20}, {M, 23}, {F, 28}, {M, 30}}},
     {{{D, 6}, {L, 12}, {D, 18}, {L, 22}, {V, 25}, {L, 28}, {D, 30}}},
     {4, 9, 24, 27, 28},
     {},
     {13, 20}},
}};

// The quality of the first run reaching degree n; empty when none does.
std::string_view quality_at(std::span<const DegreeQualityRun> runs, unsigned n) {
  // Runs rise in end, so the first run with end >= n is the one covering n. With n = 9 in Aries
  // gender, {M, 8} ends too early and {F, 9} is chosen. Every list in the table ends at 30 and n
  // never exceeds 30, so the empty result is not reached from the lookup.
  for (const DegreeQualityRun& run : runs) {
    if (run.end >= n) return run.quality;
  }
  return {};
}

bool holds(std::span<const std::uint8_t> degrees, unsigned n) {
  // A linear scan is enough, since the lists hold at most eight entries.
  return std::find(degrees.begin(), degrees.end(), n) != degrees.end();
}

void write_runs(JsonWriter& w, std::string_view name, std::span<const DegreeQualityRun> runs) {
  w.key(name);
  w.begin_array();
  for (const DegreeQualityRun& run : runs) {
    w.begin_object();
    w.field("quality", run.quality);
    w.field("end", unsigned{run.end});
    w.end_object();
  }
  w.end_array();
}

void write_degrees(JsonWriter& w, std::string_view name, std::span<const std::uint8_t> degrees) {
  w.key(name);
  w.begin_array();
  for (std::uint8_t n : degrees) w.integer(n);
  w.end_array();
}

}  // namespace

// The span has a static extent of 12, so any sign index from 0 to 11 is valid without a size
// check.
std::span<const DegreeQualityRow, 12> degree_quality_rows() { return kRows; }

DegreeQualities lookup_degree_qualities(double longitude) {
  // The fmod and NaN checks below still cover a non-finite input.
  const double a = normalize_degrees(longitude);
  // The sign as the zodiac split finds it; the modulo keeps any rounding of
  // the quotient inside the table.
  const double s_float = std::nearbyint((a - std::fmod(a, 30.0)) / 30.0);
  // The % 12 keeps a quotient that rounds to 12 inside the table, and a NaN goes to Aries. For a =
  // 45.5, fmod gives 15.5 and (45.5 - 15.5) / 30 = 1, which is Taurus.
  const unsigned s = std::isnan(s_float) ? 0u : static_cast<unsigned>(s_float) % 12u;
  double p = std::fmod(a, 30.0);
  // fmod keeps the sign of a, so a negative remainder is shifted by 30 to land in [0, 30).
  if (p < 0.0) p += 30.0;
  // Degree n covers [n - 1, n): p = 15.5 gives floor 15 and n = 16, and p = 0 gives n = 1. The cap
  // at 30 stops a tiny negative p that rounds to 30.0 after the shift from giving 31.
  const unsigned n = std::isnan(p) ? 1u : std::min(static_cast<unsigned>(std::floor(p)) + 1u, 30u);
  const DegreeQualityRow& row = kRows[s];
  return {row.sign,
          static_cast<std::uint8_t>(n),
          quality_at(row.gender(), n),
          quality_at(row.light(), n),
          holds(row.pitted(), n),
          holds(row.azimene(), n),
          holds(row.fortune(), n)};
}

void degree_qualities_to_json(JsonWriter& w, const DegreeQualities& q) {
  w.begin_object();
  w.field("sign", q.sign);
  // The braces widen the uint8_t so that the unsigned overload of field is chosen.
  w.field("degree", unsigned{q.degree});
  w.field("gender", q.gender);
  w.field("light", q.light);
  w.field("pitted", q.pitted);
  w.field("azimene", q.azimene);
  w.field("fortune", q.fortune);
  w.end_object();
}

void degree_quality_row_to_json(JsonWriter& w, const DegreeQualityRow& row) {
  w.begin_object();
  w.field("sign", row.sign);
  // The runs and degree lists are written through the accessors, so the unused zero entries never
  // reach the JSON.
  write_runs(w, "gender", row.gender());
  write_runs(w, "light", row.light());
  write_degrees(w, "pitted", row.pitted());
  write_degrees(w, "azimene", row.azimene());
  write_degrees(w, "fortune", row.fortune());
  w.end_object();
}

}  // namespace pv
