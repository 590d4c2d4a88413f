// Sunrise and sunset: the instants at which the Sun's apparent topocentric
// altitude crosses -0.8333 degrees (the Sun's semi-diameter plus the mean
// horizontal refraction, as the USNO defines rising and setting), found by
// sampling the "Sun is up" condition and narrowing each change down to a
// millisecond; and the day frame of a moment (the sunrise that opens its
// day, the sunset that ends it, the next sunrise) picked from those events.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/astronomy/timescales.hpp"
#include "engine/base/error.hpp"

namespace pv {

struct Kernel;
struct KernelSet;

// One change of the Sun's state: `time` is a TT Julian day; `state` is 1 when
// the Sun is up from that instant on (a sunrise), 0 when it is down (a sunset).
struct SunEvent {
  double time;
  std::uint8_t state;
};

// Every event found over a searched span, in ascending time, with the span's
// ends as TT Julian days.
struct SunEvents {
  std::vector<SunEvent> events;
  double span_start_tt;
  double span_end_tt;
};

// A place at geodetic latitude and east longitude on the WGS84 ellipsoid, at
// zero height, in the terrestrial frame (no polar motion).
struct ObserverPlace {
  std::array<double, 3> itrs_position;  // AU
  std::array<double, 3> itrs_velocity;  // AU per day, the Earth's rotation
  // The rows of the rotation from the terrestrial frame to the local horizon.
  std::array<double, 3> north;
  std::array<double, 3> east;
  std::array<double, 3> up;
};

// The day of a moment, as UT Julian days.
struct DayFrame {
  double sunrise;  // the start of the day
  double sunset;
  double next_sunrise;
};

// The Sun is taken as up while its apparent altitude is at least this.
inline constexpr double kSunHorizonDegrees = -0.8333;

// Brackets narrower than 1 ms (in days) end the search.
inline constexpr double kSunEventTolerance = 1.1574074074074074e-8;

ObserverPlace observer_place(double latitude_degrees, double longitude_degrees);

// The Sun's apparent topocentric altitude in degrees at the TT Julian day
// `tt` as seen from `place`; a failed kernel evaluation comes back as the
// kernel-fault kind.
Result<double> sun_altitude(const Kernel& kernel, const ObserverPlace& place, double tt);

// The altitude less kSunHorizonDegrees, the quantity the search samples:
// it is >= 0 exactly when the Sun is up (a difference of two floats is zero
// only when they are equal).
Result<double> sun_altitude_margin(const Kernel& kernel, const ObserverPlace& place, double tt);

// Whether the Sun is up (its altitude at least kSunHorizonDegrees).
Result<bool> sun_above_horizon(const Kernel& kernel, const ObserverPlace& place, double tt);

// Every change of sun_above_horizon over [t0, t1] (TT Julian days), each
// narrowed to a bracket of at most 1 ms and reported at the bracket's end.
Result<std::vector<SunEvent>> find_discrete(const Kernel& kernel, const ObserverPlace& place,
                                            double t0, double t1);

// The UT Julian day of an event: the UT1 day of its TT instant.
double sun_event_ut(const SunEvent& event);

// The UT days of the sunrises (state 1) or sunsets (state 0), in event order.
std::vector<double> rise_times(std::span<const SunEvent> events);
std::vector<double> set_times(std::span<const SunEvent> events);

// The day frame of the UT Julian day `x`: the last sunrise no later than
// x + 0.05 (so a sunrise up to 72 minutes after the moment opens its day),
// the first sunset from it on, and the first sunrise more than 0.1 day
// after it. Missing events (polar day or night) are supplied as x - 0.5,
// sunrise + 0.5 and sunrise + 1.0.
DayFrame select_day_frame(std::span<const SunEvent> events, double x);

// The day frame of the UT Julian day `x` at a place, from a search over
// x +- 1.5 days with the first kernel that covers x. When that kernel's
// records end inside the search, the later kernels that cover x are tried
// in order: the first whose search succeeds gives the frame, a failed read
// ends the call, and when none serves the first kernel's failure stands.
Result<DayFrame> sun_day_frame(const KernelSet& kernels, double x, double latitude_degrees,
                               double longitude_degrees);

// Every event between the UT Julian days x0 and x1, searched once for a long
// run of moments; none when the kernel that covers x0 does not reach x1.
Result<std::optional<SunEvents>> sun_events(const KernelSet& kernels, double x0, double x1,
                                            double latitude_degrees, double longitude_degrees);

// The day frame of `x` from prepared events; none when x +- 1.5 days leaves
// the searched span.
std::optional<DayFrame> day_frame_from_events(const SunEvents& events, double x);

// What the search may assume of a sampled quantity m(t) whose state is
// m >= 0, to settle a sample from its neighbours instead of evaluating it.
// Inside a bracket where the state changes and that is at most `widest` days
// wide, |m''| stays below `curvature` (per day squared), and every evaluated
// value lies within `noise` of that smooth m, except that m may step by up
// to `step` at the instants `breaks_between` knows of (true when one lies in
// the given span of days; none when null). A sample whose bounds, drawn
// from its neighbours' by the interpolation error of such a curve, lie on one
// side of zero has the state that evaluating it would give, so the search
// finds exactly what evaluating every sample finds.
struct Smoothness {
  double curvature;
  double widest;
  double noise;
  double step = 0.0;
  bool (*breaks_between)(double t0, double t1) = nullptr;
};

// Nothing known: every sample is evaluated.
inline constexpr Smoothness kUnknownSmoothness{NAN, 0.0, NAN};

// How smooth the Sun's altitude is where it crosses the horizon, for the
// search: inside a bracket of at most 0.05 day where the Sun rises or sets
// the altitude keeps within 21 degrees of the horizon (it changes by less
// than 400 degrees a day), and there its second derivative stays below 3,450
// degrees a day squared (the sidereal rotation's 39.7 rad/day^2, the Sun's own
// motion and the nearness to the horizon; taken as 4,000). The noise, 3e-7
// degree, is far above the computation's rounding and the kinks of the daily
// Delta-T interpolation. At the knots of Delta-T's long-term spline, whose
// pieces meet only within 1.006 ms (rounded coefficients), the altitude may
// step by what the Earth turns in that time, 4.2e-6 degree (taken as 4.3e-6).
inline constexpr Smoothness kSunAltitudeSmoothness{4000.0, 0.05, 3e-7, 4.3e-6,
                                                   delta_t_knot_between};

// Bounds on the smooth quantity at one sample; NaN when not known.
struct MarginBounds {
  double lo = NAN;
  double hi = NAN;
};

// One evaluation: its state and, for a quantity, its value (NaN for a plain
// two-valued condition).
struct StateSample {
  std::uint8_t state;
  double value;
};

// `up(t)` gives either Result<bool> (a condition) or Result<double> (a
// quantity whose state is value >= 0).
template <class Up>
Result<StateSample> take_sample(Up& up, double t) {
  auto s = up(t);
  if (!s) return std::unexpected(std::move(s.error()));
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*s)>, bool>) {
    return StateSample{static_cast<std::uint8_t>(*s ? 1 : 0), NAN};
  } else {
    return StateSample{static_cast<std::uint8_t>(*s >= 0.0 ? 1 : 0), *s};
  }
}

