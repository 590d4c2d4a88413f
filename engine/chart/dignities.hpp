// Essential dignities: the traditional rulership tables (domiciles,
// exaltations, triplicities, bounds, faces) under the Lilly and Dorothean
// schemes, the small sign functions, and the condition of one classical
// planet in a chart.
//
// Signs are named as in the zodiac table ("Aries" to "Pisces"); planets by
// their names ("Saturn" ... "Moon"). Names are compared as exact strings.
// Longitudes are in degrees, speeds in degrees per day. Nothing here fails.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/chart/planet_condition.hpp"

namespace pv {

// Lilly (the default) and Dorothean differ in the triplicity lords and in
// the table of bounds (Ptolemaic under Lilly, Egyptian under Dorothean).
enum class DignityScheme { lilly, dorothean };

// "lilly" or "dorothean".
std::string_view dignity_scheme_word(DignityScheme scheme);

// "egyptian", "dorothean" or "dorotheus" (after trimming white space and
// lower-casing) give Dorothean; any other text, the empty one included, Lilly.
DignityScheme parse_dignity_scheme(std::string_view text);

// The Chaldean order, slowest to fastest.
inline constexpr std::array<std::string_view, 7> chaldean_order{
    "Saturn", "Jupiter", "Mars", "Sun", "Venus", "Mercury", "Moon"};

struct Exaltation {
  std::string_view planet;
  unsigned degree;
};

// The sign functions give none for a text that names no sign.
std::optional<std::string_view> domicile_ruler(std::string_view sign);
std::optional<Exaltation> exaltation_of(std::string_view sign);
std::optional<std::string_view> sign_element(std::string_view sign);  // "Fire" ...

// True when the planet rules (detriment) or is exalted in (fall) the sign
// opposite the given one; false for a text that names no sign.
bool is_debilitated(std::string_view planet, std::string_view sign);

// "cazimi" (within 17'), "combust" (below 8.5 deg), "under_beams" (below
// 15 deg) or none; always none for the Sun itself.
std::optional<std::string_view> solar_phase_of(std::string_view planet, double longitude,
                                               double sun_longitude);

// The lords of the place of a longitude under a scheme.
SignLords sign_lords(double longitude, DignityScheme scheme);

// The dignity words a planet holds at a longitude, in the order "domicile",
// "exaltation", "triplicity" (any of the lords, whatever the sect), "bound",
// "face". Kept as a set of flags, so a list costs no allocation; iterating
// gives the words in that order.
inline constexpr std::array<std::string_view, 5> dignity_word_names{
    "domicile", "exaltation", "triplicity", "bound", "face"};

struct DignityWords {
  std::uint8_t flags = 0;  // bit i set: dignity_word_names[i] is held

  class iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(std::uint8_t flags, unsigned i) : flags_(flags), i_(i) { skip(); }
    std::string_view operator*() const { return dignity_word_names[i_]; }
    iterator& operator++() {
      ++i_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    void skip() {
      while (i_ < dignity_word_names.size() && !(flags_ >> i_ & 1u)) ++i_;
    }
    std::uint8_t flags_ = 0;
    unsigned i_ = 0;
  };

  iterator begin() const { return {flags, 0}; }
  iterator end() const { return {flags, static_cast<unsigned>(dignity_word_names.size())}; }
  std::size_t size() const { return static_cast<std::size_t>(std::popcount(flags)); }
  bool empty() const { return flags == 0; }
  bool contains(std::string_view word) const;
};

DignityWords dignities_at(std::string_view planet, double longitude, DignityScheme scheme);

// The dignity words of each of the seven planets, in Chaldean order, at one
// longitude: for callers that test several planets against one place.
std::array<DignityWords, 7> dignities_of_planets_at(double longitude, DignityScheme scheme);

// A chart is diurnal when the normalised (Sun - Ascendant) is at least 180,
// that is with the Sun in houses 7 to 12.
bool is_diurnal_chart(double sun_longitude, double ascendant_longitude);

// "diurnal" or "nocturnal".
std::string_view sect_word(bool diurnal);

// The condition of one of the seven classical planets; none for any other
// name (angles, outer planets, nodes, Chiron, Lilith).
std::optional<PlanetCondition> planet_condition(std::string_view name, double longitude,
                                                double speed, double sun_longitude,
                                                double ascendant_longitude,
                                                DignityScheme scheme);

}  // namespace pv
