"""Reference solar-term and new-moon instants for the Chinese calendar tests.

Prints, for a few spans inside the DE405 2000-2030 excerpt, Skyfield's UT
instants (UTC text to the millisecond) at which the Sun's apparent
geocentric longitude of date reaches a multiple of 15 degrees, and at which
the Moon's apparent longitude of date equals the Sun's. Skyfield's own
Delta-T and IAU 2000A nutation are used, so the engine (IAU 2000B, its own
time data) agrees to within a second or so, not to the bit.

Run with Skyfield 1.55:
    python tests/tools/chinese_calendar_oracle.py tests/data/de405_2000_2030.bsp
"""
import sys

from skyfield import almanac
from skyfield.api import load, load_file
from skyfield.framelib import ecliptic_frame
from skyfield.searchlib import find_discrete

EQUATION_DAYS = [2460351.0, 2460351.5, 2458998.5, 2458824.0]
SPANS = [((2023, 12, 1), (2024, 3, 1)), ((2020, 4, 1), (2020, 7, 1))]


def main():
    eph = load_file(sys.argv[1])
    ts = load.timescale(builtin=True)
    earth, sun, moon = eph['earth'], eph['sun'], eph['moon']

    def term_index(t):
        lon = earth.at(t).observe(sun).apparent().frame_latlon(ecliptic_frame)[1].degrees
        return (lon // 15).astype(int) % 24
    term_index.step_days = 5

    for start, end in SPANS:
        t0, t1 = ts.utc(*start), ts.utc(*end)
        times, values = find_discrete(t0, t1, term_index)
        for t, v in zip(times, values):
            print('term', v * 15, t.utc_strftime('%Y-%m-%dT%H:%M:%S.%f')[:-3])
        times, phases = almanac.find_discrete(t0, t1, almanac.moon_phases(eph))
        for t, p in zip(times, phases):
            if p == 0:
                print('new moon', t.utc_strftime('%Y-%m-%dT%H:%M:%S.%f')[:-3])

    # The equation of time: Greenwich apparent sidereal time minus the Sun's
    # apparent right ascension of date, minus the UT hours, plus 12 hours.
    for jd in EQUATION_DAYS:
        t = ts.ut1_jd(jd)
        ra = earth.at(t).observe(sun).apparent().radec(epoch='date')[0].hours
        ut = ((jd + 0.5) % 1.0) * 24.0
        w = (t.gast - ra + 12.0 - ut + 12.0) % 24.0
        print('equation of time', jd, (w - 12.0) * 60.0)


if __name__ == '__main__':
    main()
