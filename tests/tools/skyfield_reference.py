"""Reference apparent places for the observe and body_positions tests.

Writes, as CSV on standard output, Skyfield's apparent geocentric place of the Sun,
the Moon and Mercury to Pluto (Mars to Pluto as system barycentres) at the
test instants: the GCRS (ICRS-oriented) apparent vector in AU, and the
longitude and latitude of date (degrees) in Skyfield's true ecliptic and
equinox of date frame, with the Greenwich apparent sidereal time (hours).

Skyfield is given exactly the TT and TDB the engine's time_from_ut produces
(listed below), with UT1 = UTC as the engine takes it, so that time scales
cannot mask model differences.

Run with Skyfield 1.55 and jplephem 2.24:
    python tests/tools/skyfield_reference.py tests/data/de405_2000_2030.bsp \
        > tests/data/skyfield_apparent_places.csv
"""
import sys

import jplephem
import skyfield
from skyfield.api import load, load_file
from skyfield.framelib import ecliptic_frame
from skyfield.timelib import Time

# (UT JD, TT fraction, TDB fraction): time_from_ut of each moment and of the
# hour after it (jd + 1/24), base Julian day = UT JD.
INSTANTS = [
    (2451545.0, 0.0007387611156990468, 0.00073876000764141428),
    (2451545.0416666665, 0.00073876153844210546, 0.00073876044426000442),
    (2453536.7708333335, 0.00074999020288508489, 0.00074999620221480453),
    (2453536.8125, 0.00074999035108145793, 0.0007499963375822027),
    (2456282.9659722224, 0.00077431188637113401, 0.00077430761821065911),
    (2456283.0076388889, 0.00077431224868788049, 0.00077430799400841541),
    (2458928.659722222, 0.00080329046932276079, 0.00080330927807045283),
    (2458928.7013888885, 0.00080329063492847017, 0.00080330944713272992),
    (2460524.25, 0.00080043737240054181, 0.00080042895886338241),
    (2460524.2916666665, 0.00080043672622964084, 0.00080042830066848756),
    (2462452.4993055556, 0.00079946427605204705, 0.00079944901630637892),
    (2462452.5409722221, 0.00079946428826201978, 0.00079944903703733959),
]

BODIES = [
    (10, 'sun'), (301, 'moon'), (199, 'mercury'), (299, 'venus'),
    (4, 'mars barycenter'), (5, 'jupiter barycenter'), (6, 'saturn barycenter'),
    (7, 'uranus barycenter'), (8, 'neptune barycenter'), (9, 'pluto barycenter'),
]


def instant(ts, whole, tt_fraction, tdb_fraction):
    t = Time(ts, whole, tt_fraction)
    t.tdb_fraction = tdb_fraction
    t.ut1_fraction = 0.0
    return t


def main():
    kernel_path = sys.argv[1]
    eph = load_file(kernel_path)
    ts = load.timescale(builtin=True)
    earth = eph['earth']
    out = sys.stdout
    out.write(f'# Skyfield {skyfield.__version__} (jplephem {jplephem.__version__}) '
              f'on {kernel_path.split("/")[-1]}, made by tests/tools/skyfield_reference.py\n')
    out.write('# jd,tt_fraction,tdb_fraction,naif,x_au,y_au,z_au,'
              'longitude_deg,latitude_deg,gast_hours\n')
    for whole, tt, tdb in INSTANTS:
        t = instant(ts, whole, tt, tdb)
        gast = float(t.gast)
        for code, name in BODIES:
            app = earth.at(t).observe(eph[name]).apparent()
            x, y, z = (float(c) for c in app.position.au)
            lat, lon, _ = app.frame_latlon(ecliptic_frame)
            row = [whole, tt, tdb, code, x, y, z, float(lon.degrees), float(lat.degrees), gast]
            out.write(','.join(repr(v) for v in row) + '\n')


if __name__ == '__main__':
    main()
