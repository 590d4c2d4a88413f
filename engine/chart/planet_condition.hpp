// The condition of one classical planet in a chart: its essential dignities
// and debilities with their score, the lords of its place, its sect, horizon,
// nearness to the Sun, orientality and speed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pv {

class JsonWriter;

// The five lords of one longitude. Every text points into the built-in
// rulership tables, which live for the whole process.
struct SignLords {
  std::string_view domicile;
  std::optional<std::string_view> exaltation;  // absent for signs without one
  std::span<const std::string_view> triplicity;  // 2 names (Lilly) or 3 (Dorothean)
  std::string_view bound;
  std::string_view face;
};

struct EssentialDignity {
  bool domicile = false;
  bool exaltation = false;
  bool triplicity = false;
  bool bound = false;
  bool face = false;
  bool detriment = false;
  bool fall = false;
  bool peregrine = false;
  std::int64_t score = 0;
  SignLords lords;
};

struct PlanetCondition {
  EssentialDignity essential;
  std::string_view sect;                        // "diurnal" or "nocturnal"
  bool in_sect = false;
  bool above_horizon = false;
  std::optional<std::string_view> solar_phase;  // "cazimi", "combust", "under_beams"
  std::optional<std::string_view> orientality;  // "oriental", "occidental"
  std::string_view motion;                      // "stationary", "slow", "fast"
};

// One element of a list of conditions keyed by the planet's name.
struct NamedCondition {
  std::string name;
  PlanetCondition condition;
};

// Objects with the keys in field order; absent optional texts are null.
void write_json(JsonWriter& w, const SignLords& lords);
void write_json(JsonWriter& w, const EssentialDignity& dignity);
void write_json(JsonWriter& w, const PlanetCondition& condition);
void write_json(JsonWriter& w, const NamedCondition& named);

}  // namespace pv