inline MarginBounds bounds_of(const StateSample& s, const Smoothness& smooth) {
  return {s.value - smooth.noise, s.value + smooth.noise};
}

// A change of state between two samples: the state is `start_state` at
// `start` and `end_state` at `end`.
struct StateBracket {
  double start;
  double end;
  std::uint8_t start_state;
  std::uint8_t end_state;
  MarginBounds start_bounds{};
  MarginBounds end_bounds{};
};

// The search of find_discrete over any two-valued function of a TT Julian
// day, in its two phases; the first error of `up` ends the search.

// First phase: samples [t0, t1] in n = trunc((t1 - t0) / 0.04) + 1 equal
// intervals (one when the quotient is negative, NaN or infinite), every
// sample evaluated in time order, and appends the bracket of every change
// between neighbouring samples to `out`.
template <class Up>
Result<void> sample_state_changes(double t0, double t1, Up&& up, std::vector<StateBracket>& out,
                                  const Smoothness& smooth = kUnknownSmoothness) {
  const double q = (t1 - t0) / 0.04;
  const std::int64_t n =
      (q >= 0.0 && q < 9.0e15) ? static_cast<std::int64_t>(q) + 1 : std::int64_t{1};
  double prev_time = 0.0;
  StateSample prev{0, NAN};
  for (std::int64_t i = 0; i <= n; ++i) {
    const double t =
        i == n ? t1 : t0 + static_cast<double>(i) * (t1 - t0) / static_cast<double>(n);
    Result<StateSample> s = take_sample(up, t);
    if (!s) return std::unexpected(std::move(s.error()));
    if (i > 0 && s->state != prev.state)
      out.push_back({prev_time, t, prev.state, s->state, bounds_of(prev, smooth),
                     bounds_of(*s, smooth)});
    prev_time = t;
    prev = *s;
  }
  return {};
}

