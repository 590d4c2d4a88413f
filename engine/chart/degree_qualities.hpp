// The traditional qualities of the 360 degrees of the zodiac: gender
// (masculine or feminine), light (light, dark, smoky or void) and the pitted,
// azimene and fortune marks, tabled per sign, and the qualities of the degree
// an ecliptic longitude falls in.
//
// Degrees are numbered 1 to 30 within a sign: degree n covers the positions
// from n - 1 (inclusive) to n (exclusive) degrees into the sign.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pv {

class JsonWriter;

// One run of equal quality: it ends at degree `end` and starts one degree
// after the previous run of its list (the first at degree 1).
struct DegreeQualityRun {
  std::string_view quality;
  std::uint8_t end;  // last degree number covered, 1 to 30
};

// One sign's row. The fixed-size lists end at their first unused entry
// (a run with end 0, a degree number 0); read them through the accessors.
struct DegreeQualityRow {
  std::string_view sign;
  std::array<DegreeQualityRun, 8> gender_runs;
  std::array<DegreeQualityRun, 8> light_runs;
  std::array<std::uint8_t, 8> pitted_degrees;
  std::array<std::uint8_t, 8> azimene_degrees;
  std::array<std::uint8_t, 8> fortune_degrees;

  std::span<const DegreeQualityRun> gender() const { return used(gender_runs); }
  std::span<const DegreeQualityRun> light() const { return used(light_runs); }
  std::span<const std::uint8_t> pitted() const { return used(pitted_degrees); }
  std::span<const std::uint8_t> azimene() const { return used(azimene_degrees); }
  std::span<const std::uint8_t> fortune() const { return used(fortune_degrees); }

 private:
  static std::span<const DegreeQualityRun> used(const std::array<DegreeQualityRun, 8>& runs) {
    std::size_t n = 0;
    while (n < runs.size() && runs[n].end != 0) ++n;
    return {runs.data(), n};
  }
  static std::span<const std::uint8_t> used(const std::array<std::uint8_t, 8>& degrees) {
    std::size_t n = 0;
    while (n < degrees.size() && degrees[n] != 0) ++n;
    return {degrees.data(), n};
  }
};

// The qualities of one degree.
struct DegreeQualities {
  std::string_view sign;
  std::uint8_t degree;  // 1 to 30
  std::string_view gender;
  std::string_view light;
  bool pitted;
  bool azimene;
  bool fortune;
};

// The twelve rows, Aries first.
std::span<const DegreeQualityRow, 12> degree_quality_rows();

// The qualities of the degree holding a longitude (degrees, any value; it is
// reduced into [0, 360) first). The degree is not rounded to minutes, so
// 29.9999 is Aries degree 30. A longitude that is not finite gives Aries
// degree 1. Never fails.
DegreeQualities lookup_degree_qualities(double longitude);

void degree_qualities_to_json(JsonWriter& w, const DegreeQualities& q);
void degree_quality_row_to_json(JsonWriter& w, const DegreeQualityRow& row);

}  // namespace pv
