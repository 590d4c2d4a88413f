"""Chiron positions for tests/engine/chiron_test.cpp: the samples of
/work/shared/data/chiron.csv (the same data as engine/data/chiron.bin) put
through a Catmull-Rom segment written here from the interpolation formulas,
plus a date just past a station where the daily speed is about -0.00003."""
import csv
import math

rows = list(csv.DictReader(open("/work/shared/data/chiron.csv")))
P = [float(r["radians"]) for r in rows]
START, STEP, R2D = 2396392.5, 4.0, 57.29577951308232


def position(jd, offset=0.0):
    e = math.trunc((jd - START) / STEP)
    if not 1 <= e <= len(P) - 3:
        return None
    u = (jd - (START + STEP * e)) / STEP
    p0, p1, p2, p3 = P[e - 1], P[e], P[e + 1], P[e + 2]
    lam = (p0 * (-0.5 * u**3 + u * u - 0.5 * u) + p1 * (1.5 * u**3 - 2.5 * u * u + 1)
           + p2 * (-1.5 * u**3 + 2 * u * u + 0.5 * u) + p3 * (0.5 * u**3 - 0.5 * u * u))
    lon = math.fmod(lam * R2D - offset, 360.0)
    if lon < 0:
        lon += 360.0
    speed = (p0 * (2 * u - 0.5 - 1.5 * u * u) + p1 * (4.5 * u * u - 5 * u)
             + p2 * (4 * u + 0.5 - 4.5 * u * u) + p3 * (1.5 * u * u - u)) / 4 * R2D
    return lon, speed


for jd, off in [(2396396.5, 0.0), (2451544.5, 0.0), (2451545.0, 0.0), (2460676.5, 0.0),
                (2460676.5, 24.206343), (2415020.31, 0.0), (2506664.4, 0.0),
                (2506660.5, 0.0), (2433282.5, 300.0), (2451700.5, 0.0)]:
    lon, speed = position(jd, off)
    print(f"{{{jd!r}, {off!r}, {lon!r}, {round(speed, 4)!r}, {'true' if speed < 0 else 'false'}}},")

# A station: the first date after 2000 where the speed turns negative, then
# a date a little past it where the speed is in (-0.00005, 0).
jd = 2451545.0
while position(jd)[1] > 0:
    jd += 1.0
lo, hi = jd - 1.0, jd
for _ in range(80):
    mid = 0.5 * (lo + hi)
    (lo, hi) = (mid, hi) if position(mid)[1] > 0 else (lo, mid)
target = hi
while position(target)[1] > -0.00003:
    target += 0.0001
target = round(target, 4)
print("station", target, repr(position(target)[1]), repr(position(target)[0]))
