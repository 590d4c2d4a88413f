// The judgement of a horary question: the significators of the querent and
// of the quesited and the Moon as co-significator, then what brings the
// matter about or blocks it (perfection, the Moon's own perfection,
// prohibition, refranation, translation and collection of light) and the
// receptions between the two significators.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/chart/chart_points.hpp"
#include "engine/chart/receptions.hpp"
#include "engine/horary/station.hpp"

namespace pv {

class JsonWriter;

struct Perfection {
  std::string_view applying;  // the faster body
  std::string_view to;
  std::string_view aspect;
  double degrees;  // relative arc still to cover, 2 decimals
  double days;     // until exact, 2 decimals
};

struct Prohibition {
  std::string_view by;
  std::string_view significator;
  std::string_view aspect;
  double days;  // 2 decimals
};

struct Refranation {
  std::string_view planet;  // the significator that turns
  std::string_view aspect;  // of the perfection that fails
  double days;              // until the turn is seen, 1 decimal
};

struct Translation {
  std::string_view by;
  std::string_view from;
  std::string_view from_aspect;
  std::string_view to;
  std::string_view to_aspect;
};

struct Collection {
  std::string_view by;
  std::string_view querent_aspect;
  std::string_view quesited_aspect;
};

// The texts are the chart's point names and built-in names, so a judgment
// lives no longer than the chart it was computed from.
struct HoraryJudgment {
  std::optional<std::uint8_t> quesited_house;  // as given, unchecked
  std::string_view querent;
  std::string_view co_significator;
  std::optional<std::string_view> quesited;
  bool same_significator = false;
  std::optional<Perfection> perfection;
  std::optional<Perfection> moon_perfection;
  std::optional<Prohibition> prohibition;
  std::optional<Refranation> refranation;
  std::vector<Translation> translation;
  std::vector<Collection> collection;
  std::vector<Reception> receptions;
};

// The judgement from the chart points (chart order), the sign names of the
// house cusps (house 1 first), the Ascendant's sign name, the house of the
// matter and the chart's receptions. The ephemeris is asked only by the
// station search (longitudes reduced by `longitude_offset`, the ayanamsa of
// a sidereal chart); its failures only mean that no station is found, but
// for a read of the kernel that fails, which is the one error. A missing
// piece leaves its fields empty.
Result<HoraryJudgment> horary_judgment(const KernelSet& kernels, double julian_day,
                                       double longitude_offset,
                                       std::span<const ChartPlanet> points,
                                       std::span<const std::string_view> cusp_signs,
                                       std::string_view ascendant_sign,
                                       std::optional<std::uint8_t> quesited_house,
                                       std::span<const Reception> receptions);

// The same with the station search's samples taken from `sampler`.
HoraryJudgment horary_judgment(const SpeedSampler& sampler, double julian_day,
                               std::span<const ChartPlanet> points,
                               std::span<const std::string_view> cusp_signs,
                               std::string_view ascendant_sign,
                               std::optional<std::uint8_t> quesited_house,
                               std::span<const Reception> receptions);

// Objects with the keys in field order; absent values as null.
void perfection_to_json(JsonWriter& w, const Perfection& p);
void prohibition_to_json(JsonWriter& w, const Prohibition& p);
void refranation_to_json(JsonWriter& w, const Refranation& r);
void translation_to_json(JsonWriter& w, const Translation& t);
void collection_to_json(JsonWriter& w, const Collection& c);
void horary_judgment_to_json(JsonWriter& w, const HoraryJudgment& j);
inline void write_json(JsonWriter& w, const Perfection& p) { perfection_to_json(w, p); }
inline void write_json(JsonWriter& w, const Prohibition& p) { prohibition_to_json(w, p); }
inline void write_json(JsonWriter& w, const Refranation& r) { refranation_to_json(w, r); }
inline void write_json(JsonWriter& w, const Translation& t) { translation_to_json(w, t); }
inline void write_json(JsonWriter& w, const Collection& c) { collection_to_json(w, c); }
inline void write_json(JsonWriter& w, const HoraryJudgment& j) { horary_judgment_to_json(w, j); }

}  // namespace pv
