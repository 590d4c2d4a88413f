/*
 * Computes the Sun's apparent altitude for a place on the Earth's surface and turns its horizon
 * crossings into sunrise and sunset events and day frames. observer_place fixes the place's
 * terrestrial position, rotation velocity and horizon axes once. sun_altitude carries them into
 * the GCRS at a TT instant with one Earth orientation, adds the Earth's barycentric state, and
 * runs the Sun through the astrometric and apparent-place steps. The margin above
 * kSunHorizonDegrees drives the header's two-phase search, over any span in find_discrete and
 * sun_events or over x ± 1.5 days in sun_day_frame, which tries later covering kernels when the
 * first one's records run out. day_frame_from_events picks frames from a prepared SunEvents
 * without searching again.
 */
#include "engine/astronomy/almanac.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <variant>

#include "engine/astronomy/earth_orientation.hpp"
#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/astronomy/ephemeris/observe.hpp"
#include "engine/astronomy/timescales.hpp"

namespace pv {
namespace {

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

// WGS84: equatorial radius 6,378,137 m in AU, and (1 - f)^2 for
// f = 1 / 298.257223563.
constexpr double kEquatorialRadiusAu = 4.26352124542639e-5;
constexpr double kOneMinusFlatteningSquared = 0.9933056200098587;
// The Earth's rotation, 7.2921150e-5 rad/s, in radians per day.
constexpr double kEarthRotationPerDay = 6.30038736;

constexpr std::int32_t kSun = 10;
constexpr std::int32_t kEarth = 399;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// m^T v.
Vector3 rotate_transposed(const Matrix3& m, const Vector3& v) {
  // The inverse of a rotation matrix is its transpose, so this undoes rotate(m, v); sun_altitude
  // uses it to go from the equator of date back to the GCRS.
  return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2],
          m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
          m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}

// R3(-theta) v: the terrestrial frame turned by the sidereal angle into the
// true equator and equinox of date.
Vector3 unrotate_z(double c, double s, const Vector3& v) {
  // With c = cos theta and s = sin theta, rotate_z with the same c and s undoes this: v = (1, 0,
  // 0) at theta = 90 degrees becomes (0, 1, 0) here and returns to (1, 0, 0) there.
  return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

// R3(theta) v.
Vector3 rotate_z(double c, double s, const Vector3& v) {
  return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}

// The TT Julian day (whole + TT fraction) of a UT Julian day.
double tt_of_ut(double ut) {
  // Adding whole and fraction drops the split that time_from_ut keeps, giving the single TT day on
  // which the search samples.
  const TimeScales ts = time_from_ut(ut);
  return ts.jd_whole + ts.tt_fraction;
}

std::unexpected<EngineErrorKind> out_of_range(const KernelSet& kernels, double jd) {
  return std::unexpected<EngineErrorKind>(OutOfRange{jd, kernel_coverage(kernels)});
}

// A search that needed an instant past a segment's records.
bool lacks_records(const EngineErrorKind& error) {
  // Only an SPK error of the no-coverage kind counts; any other error, other SPK errors included,
  // gives false.
  const auto* spk = std::get_if<SpkError>(&error);
  return spk && std::holds_alternative<SpkNoCoverage>(*spk);
}

}  // namespace

// Geodetic to geocentric on the ellipsoid: c = 1 / sqrt(cos^2 phi + (1 - f)^2 sin^2 phi) scales
// the equatorial radius. At the equator c = 1 and the point lies one equatorial radius out; at a
// pole c = 1 / (1 - f) and z = a (1 - f), the polar radius.
ObserverPlace observer_place(double latitude_degrees, double longitude_degrees) {
  const double phi = latitude_degrees * kDegreesToRadians;
  const double lambda = longitude_degrees * kDegreesToRadians;
  const double sin_phi = std::sin(phi);
  const double cos_phi = std::cos(phi);
  const double sin_lambda = std::sin(lambda);
  const double cos_lambda = std::cos(lambda);
  const double c =
      1.0 / std::sqrt(cos_phi * cos_phi + kOneMinusFlatteningSquared * (sin_phi * sin_phi));

  ObserverPlace place;
  const double ac = kEquatorialRadiusAu * c;
  place.itrs_position = {ac * cos_phi * cos_lambda, ac * cos_phi * sin_lambda,
                         ac * kOneMinusFlatteningSquared * sin_phi};
  // omega times r with omega along +z gives (-omega y, omega x, 0); at longitude 0 this is (0,
  // omega x, 0), along the east vector below.
  place.itrs_velocity = {kEarthRotationPerDay * -place.itrs_position[1],
                         kEarthRotationPerDay * place.itrs_position[0], 0.0};
  // Unit vectors in the terrestrial frame; up is the ellipsoid normal at the geodetic latitude, so
  // away from the equator and poles it is not parallel to itrs_position.
  place.north = {-sin_phi * cos_lambda, -sin_phi * sin_lambda, cos_phi};
  place.east = {-sin_lambda, cos_lambda, 0.0};
  place.up = {cos_phi * cos_lambda, cos_phi * sin_lambda, sin_phi};
  return place;
}

Result<double> sun_altitude(const Kernel& kernel, const ObserverPlace& place, double tt) {
  // Split so that time_from_tt gets a whole day and a fraction in [0, 1).
  const double whole = std::floor(tt);
  const TimeScales ts = time_from_tt(whole, tt - whole);

  // IAU 2000B nutation with its fixed planetary offsets; one orientation
  // serves both the observer's place and the Sun's altitude.
  const Nutation nut = nutation_iau2000(ts.jd_whole + ts.tt_fraction, 77, false);
  const EarthOrientation eo =
      earth_orientation(ts, (nut.dpsi + kIau2000bDpsiOffset) * kTenthMicroarcsecond,
                        (nut.deps + kIau2000bDepsOffset) * kTenthMicroarcsecond);
  // Greenwich apparent sidereal time from hours to radians: 6 h gives pi / 2.
  const double theta = eo.gast_hours * (2.0 * std::numbers::pi) / 24.0;
  const double cos_theta = std::cos(theta);
  const double sin_theta = std::sin(theta);
  const Matrix3& m = eo.equator_of_date;

  // The place in the GCRS (no polar motion).
  const Vector3 r = rotate_transposed(m, unrotate_z(cos_theta, sin_theta, place.itrs_position));
  const Vector3 v = rotate_transposed(m, unrotate_z(cos_theta, sin_theta, place.itrs_velocity));

  // The observer's barycentric position and velocity are this state plus r and v; any kernel
  // failure here or below returns at once as a kernel fault.
  SpkResult<StateVector> earth = barycentric_state(kernel, kEarth, ts);
  if (!earth) return kernel_fault(std::move(earth.error()));
  ObserverState observer;
  observer.kind = ObserverKind::Surface;
  observer.gcrs_position = r;
  observer.position = {earth->position[0] + r[0], earth->position[1] + r[1],
                       earth->position[2] + r[2]};
  observer.velocity = {earth->velocity[0] + v[0], earth->velocity[1] + v[1],
                       earth->velocity[2] + v[2]};

  // The Sun's position at the instant starts its light-time iteration and
  // is the first deflector's: evaluated once for both.
  SpkResult<Vector3> sun_now = barycentric_position(kernel, kSun, ts);
  if (!sun_now) return kernel_fault(std::move(sun_now.error()));
  SpkResult<AstrometricPosition> astrometric =
      astrometric_position(kernel, observer, kSun, ts, *sun_now);
  if (!astrometric) return kernel_fault(std::move(astrometric.error()));
  SpkResult<Deflectors> deflectors = deflectors_at(kernel, ts, *sun_now);
  if (!deflectors) return kernel_fault(std::move(deflectors.error()));
  SpkResult<Vector3> p = apparent_position(kernel, *astrometric, ts, *deflectors);
  if (!p) return kernel_fault(std::move(p.error()));

  // The Sun in the local horizon frame; no refraction beyond the threshold.
  const Vector3 q = rotate_z(cos_theta, sin_theta, rotate(m, *p));
  // Elevation above the plane spanned by north and east: a Sun straight overhead gives 90, one in
  // that plane gives 0.
  return std::atan2(dot(place.up, q), std::hypot(dot(place.north, q), dot(place.east, q))) /
         kDegreesToRadians;
}

Result<double> sun_altitude_margin(const Kernel& kernel, const ObserverPlace& place, double tt) {
  Result<double> altitude = sun_altitude(kernel, place, tt);
  if (!altitude) return std::unexpected(std::move(altitude.error()));
  // Zero exactly at the threshold: an altitude of -0.8333 gives 0, one of 10 gives 10.8333.
  return *altitude - kSunHorizonDegrees;
}

Result<bool> sun_above_horizon(const Kernel& kernel, const ObserverPlace& place, double tt) {
  Result<double> margin = sun_altitude_margin(kernel, place, tt);
  if (!margin) return std::unexpected(std::move(margin.error()));
  // A margin of exactly zero counts as up, the same rule take_sample applies to a quantity.
  return *margin >= 0.0;
}

Result<std::vector<SunEvent>> find_discrete(const Kernel& kernel, const ObserverPlace& place,
                                            double t0, double t1) {
  // The margin, not the up-or-down condition, is sampled, so the search has values to settle
  // samples from their neighbours under kSunAltitudeSmoothness.
  return find_state_changes(
      t0, t1, [&](double t) { return sun_altitude_margin(kernel, place, t); },
      kSunAltitudeSmoothness);
}

double sun_event_ut(const SunEvent& event) {
  const double whole = std::floor(event.time);
  // Same whole-and-fraction split as sun_altitude; the UT1 fraction is added to the same whole
  // day.
  const TimeScales ts = time_from_tt(whole, event.time - whole);
  return ts.jd_whole + ts.ut1_fraction;
}

namespace {

// Keeps the order of `events`; state 1 marks rises, 0 sets.
std::vector<double> times_with_state(std::span<const SunEvent> events, std::uint8_t state) {
  std::vector<double> out;
  for (const SunEvent& e : events) {
    if (e.state == state) out.push_back(sun_event_ut(e));
  }
  return out;
}

}  // namespace

std::vector<double> rise_times(std::span<const SunEvent> events) {
  return times_with_state(events, 1);
}

std::vector<double> set_times(std::span<const SunEvent> events) {
  return times_with_state(events, 0);
}

DayFrame select_day_frame(std::span<const SunEvent> events, double x) {
  // A handful of events: scanned in place rather than copied into lists.
  std::optional<double> sunrise;
  for (const SunEvent& e : events) {
    if (e.state != 1) continue;
    const double ut = sun_event_ut(e);
    // Events come in ascending time, so the last rise to pass the test is the latest no later than
    // x + 0.05; a rise at x + 0.04 still opens the day.
    if (ut <= x + 0.05) sunrise = ut;
  }
  DayFrame frame;
  // No such rise (polar day or night): the day is taken to begin half a day before x.
  frame.sunrise = sunrise ? *sunrise : x - 0.5;

  std::optional<double> sunset;
  std::optional<double> next_sunrise;
  for (const SunEvent& e : events) {
    const double ut = sun_event_ut(e);
    if (e.state == 0) {
      // The first set at or after the opening rise, found in the same pass as the next rise.
      if (!sunset && ut >= frame.sunrise) sunset = ut;
    } else if (!next_sunrise && ut > frame.sunrise + 0.1) {
      next_sunrise = ut;
    }
  }
  frame.sunset = sunset ? *sunset : frame.sunrise + 0.5;
  // With a rise at 100.25 and no later events, the frame is 100.25, 100.75 and 101.25.
  frame.next_sunrise = next_sunrise ? *next_sunrise : frame.sunrise + 1.0;
  return frame;
}

Result<DayFrame> sun_day_frame(const KernelSet& kernels, double x, double latitude_degrees,
                               double longitude_degrees) {
  // No kernel covers x: OutOfRange before any search.
  const Kernel* first = find_kernel(kernels, x);
  if (first == nullptr) return out_of_range(kernels, x);
  const ObserverPlace place = observer_place(latitude_degrees, longitude_degrees);
  // The search spans x - 1.5 to x + 1.5 in UT, each end taken to TT.
  const double t0 = tt_of_ut(x - 1.5);
  const double t1 = tt_of_ut(x + 1.5);
  const auto search = [&](const Kernel& kernel) {
    return day_frame_search(
        x, t0, t1, [&](double t) { return sun_altitude_margin(kernel, place, t); },
        kSunAltitudeSmoothness);
  };
  Result<DayFrame> frame = search(*first);
  // Success, or any failure other than a segment running out of records, is final.
  if (frame || !lacks_records(frame.error())) return frame;

  // The first kernel's records end inside the search: a later kernel that
  // covers x may hold the whole of it. A read that fails ends the search;
  // when no kernel serves, the first one's failure stands.
  const std::span<const Kernel> all(kernels.kernels);
  // Only kernels after the first, in set order, are tried; first - all.data() is the first
  // kernel's index.
  for (const Kernel& later : all.subspan(static_cast<std::size_t>(first - all.data()) + 1)) {
    if (!kernel_covers(later, x)) continue;
    Result<DayFrame> again = search(later);
    // A read failure is returned at once; any other failure moves on to the next covering kernel.
    if (again || is_read_failure(again.error())) return again;
  }
  return frame;
}

Result<std::optional<SunEvents>> sun_events(const KernelSet& kernels, double x0, double x1,
                                            double latitude_degrees, double longitude_degrees) {
  const Kernel* kernel = find_kernel(kernels, x0);
  if (kernel == nullptr) return out_of_range(kernels, x0);
  // A kernel that ends before x1 gives an empty optional, not an error.
  if (!kernel_covers(*kernel, x1)) return std::optional<SunEvents>{};
  const ObserverPlace place = observer_place(latitude_degrees, longitude_degrees);
  // The span ends stay in TT, the scale day_frame_from_events compares against.
  const double start = tt_of_ut(x0);
  const double end = tt_of_ut(x1);
  Result<std::vector<SunEvent>> events = find_discrete(*kernel, place, start, end);
  if (!events) return std::unexpected(std::move(events.error()));
  return std::optional<SunEvents>(SunEvents{std::move(*events), start, end});
}

std::optional<DayFrame> day_frame_from_events(const SunEvents& events, double x) {
  const double lo = tt_of_ut(x - 1.5);
  const double hi = tt_of_ut(x + 1.5);
  // The prepared span must hold the whole x ± 1.5 window that sun_day_frame would search;
  // otherwise no frame.
  if (events.span_start_tt > lo || hi > events.span_end_tt) return std::nullopt;
  // Binary searches on the ascending event times: from the first event at or after lo to the last
  // at or before hi.
  const auto first = std::lower_bound(
      events.events.begin(), events.events.end(), lo,
      [](const SunEvent& e, double t) { return e.time < t; });
  const auto last = std::upper_bound(
      first, events.events.end(), hi, [](double t, const SunEvent& e) { return t < e.time; });
  return select_day_frame(std::span<const SunEvent>(first, last), x);
}

}  // namespace pv
