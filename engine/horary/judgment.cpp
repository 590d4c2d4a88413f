/*
 * Judges a horary question from one chart. The Ascendant's domicile ruler stands for the querent,
 * the ruler of the quesited house's cusp sign for the quesited, and the Moon is co-significator.
 * Chart points are reduced to horary bodies and paired through next_perfection: first the Moon
 * with the quesited, then the two significators. If the significators perfect, the other Chaldean
 * planets are tested for an earlier perfection and the significators for a station before it. If
 * they do not, those planets are tested for translation and collection.
 */
#include "engine/horary/judgment.hpp"

#include <array>
#include <cmath>

#include "engine/base/json.hpp"
#include "engine/base/pyfloat.hpp"
#include "engine/chart/dignities.hpp"
#include "engine/horary/perfection.hpp"

namespace pv {
namespace {

// This order sets the order of translation and collection entries. It also settles prohibition
// ties: a later body replaces the pick only when strictly sooner, so the first one found keeps it.
constexpr std::array<std::string_view, 7> kChaldeanOrder{"Saturn", "Jupiter", "Mars",   "Sun",
                                                         "Venus",  "Mercury", "Moon"};

// The faster body applies; at equal absolute speeds, `a` does.
Perfection perfection_record(const HoraryBody& a, const HoraryBody& b,
                             const AspectPerfection& found) {
  // Speeds compare by magnitude, so retrograde motion counts as fast. For example, a at -1.2 and b
  // at 0.8 degrees a day gives 0.8 < 1.2, so `a` applies to `b`.
  const bool b_applies = std::fabs(a.speed) < std::fabs(b.speed);
  return Perfection{b_applies ? b.name : a.name, b_applies ? a.name : b.name, found.aspect,
                    round_to_decimals(found.degrees, 2), round_to_decimals(found.days, 2)};
}

// Negating the speed lets the forward-only next_perfection find the last exact aspect. The sign
// limit then becomes the entry point of the current sign, since a negative speed measures back to
// the sign's start.
HoraryBody reversed(HoraryBody body) {
  body.speed = -body.speed;
  return body;
}

// Without a perfection: a faster body that last met one significator and
// next meets the other translates the light; a slower body that both
// significators apply to collects it.
void translation_and_collection(const HoraryBody& querent, const HoraryBody& quesited,
                                std::span<const HoraryBody> others, HoraryJudgment& judgment) {
  // A third body strictly faster than both significators may translate, and one strictly slower
  // than both may collect. A body between them, or equal to either, does neither.
  const double fastest = std::max(std::fabs(querent.speed), std::fabs(quesited.speed));
  const double slowest = std::min(std::fabs(querent.speed), std::fabs(quesited.speed));
  // Both directions are tried, so one body can give two translation entries.
  const std::array<std::array<const HoraryBody*, 2>, 2> orders{{{&querent, &quesited},
                                                                {&quesited, &querent}}};
  for (const HoraryBody& x : others) {
    if (std::fabs(x.speed) > fastest) {
      for (const auto& [from, to] : orders) {
        // Both motions reversed look back to the most recent exact aspect.
        const auto last = next_perfection(reversed(x), reversed(*from));
        const auto next = next_perfection(x, *to);
        if (last && next)
          judgment.translation.push_back(
              {x.name, from->name, last->aspect, to->name, next->aspect});
      }
    } else if (std::fabs(x.speed) < slowest) {
      // Swapping `a` and `b` negates both the gap and the direction, and the targets come in plus
      // and minus pairs, so the order passed does not change whether an aspect is found.
      const auto to_querent = next_perfection(querent, x);
      const auto to_quesited = next_perfection(quesited, x);
      if (to_querent && to_quesited)
        judgment.collection.push_back({x.name, to_querent->aspect, to_quesited->aspect});
    }
  }
}

// With a perfection `days` away: a third body perfecting with a significator
// sooner prohibits it; a significator turning before it refranates.
void prohibition_and_refranation(const SpeedSampler& sampler, double julian_day,
                                 const HoraryBody& querent, const HoraryBody& quesited,
                                 std::span<const HoraryBody> others, std::string_view aspect,
                                 double days, HoraryJudgment& judgment) {
  for (const HoraryBody& x : others) {
    for (const HoraryBody* significator : {&querent, &quesited}) {
      // Only perfections strictly sooner than the significators' own count. For example, if the
      // perfection is 5.3 days away, Mars reaching the querent in 2.1 days and Venus reaching the
      // quesited in 1.4 days gives Venus.
      const auto found = next_perfection(x, *significator);
      if (found && found->days < days &&
          (!judgment.prohibition || found->days < judgment.prohibition->days))
        judgment.prohibition = Prohibition{x.name, significator->name, found->aspect, found->days};
    }
  }
  // Rounding waits until after the loop so the comparisons use unrounded days.
  if (judgment.prohibition)
    judgment.prohibition->days = round_to_decimals(judgment.prohibition->days, 2);

  // The search spans only the days until the perfection, so a turn after it is not seen.
  const auto [querent_turns, quesited_turns] =
      find_stations(sampler, julian_day, querent, quesited, days);
  // The earlier turn wins, and the querent wins a tie.
  if (querent_turns && (!quesited_turns || *querent_turns <= *quesited_turns)) {
    judgment.refranation = Refranation{querent.name, aspect, round_to_decimals(*querent_turns, 1)};
  } else if (quesited_turns) {
    judgment.refranation =
        Refranation{quesited.name, aspect, round_to_decimals(*quesited_turns, 1)};
  }
}

}  // namespace

HoraryJudgment horary_judgment(const SpeedSampler& sampler, double julian_day,
                               std::span<const ChartPlanet> points,
                               std::span<const std::string_view> cusp_signs,
                               std::string_view ascendant_sign,
                               std::optional<std::uint8_t> quesited_house,
                               std::span<const Reception> receptions) {
  HoraryJudgment judgment;
  judgment.quesited_house = quesited_house;
  // An Ascendant sign without a domicile ruler falls back to Mars.
  judgment.querent = domicile_ruler(ascendant_sign).value_or("Mars");
  judgment.co_significator = "Moon";
  // A house outside 1..12, or beyond cusp_signs, leaves quesited empty. The judgement then ends
  // with only the names filled.
  if (quesited_house && *quesited_house >= 1 && *quesited_house <= 12 &&
      cusp_signs.size() >= *quesited_house) {
    judgment.quesited = domicile_ruler(cusp_signs[*quesited_house - 1]);
    judgment.same_significator = judgment.quesited && *judgment.quesited == judgment.querent;
  }

  if (points.empty() || !judgment.quesited) return judgment;
  const auto quesited = horary_body(points, *judgment.quesited);
  const auto querent = horary_body(points, judgment.querent);
  if (!quesited || !querent) return judgment;

  // The Moon's perfection is recorded before the same-significator return, so it is kept even
  // then. It is skipped when the Moon itself rules the quesited.
  if (*judgment.quesited != "Moon") {
    if (const auto moon = horary_body(points, "Moon")) {
      if (const auto found = next_perfection(*moon, *quesited))
        judgment.moon_perfection = perfection_record(*moon, *quesited, *found);
    }
  }
  if (judgment.same_significator) return judgment;

  // Only receptions between the two significators, in either direction, are kept, in their given
  // order.
  for (const Reception& r : receptions) {
    if ((r.planet == judgment.querent && r.receiver == *judgment.quesited) ||
        (r.planet == *judgment.quesited && r.receiver == judgment.querent))
      judgment.receptions.push_back(r);
  }

  const auto found = next_perfection(*querent, *quesited);
  if (found) judgment.perfection = perfection_record(*querent, *quesited, *found);

  // Seven slots always hold the Chaldean list without the significators; count marks how many were
  // found.
  std::array<HoraryBody, kChaldeanOrder.size()> others{};
  std::size_t count = 0;
  for (std::string_view name : kChaldeanOrder) {
    if (name == judgment.querent || name == *judgment.quesited) continue;
    if (const auto body = horary_body(points, name)) others[count++] = *body;
  }
  const std::span<const HoraryBody> other_bodies(others.data(), count);

  if (!judgment.perfection) {
    translation_and_collection(*querent, *quesited, other_bodies, judgment);
  } else {
    prohibition_and_refranation(sampler, julian_day, *querent, *quesited, other_bodies,
                                judgment.perfection->aspect, judgment.perfection->days, judgment);
  }
  return judgment;
}

Result<HoraryJudgment> horary_judgment(const KernelSet& kernels, double julian_day,
                                       double longitude_offset,
                                       std::span<const ChartPlanet> points,
                                       std::span<const std::string_view> cusp_signs,
                                       std::string_view ascendant_sign,
                                       std::optional<std::uint8_t> quesited_house,
                                       std::span<const Reception> receptions) {
  // The sampler points at `source`, so `source` must outlive the search. Its read_failure is set
  // by the sampling callback and checked once the judgement is done.
  const EphemerisSampler source{&kernels, longitude_offset};
  HoraryJudgment judgment = horary_judgment(speed_sampler(source), julian_day, points, cusp_signs,
                                            ascendant_sign, quesited_house, receptions);
  // A kernel read failure discards the computed judgement. Other sampling failures only end the
  // station search.
  if (source.read_failure) return kernel_fault(std::move(*source.read_failure));
  return judgment;
}

void perfection_to_json(JsonWriter& w, const Perfection& p) {
  w.begin_object();
  w.field("applying", p.applying);
  w.field("to", p.to);
  w.field("aspect", p.aspect);
  w.field("degrees", p.degrees);
  w.field("days", p.days);
  w.end_object();
}

void prohibition_to_json(JsonWriter& w, const Prohibition& p) {
  w.begin_object();
  w.field("by", p.by);
  w.field("significator", p.significator);
  w.field("aspect", p.aspect);
  w.field("days", p.days);
  w.end_object();
}

void refranation_to_json(JsonWriter& w, const Refranation& r) {
  w.begin_object();
  w.field("planet", r.planet);
  w.field("aspect", r.aspect);
  w.field("days", r.days);
  w.end_object();
}

void translation_to_json(JsonWriter& w, const Translation& t) {
  w.begin_object();
  w.field("by", t.by);
  w.field("from", t.from);
  w.field("from_aspect", t.from_aspect);
  w.field("to", t.to);
  w.field("to_aspect", t.to_aspect);
  w.end_object();
}

void collection_to_json(JsonWriter& w, const Collection& c) {
  w.begin_object();
  w.field("by", c.by);
  w.field("querent_aspect", c.querent_aspect);
  w.field("quesited_aspect", c.quesited_aspect);
  w.end_object();
}

void horary_judgment_to_json(JsonWriter& w, const HoraryJudgment& j) {
  w.begin_object();
  w.key("quesited_house");
  if (j.quesited_house) {
    w.integer(*j.quesited_house);
  } else {
    w.null();
  }
  w.field("querent", j.querent);
  w.field("co_significator", j.co_significator);
  w.field("quesited", j.quesited);
  w.field("same_significator", j.same_significator);
  w.optional_record_field("perfection", j.perfection);
  w.optional_record_field("moon_perfection", j.moon_perfection);
  w.optional_record_field("prohibition", j.prohibition);
  w.optional_record_field("refranation", j.refranation);
  w.list_field("translation", j.translation);
  w.list_field("collection", j.collection);
  w.list_field("receptions", j.receptions);
  w.end_object();
}

}  // namespace pv
