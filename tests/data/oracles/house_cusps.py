"""Writes tests/data/house_cusps.csv: cusps, Ascendant and Midheaven of the
eleven house systems at several latitudes, computed here in Python directly
from the house formulas (mean obliquity, RAMC from the sidereal time, the
pole-circle conversion, the 25-round Placidus iteration with its 1e-8 rad
stop, Koch's Porphyry fallback inside the polar circles).

With --swisseph it also prints, per system and latitude, the largest
difference from pyswisseph 2.10.03 swe_houses_armc fed the same RAMC and
obliquity (a check of the formulas, not a source of the recorded values).
"""
import math
import sys

D = math.pi / 180


def norm(x):
    r = math.fmod(x, 360.0)
    if r == 0.0:
        return 0.0
    if r < 0:
        r += 360.0
        if r >= 360.0:
            return 0.0
    return r


def sind(x): return math.sin(x * D)
def cosd(x): return math.cos(x * D)
def tand(x): return math.tan(x * D)


def frame(jd, st, lat, lon):
    ramc = norm(norm(st * 15 + lon) + 360)
    t = (jd - 2451545) / 36525
    eps = 23.4392911 - 0.0130042 * t - 0.00000016 * t * t + 0.000000504 * t ** 3
    mc = norm(math.atan2(sind(ramc), cosd(ramc) * cosd(eps)) / D)
    asc = norm(math.atan2(cosd(ramc), -sind(ramc) * cosd(eps) - tand(lat) * sind(eps)) / D)
    return ramc, eps, asc, mc


def L(h, p, eps):
    return norm(math.atan2(sind(h), cosd(h) * cosd(eps) - tand(p) * sind(eps)) / D)


def quadrants(asc, mc, c11, c12, c2, c3):
    c = [0.0] * 13
    c[1], c[10], c[7], c[4] = asc, mc, norm(asc + 180), norm(mc + 180)
    c[11], c[12], c[2], c[3] = c11, c12, c2, c3
    c[5], c[6], c[8], c[9] = norm(c11 + 180), norm(c12 + 180), norm(c2 + 180), norm(c3 + 180)
    return c[1:]


def porphyry(asc, mc):
    q = norm(asc - mc)
    r = norm(norm(mc + 180) - asc)
    return quadrants(asc, mc, norm(mc + q / 3), norm(mc + 2 * q / 3),
                     norm(asc + r / 3), norm(asc + 2 * r / 3))


def placidus_cusp(start, k, eps, lat):
    lam0 = norm(start)
    target = lam0 * D
    lam = lam0
    for _ in range(25):
        dec = math.asin(max(-1.0, min(1.0, math.sin(eps * D) * sind(lam))))
        alpha = math.atan2(sind(lam) * math.cos(eps * D), cosd(lam))
        q = math.tan(dec) * tand(lat)
        if abs(q) >= 1:
            break
        if alpha < 0:
            alpha += 2 * math.pi
        e = math.fmod(alpha - target + k * math.asin(q) + math.pi, 2 * math.pi)
        if e < 0:
            e += 2 * math.pi
        e -= math.pi
        if abs(e) < 1e-8:
            break
        lam = norm(lam - e / D)
    return lam


