// The temperament of a chart: the balance of the four qualities (hot, cold,
// wet, dry) from a fixed list of weighted chart factors, and from it the
// four classical temperaments, with every contribution recorded.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chart/aspects.hpp"
#include "engine/chart/chart_points.hpp"
#include "engine/base/json.hpp"

namespace pv {

struct QualityVector {
  double hot = 0.0;
  double cold = 0.0;
  double wet = 0.0;
  double dry = 0.0;
};

// One contribution: the factor's vector times its weight, 1 decimal.
struct TemperamentFactor {
  std::string_view factor;
  std::string details;
  double hot;
  double cold;
  double wet;
  double dry;
};

struct TemperamentScores {
  double choleric;
  double sanguine;
  double phlegmatic;
  double melancholic;
};

struct TemperamentQualities {
  double hot;
  double cold;
  double wet;
  double dry;
};

struct Temperament {
  std::string_view primary_temperament;
  std::string_view secondary_temperament;  // empty when no second score is above 0
  TemperamentScores scores;                // 1 decimal
  TemperamentScores percentages;           // of the sum of the scores, 1 decimal
  TemperamentQualities qualities;          // 1 decimal
  TemperamentQualities quality_percentages;
  std::vector<TemperamentFactor> breakdown;  // in the order added
};

// Adds vector x weight to the running totals (unrounded) and records it.
void add_temperament_factor(QualityVector& totals, std::vector<TemperamentFactor>& breakdown,
                            std::string_view label, std::string details,
                            const QualityVector& vector, double weight);

// The temperament of the chart points and the chart's aspects (fixed-star
// conjunctions included; a star has no nature and adds nothing).
Temperament compute_temperament(std::span<const ChartPlanet> points,
                                std::span<const Aspect> aspects);

void write_json(JsonWriter& w, const TemperamentFactor& f);
void write_json(JsonWriter& w, const TemperamentScores& s);
void write_json(JsonWriter& w, const TemperamentQualities& q);
void write_json(JsonWriter& w, const Temperament& t);

}  // namespace pv