// The twelve samples of one bracket in a narrowing pass (its ends and the
// ten times that cut it into elevenths), with what is known at each.
struct BracketSamples {
  std::array<double, 12> time;
  std::array<std::uint8_t, 12> state;
  std::array<MarginBounds, 12> bounds;
  std::array<bool, 12> known;
};

// Settles sample k of `s` from the nearest known samples on either side, if
// the smooth quantity's bounds there keep to one side of zero.
inline bool settle_from_neighbours(BracketSamples& s, int k, const Smoothness& smooth) {
  int u = k - 1;
  while (!s.known[u]) --u;
  int v = k + 1;
  while (!s.known[v]) ++v;
  const double t = s.time[k];
  const double span = s.time[v] - s.time[u];
  if (!(span > 0.0)) return false;
  const double wu = (s.time[v] - t) / span;
  const double wv = (t - s.time[u]) / span;
  // The interpolation error of a curve whose second derivative stays below
  // the curvature, and of a step between the neighbours; the noise once more
  // covers the rounding of these sums.
  const bool broken = smooth.breaks_between && smooth.breaks_between(s.time[u], s.time[v]);
  const double bend = 0.5 * smooth.curvature * (t - s.time[u]) * (s.time[v] - t) + smooth.noise +
                      (broken ? smooth.step : 0.0);
  const MarginBounds b{wu * s.bounds[u].lo + wv * s.bounds[v].lo - bend,
                       wu * s.bounds[u].hi + wv * s.bounds[v].hi + bend};
  // An evaluation lies within the noise of the smooth quantity.
  if (!std::isfinite(b.lo) || !std::isfinite(b.hi)) return false;
  if (b.lo - smooth.noise > 0.0) {
    s.state[k] = 1;
  } else if (b.hi + smooth.noise < 0.0) {
    s.state[k] = 0;
  } else {
    return false;
  }
  s.bounds[k] = b;
  s.known[k] = true;
  return true;
}

// The states at the twelve samples of bracket `b`. Its ends are known when
// the samples fall on them exactly. With a smooth quantity the two samples
// around the crossing that the ends' values point to are evaluated first,
// then every other sample is settled from its neighbours where it can be
// and evaluated where it cannot; otherwise every sample is evaluated, in
// time order.
template <class Up>
Result<void> sample_bracket(const StateBracket& b, Up& up, const Smoothness& smooth,
                            BracketSamples& s) {
  // The twelve fractions of a bracket (0 to 1 in elevenths), and the same in
  // reverse as the weights of its start.
  static constexpr double kF[12] = {0.0,
                                    0.09090909090909091,
                                    0.18181818181818182,
                                    0.2727272727272727,
                                    0.36363636363636365,
                                    0.4545454545454546,
                                    0.5454545454545454,
                                    0.6363636363636364,
                                    0.7272727272727273,
                                    0.8181818181818182,
                                    0.9090909090909092,
                                    1.0};
  for (int k = 0; k < 12; ++k) {
    s.time[k] = b.start * kF[11 - k] + b.end * kF[k];
    s.known[k] = false;
  }
  const auto evaluate = [&](int k) -> Result<void> {
    Result<StateSample> e = take_sample(up, s.time[k]);
    if (!e) return std::unexpected(std::move(e.error()));
    s.state[k] = e->state;
    s.bounds[k] = bounds_of(*e, smooth);
    s.known[k] = true;
    return {};
  };
  if (s.time[0] == b.start) {
    s.state[0] = b.start_state;
    s.bounds[0] = b.start_bounds;
    s.known[0] = true;
  }
  if (s.time[11] == b.end) {
    s.state[11] = b.end_state;
    s.bounds[11] = b.end_bounds;
    s.known[11] = true;
  }
  const double width = b.end - b.start;
  const bool smooth_here = s.known[0] && s.known[11] && width > 0.0 && width <= smooth.widest &&
                           std::isfinite(b.start_bounds.lo + b.start_bounds.hi +
                                         b.end_bounds.lo + b.end_bounds.hi);
  if (!smooth_here) {
    for (int k = 0; k < 12; ++k) {
      if (s.known[k]) continue;
      if (Result<void> ok = evaluate(k); !ok) return ok;
    }
    return {};
  }

  // Where the straight line between the ends' values crosses zero.
  const double m0 = 0.5 * (b.start_bounds.lo + b.start_bounds.hi);
  const double m11 = 0.5 * (b.end_bounds.lo + b.end_bounds.hi);
  const double crossing = m0 / (m0 - m11);
  const int j = crossing > 0.0 ? static_cast<int>(std::fmin(crossing, 1.0) * 11.0) : 0;
  for (int k : {j, j + 1}) {
    if (k < 1 || k > 10) continue;
    if (Result<void> ok = evaluate(k); !ok) return ok;
  }
  for (int k = 1; k <= 10; ++k) {
    if (s.known[k] || settle_from_neighbours(s, k, smooth)) continue;
    if (Result<void> ok = evaluate(k); !ok) return ok;
  }
  return {};
}