def cusps(system, jd, st, lat, lon):
    ramc, eps, asc, mc = frame(jd, st, lat, lon)
    if system == "P":
        c11 = placidus_cusp(ramc + 30, -1 / 3, eps, lat)
        c12 = placidus_cusp(ramc + 60, -2 / 3, eps, lat)
        c9 = placidus_cusp(ramc - 30, 1 / 3, eps, lat)
        c8 = placidus_cusp(ramc - 60, 2 / 3, eps, lat)
        c = quadrants(asc, mc, c11, c12, norm(c8 + 180), norm(c9 + 180))
    elif system == "K":
        if abs(lat) >= 90 - eps:
            c = porphyry(asc, mc)
        else:
            f = max(-1.0, min(1.0, sind(mc) * sind(eps) / cosd(lat)))
            ad = math.asin(f * math.sin(math.atan(tand(lat) / math.sqrt(1 - f * f)))) / D
            x = ad / 3
            c = quadrants(asc, mc, L(ramc + 30 - 2 * x, lat, eps), L(ramc + 60 - x, lat, eps),
                          L(ramc + 120 + x, lat, eps), L(ramc + 150 + 2 * x, lat, eps))
    elif system in "RT":
        if system == "R":
            p1, p2 = math.atan(tand(lat) * 0.5) / D, math.atan(tand(lat) * 0.8660254037844387) / D
        else:
            p1, p2 = math.atan(tand(lat) / 3) / D, math.atan(2 * tand(lat) / 3) / D
        c = quadrants(asc, mc, L(ramc + 30, p1, eps), L(ramc + 60, p2, eps),
                      L(ramc + 120, p2, eps), L(ramc + 150, p1, eps))
    elif system == "C":
        p1 = math.asin(0.5 * sind(lat)) / D
        p2 = math.asin(0.8660254037844386 * sind(lat)) / D
        a = math.atan(0.5773502691896258 / cosd(lat)) / D
        b = math.atan(1.7320508075688772 / cosd(lat)) / D
        c = quadrants(asc, mc, L(ramc + 90 - b, p1, eps), L(ramc + 90 - a, p2, eps),
                      L(ramc + 90 + a, p2, eps), L(ramc + 90 + b, p1, eps))
    elif system == "B":
        dec = math.asin(sind(asc) * sind(eps))
        sda = math.acos(max(-1.0, min(1.0, -tand(lat) * math.tan(dec)))) / D
        sna = 180 - sda
        c = quadrants(asc, mc, L(ramc + sda / 3, 0, eps), L(ramc + 2 * sda / 3, 0, eps),
                      L(ramc + 180 - 2 * sna / 3, 0, eps), L(ramc + 180 - sna / 3, 0, eps))
    elif system == "M":
        c = [norm(math.atan2(sind(ramc + 90 + 30 * n) * cosd(eps), cosd(ramc + 90 + 30 * n)) / D)
             for n in range(12)]
    elif system == "O":
        c = porphyry(asc, mc)
    elif system == "E":
        c = [norm(asc + 30 * k) for k in range(12)]
    elif system == "V":
        c = [norm(asc - 15 + 30 * k) for k in range(12)]
    elif system == "W":
        s = round((asc - math.fmod(asc, 30)) / 30)
        c = [norm(30 * (s + k)) for k in range(12)]
    return ramc, eps, c, asc, mc


# (UT Julian day, Greenwich sidereal time in hours, east longitude, offset)
MOMENTS = [(2451545.0, 18.697374558, 0.0, 0.0),
           (2460676.5, 6.7125, -73.9857, 0.0),
           (2433282.5, 21.0432, 139.6917, 23.158725)]
LATITUDES = [0.0, 45.0, 60.0, 70.0, -33.8688]
SYSTEMS = "PKRCTBMOEVW"


def main():
    if "--swisseph" in sys.argv:
        import swisseph as swe
        for system in SYSTEMS:
            worst = {}
            for jd, st, lon, _ in MOMENTS:
                for lat in LATITUDES:
                    ramc, eps, c, asc, mc = cusps(system, jd, st, lat, lon)
                    try:
                        sc, sa = swe.houses_armc(ramc, lat, eps, system.encode())
                    except swe.Error:
                        worst[lat] = float("nan")
                        continue
                    d = max(abs((a - b + 180) % 360 - 180) for a, b in zip(c, sc))
                    d = max(d, abs((asc - sa[0] + 180) % 360 - 180), abs((mc - sa[1] + 180) % 360 - 180))
                    worst[lat] = max(worst.get(lat, 0), d)
            print(system, " ".join(f"{lat}:{d:.2e}" for lat, d in worst.items()))
        return
    print("# Generated by tests/data/oracles/house_cusps.py (Python "
          f"{sys.version.split()[0]}) from the house formulas, independently of the engine.")
    print("# jd,sidereal_time_hours,latitude,longitude,system,offset,cusp1..cusp12,ascendant,midheaven")
    for jd, st, lon, offset in MOMENTS:
        for lat in LATITUDES:
            for system in SYSTEMS:
                _, _, c, asc, mc = cusps(system, jd, st, lat, lon)
                out = [norm(x - offset) for x in c] + [norm(asc - offset), norm(mc - offset)]
                print(",".join([repr(jd), repr(st), repr(lat), repr(lon), system, repr(offset)]
                               + [repr(x) for x in out]))


main()
