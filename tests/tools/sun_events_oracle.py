"""Reference sunrises and sunsets for tests/engine/almanac_test.cpp.

Independent oracle: Skyfield's almanac.sunrise_sunset (the Sun is up while
its apparent topocentric altitude, without refraction, is at least -0.8333
degrees, with IAU 2000B nutation) searched by skyfield.searchlib.find_discrete
(0.04-day sampling, brackets split into eleven until 1 ms wide), on the
project's excerpt kernel tests/data/de405_2000_2030.bsp, with Skyfield's
built-in time scale (whose Delta-T table is the engine's). The place is
wgs84.latlon (WGS84, zero height, no polar motion).

For each case the search spans TT(x - 1.5) to TT(x + 1.5), x being the UT
Julian day of the moment (UTC taken as UT1) and TT(y) = y + dT(y + dT(y))
with dT = TT - UT1 in days. Prints every event (TT and UT1 Julian days and
state) and the day frame picked from them: the last sunrise <= x + 0.05
(else x - 0.5), the first sunset >= it (else + 0.5), the first sunrise
> it + 0.1 (else + 1.0).

Run: python3 tests/tools/sun_events_oracle.py   (needs skyfield; recorded
with Skyfield 1.55, jplephem 2.24, numpy 2.x)
"""

import datetime as dt
import os

from skyfield import almanac
from skyfield.api import load, load_file, wgs84
from skyfield.searchlib import find_discrete

HERE = os.path.dirname(os.path.abspath(__file__))
KERNEL = os.path.join(HERE, '..', 'data', 'de405_2000_2030.bsp')

CASES = [
    # name, moment (UTC), latitude, longitude
    ('london_midsummer_noon', '2024-06-21T12:00:00', 51.5074, -0.1278),
    ('new_york_midwinter', '2023-12-21T17:00:00', 40.7128, -74.006),
    ('sydney_equinox', '2010-03-15T02:00:00', -33.8688, 151.2093),
    ('quito_equator', '2005-09-23T17:00:00', -0.1807, -78.4678),
    ('london_before_sunrise_30min', '2024-06-21T03:13:00', 51.5074, -0.1278),
    ('london_before_sunrise_2h', '2024-06-21T01:43:00', 51.5074, -0.1278),
    ('tromso_polar_night', '2024-12-15T12:00:00', 69.6492, 18.9553),
    ('tromso_midnight_sun', '2024-06-21T12:00:00', 69.6492, 18.9553),
    ('tromso_last_sunrise', '2024-11-26T12:00:00', 69.6492, 18.9553),
]

J2000 = dt.datetime(2000, 1, 1, 12, 0, 0)


def main():
    ts = load.timescale()
    eph = load_file(KERNEL)

    def dT(jd):
        return float(ts.tt_jd(jd).delta_t) / 86400.0

    def tt_of_ut(y):
        return y + dT(y + dT(y))

    for name, text, lat, lon in CASES:
        moment = dt.datetime.fromisoformat(text)
        x = (moment - J2000) / dt.timedelta(days=1) + 2451545.0
        f = almanac.sunrise_sunset(eph, wgs84.latlon(lat, lon))
        t, y = find_discrete(ts.tt_jd(tt_of_ut(x - 1.5)), ts.tt_jd(tt_of_ut(x + 1.5)), f)
        events = [(float(tt), float(ut1), int(s)) for tt, ut1, s in zip(t.tt, t.ut1, y)]
        rises = [u for _, u, s in events if s == 1]
        sets = [u for _, u, s in events if s == 0]
        before = [u for u in rises if u <= x + 0.05]
        sunrise = before[-1] if before else x - 0.5
        sunset = next((u for u in sets if u >= sunrise), sunrise + 0.5)
        next_sunrise = next((u for u in rises if u > sunrise + 0.1), sunrise + 1.0)
        print(f'// {name}: {text} at {lat}, {lon}')
        for tt, ut1, s in events:
            print(f'//   {"rise" if s else "set "} TT {tt!r} UT1 {ut1!r}')
        print(f'{{"{name}", "{text}+00:00", {lat}, {lon}, {sunrise!r}, {sunset!r}, '
              f'{next_sunrise!r}, {len(events)}}},')


if __name__ == '__main__':
    main()