// Second phase: while the widest bracket is over 1 ms, replaces every
// bracket by the twelve samples that cut it into elevenths and keeps the
// brackets of the changes among all of them; then each change is reported
// at its bracket's end. The bracket ends are known already and are not
// evaluated again. `brackets` is used as scratch.
template <class Up>
Result<std::vector<SunEvent>> narrow_state_changes(std::vector<StateBracket>& brackets, Up&& up,
                                                   const Smoothness& smooth = kUnknownSmoothness) {
  std::vector<StateBracket> next;
  next.reserve(brackets.size() + 4);

  double last_widest = INFINITY;
  BracketSamples s;
  while (!brackets.empty()) {
    double widest = -INFINITY;
    for (const StateBracket& b : brackets) widest = std::fmax(widest, b.end - b.start);
    // A NaN width, or a pass that could not narrow the brackets any more
    // (times too large for millisecond steps), ends the search as well.
    if (!(widest > kSunEventTolerance) || !(widest < last_widest)) break;
    last_widest = widest;

    next.clear();
    bool have_prev = false;
    double prev_time = 0.0;
    std::uint8_t prev_state = 0;
    MarginBounds prev_bounds;
    for (const StateBracket& b : brackets) {
      if (Result<void> ok = sample_bracket(b, up, smooth, s); !ok)
        return std::unexpected(std::move(ok.error()));
      for (int k = 0; k < 12; ++k) {
        if (have_prev && s.state[k] != prev_state)
          next.push_back({prev_time, s.time[k], prev_state, s.state[k], prev_bounds, s.bounds[k]});
        have_prev = true;
        prev_time = s.time[k];
        prev_state = s.state[k];
        prev_bounds = s.bounds[k];
      }
    }
    brackets.swap(next);
  }

  std::vector<SunEvent> events;
  events.reserve(brackets.size());
  for (const StateBracket& b : brackets) events.push_back({b.end, b.end_state});
  return events;
}

// Both phases: every change over [t0, t1], narrowed to at most 1 ms.
template <class Up>
Result<std::vector<SunEvent>> find_state_changes(double t0, double t1, Up&& up,
                                                 const Smoothness& smooth = kUnknownSmoothness) {
  std::vector<StateBracket> brackets;
  brackets.reserve(16);
  Result<void> sampled = sample_state_changes(t0, t1, up, brackets, smooth);
  if (!sampled) return std::unexpected(std::move(sampled.error()));
  return narrow_state_changes(brackets, up, smooth);
}

// The number of elevenfold passes that take a bracket of `width` days to at
// most 1 ms, when that number is beyond doubt: every bracket's width, after
// each pass, stays within 4 float steps (at times up to `largest`) of
// width / 11^passes, so the pass before must be wider than 1 ms by more than
// that and the last narrower by more than that. Zero when not so.
inline int certain_passes(double width, double largest) {
  const double slack = 4.0 * (std::nextafter(largest, INFINITY) - largest);
  if (!(width > kSunEventTolerance + slack) || !(slack < kSunEventTolerance / 4.0)) return 0;
  double w = width;
  for (int passes = 1; passes <= 40; ++passes) {
    const double before = w;
    w /= 11.0;
    if (w <= kSunEventTolerance) {
      return (before > kSunEventTolerance + slack && w < kSunEventTolerance - slack) ? passes : 0;
    }
  }
  return 0;
}

