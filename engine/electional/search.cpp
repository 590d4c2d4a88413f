#include "engine/electional/search.hpp"

#include <algorithm>
#include <compare>
#include <optional>

#include "engine/base/json.hpp"
#include "engine/base/saturating.hpp"
#include "engine/electional/search_sky.hpp"

namespace pv {
namespace {

// A window while the search runs; its texts are written when it is kept.
struct SearchWindow {
  Moment start;
  Moment end;
  Moment best;
  double score;
  std::string_view verdict;
  std::vector<ElectionFactor> factors;  // empty until the final assessment
};

// Highest score first; equal scores keep their order (chronological).
void sort_by_score(std::vector<SearchWindow>& windows) {
  std::stable_sort(windows.begin(), windows.end(), [](const SearchWindow& a, const SearchWindow& b) {
    return std::strong_order(a.score, b.score) > 0;
  });
}

// Some kernel covers the UT Julian day; otherwise the out-of-range error.
Result<void> require_cover(const KernelSet& kernels, double jd) {
  if (find_kernel(kernels, jd)) return {};
  return std::unexpected<EngineErrorKind>(OutOfRange{jd, kernel_coverage(kernels)});
}

void count_exclusion(ExclusionCounts& counts, std::string_view reason) {
  if (reason == "night") {
    ++counts.night;
  } else if (reason == "void_moon") {
    ++counts.void_moon;
  } else if (reason == "venus_retrograde") {
    ++counts.venus_retrograde;
  } else if (reason == "mercury_retrograde") {
    ++counts.mercury_retrograde;
  } else {
    ++counts.outside_hours;
  }
}

}  // namespace

Result<ElectionSearchResult> search_elections(const KernelSet& kernels,
                                              const ChartRequest& request,
                                              const ElectionCriteria& criteria, Moment end) {
  auto resolved = resolve_election_criteria(criteria);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const ResolvedCriteria& c = *resolved;
  const Moment start = request.moment;

  // Held at the ends of the range: moments more than 2^63 microseconds apart
  // keep the sign of their difference.
  const std::int64_t span = saturating_sub(end, start);
  const double span_days = static_cast<double>(span) / 1'000'000.0 / 86'400.0;
  if (!(span_days > 0.0)) return invalid_input("the search must end after it starts");
  if (span_days > kMaxSearchDays) return invalid_input("a search spans at most 92 days");
  // The end's check reaches three hours on: the last node lies up to two
  // hours past the end, and its positions need the hour after it.
  if (auto ok = require_cover(kernels, moment_to_julian_day(start)); !ok)
    return std::unexpected(std::move(ok.error()));
  if (auto ok = require_cover(kernels, moment_to_julian_day(end) + 0.125); !ok)
    return std::unexpected(std::move(ok.error()));

  auto prepared = prepare_search_sky(kernels, request, end);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  SearchSky& sky = *prepared;
  ElectionSearchResult result;
  std::vector<SearchWindow> windows;
  std::optional<SearchWindow> open;
  const auto close = [&]() {
    if (open) {
      windows.push_back(std::move(*open));
      open.reset();
    }
  };

  StepSky step;
  const std::int64_t step_micros = static_cast<std::int64_t>(c.step_minutes) * 60'000'000;
  // Counted by step, so that no moment past the end is formed, even at the
  // end of the Moment range.
  const std::int64_t last_step = span / step_micros;
  for (std::int64_t i = 0; i <= last_step; ++i) {
    const Moment h = start + i * step_micros;
    if (c.local_hours &&
        !inside_local_hours(local_minute_of_day(h, c.utc_offsets), *c.local_hours)) {
      ++result.excluded.outside_hours;
      close();
      continue;
    }
    auto hours = election_planetary_hours(sky.hours, h);
    if (!hours) return std::unexpected(std::move(hours.error()));
    if (c.daytime_only && !hours->is_day) {
      ++result.excluded.night;
      close();
      continue;
    }
    if (auto ok = step_sky(sky.context, sky.nodes, h, step); !ok)
      return std::unexpected(std::move(ok.error()));
    auto found = election_findings(ElectionContext{step.points, step.cusps, *hours, h}, c);
    if (!found) return std::unexpected(std::move(found.error()));
    ++result.evaluated;
    if (!found->excluded_by.empty()) {
      count_exclusion(result.excluded, found->excluded_by.front());
      close();
      continue;
    }
    if (found->score < c.min_score) {
      close();
      continue;
    }
    if (!open) {
      open = SearchWindow{h, h, h, found->score, found->verdict, {}};
    } else {
      open->end = h;
      if (found->score > open->score) {
        open->best = h;
        open->score = found->score;
        open->verdict = found->verdict;
      }
    }
  }
  close();

  sort_by_score(windows);
  if (windows.size() > c.max_results) windows.resize(c.max_results);

  // The kept windows judged again at their best moments from full positions.
  ChartRequest at_best = request;
  for (SearchWindow& w : windows) {
    at_best.moment = w.best;
    auto exact = compute_sky(kernels, at_best);
    if (!exact) return std::unexpected(std::move(exact.error()));
    auto hours = election_planetary_hours(sky.hours, w.best);
    if (!hours) return std::unexpected(std::move(hours.error()));
    auto found =
        election_findings(ElectionContext{exact->planets, exact->cusps.cusp, *hours, w.best}, c);
    if (!found) return std::unexpected(std::move(found.error()));
    w.score = found->score;
    w.verdict = found->verdict;
    w.factors = std::move(found->factors);
  }
  sort_by_score(windows);

  result.start = format_iso8601(start);
  result.end = format_iso8601(end);
  result.windows.reserve(windows.size());
  for (SearchWindow& w : windows) {
    result.windows.push_back(ElectionWindow{format_iso8601(w.start), format_iso8601(w.end),
                                            format_iso8601(w.best), w.score, w.verdict,
                                            std::move(w.factors)});
  }
  result.criteria = std::move(*resolved);
  return result;
}

void election_search_result_to_json(JsonWriter& w, const ElectionSearchResult& result) {
  w.begin_object();
  w.field("start", result.start);
  w.field("end", result.end);
  w.key("windows");
  w.begin_array();
  for (const ElectionWindow& window : result.windows) {
    w.begin_object();
    w.field("start", window.start);
    w.field("end", window.end);
    w.field("best", window.best);
    w.field("score", window.score);
    w.field("verdict", window.verdict);
    w.key("factors");
    w.begin_array();
    for (const ElectionFactor& f : window.factors) election_factor_to_json(w, f);
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.field("evaluated", unsigned{result.evaluated});
  w.key("excluded");
  w.begin_object();
  w.field("void_moon", unsigned{result.excluded.void_moon});
  w.field("mercury_retrograde", unsigned{result.excluded.mercury_retrograde});
  w.field("venus_retrograde", unsigned{result.excluded.venus_retrograde});
  w.field("night", unsigned{result.excluded.night});
  w.field("outside_hours", unsigned{result.excluded.outside_hours});
  w.end_object();
  w.key("criteria");
  resolved_criteria_to_json(w, result.criteria);
  w.end_object();
}

}  // namespace pv
