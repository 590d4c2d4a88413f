// The twelve signs of the zodiac and the split of an ecliptic longitude into
// sign, degree and minute.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pv {

struct ZodiacSign {
  std::string_view name;
  std::string_view glyph;  // U+2648 to U+2653, three bytes in UTF-8
  std::string_view element;
  std::string_view modality;
};

// Aries (index 0) to Pisces (index 11). Records refer to these texts.
inline constexpr std::array<ZodiacSign, 12> zodiac_signs{{
    {"Aries", "\u2648", "Fire", "Cardinal"},
    {"Taurus", "\u2649", "Earth", "Fixed"},
    {"Gemini", "\u264A", "Air", "Mutable"},
    {"Cancer", "\u264B", "Water", "Cardinal"},
    {"Leo", "\u264C", "Fire", "Fixed"},
    {"Virgo", "\u264D", "Earth", "Mutable"},
    {"Libra", "\u264E", "Air", "Cardinal"},
    {"Scorpio", "\u264F", "Water", "Fixed"},
    {"Sagittarius", "\u2650", "Fire", "Mutable"},
    {"Capricorn", "\u2651", "Earth", "Cardinal"},
    {"Aquarius", "\u2652", "Air", "Fixed"},
    {"Pisces", "\u2653", "Water", "Mutable"},
}};

struct ZodiacPosition {
  unsigned sign_index;           // 0 to 11
  std::int64_t degree;           // 0 to 29
  std::int64_t minute;           // 0 to 59, rounded
  std::int64_t symbolic_degree;  // 1 to 30, the ordinal of the degree traversed
  const ZodiacSign* sign;        // &zodiac_signs[sign_index]
};

// The sign, whole degrees and rounded minutes (ties to even) of any
// longitude, the minute of 60 carried into the degree and a degree of 30
// into the next sign. A NaN gives Aries 0 deg 0 min.
ZodiacPosition zodiac_position(double longitude);

// The sign index 0..11 of a longitude in degrees, always reduced modulo 12
// (a longitude that normalises to a full turn is Aries); not finite gives
// Aries.
unsigned sign_index_of_longitude(double longitude);

}  // namespace pv