// The day frame of x from the first-pass brackets of the search, narrowing
// only the brackets whose events can be picked. Each bracket narrows apart
// from the others (its new samples depend on its own ends only), and all of
// them need the same number of passes (checked by the caller), so every
// event narrowed here is the one the whole search would report and the frame
// is select_day_frame of the whole search's events.
template <class Narrow>
Result<DayFrame> frame_from_brackets(std::span<const StateBracket> brackets, double x,
                                     Narrow&& narrow) {
  // Events stay within their bracket; UT bounds of a bracket, widened far
  // beyond any rounding of the TT to UT conversion.
  constexpr double kMargin = 1e-7;
  std::vector<std::optional<std::vector<SunEvent>>> narrowed(brackets.size());
  const auto events_of = [&](std::size_t i) -> Result<const std::vector<SunEvent>*> {
    if (!narrowed[i]) {
      Result<std::vector<SunEvent>> e = narrow(brackets[i]);
      if (!e) return std::unexpected(std::move(e.error()));
      narrowed[i] = std::move(*e);
    }
    return &*narrowed[i];
  };
  const auto lowest_ut = [&](std::size_t i) {
    return sun_event_ut({brackets[i].start, 0}) - kMargin;
  };
  const auto highest_ut = [&](std::size_t i) {
    return sun_event_ut({brackets[i].end, 0}) + kMargin;
  };

  // The last rise no later than x + 0.05.
  std::optional<double> sunrise;
  for (std::size_t i = brackets.size(); i-- > 0 && !sunrise;) {
    if (lowest_ut(i) > x + 0.05) continue;
    auto events = events_of(i);
    if (!events) return std::unexpected(std::move(events.error()));
    for (std::size_t j = (*events)->size(); j-- > 0;) {
      const SunEvent& e = (**events)[j];
      if (e.state == 1 && sun_event_ut(e) <= x + 0.05) {
        sunrise = sun_event_ut(e);
        break;
      }
    }
  }
  DayFrame frame;
  frame.sunrise = sunrise ? *sunrise : x - 0.5;

  // The first event of `state` after `after` (at or after it when `inclusive`).
  const auto first_after = [&](std::uint8_t state, double after,
                               bool inclusive) -> Result<std::optional<double>> {
    for (std::size_t i = 0; i < brackets.size(); ++i) {
      if (highest_ut(i) < after) continue;
      auto events = events_of(i);
      if (!events) return std::unexpected(std::move(events.error()));
      for (const SunEvent& e : **events) {
        if (e.state != state) continue;
        const double ut = sun_event_ut(e);
        if (inclusive ? ut >= after : ut > after) return std::optional<double>(ut);
      }
    }
    return std::optional<double>();
  };
  Result<std::optional<double>> sunset = first_after(0, frame.sunrise, true);
  if (!sunset) return std::unexpected(std::move(sunset.error()));
  frame.sunset = *sunset ? **sunset : frame.sunrise + 0.5;
  Result<std::optional<double>> next = first_after(1, frame.sunrise + 0.1, false);
  if (!next) return std::unexpected(std::move(next.error()));
  frame.next_sunrise = *next ? **next : frame.sunrise + 1.0;
  return frame;
}

// select_day_frame(find_state_changes(t0, t1, up), x), the search of
// sun_day_frame: after the first phase the frame needs only about three of
// the six or so brackets narrowed; they are narrowed one by one when they
// all take the same number of passes beyond doubt (always so for the dates
// of the ephemerides), otherwise the whole search runs as one.
template <class Up>
Result<DayFrame> day_frame_search(double x, double t0, double t1, Up&& up,
                                  const Smoothness& smooth = kUnknownSmoothness) {
  std::vector<StateBracket> brackets;
  brackets.reserve(8);
  Result<void> sampled = sample_state_changes(t0, t1, up, brackets, smooth);
  if (!sampled) return std::unexpected(std::move(sampled.error()));

  const double largest = std::fmax(std::fabs(t0), std::fabs(t1));
  int passes = -1;
  for (const StateBracket& b : brackets) {
    const int p = certain_passes(b.end - b.start, largest);
    if (p == 0 || (passes != -1 && p != passes)) {
      passes = 0;
      break;
    }
    passes = p;
  }
  if (passes > 0) {
    std::vector<StateBracket> scratch;
    scratch.reserve(4);
    return frame_from_brackets(brackets, x, [&](const StateBracket& b) {
      scratch.assign(1, b);
      return narrow_state_changes(scratch, up, smooth);
    });
  }
  Result<std::vector<SunEvent>> events = narrow_state_changes(brackets, up, smooth);
  if (!events) return std::unexpected(std::move(events.error()));
  return select_day_frame(*events, x);
}

}  // namespace pv
