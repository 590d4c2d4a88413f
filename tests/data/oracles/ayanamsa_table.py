"""Every ayanamsa row at T = +10 and T = -5 Julian centuries from J2000.0,
where the row's rate shows in the sixth decimal. Python 3 float arithmetic
of the nested precession polynomial, math.fmod, and round() for the value;
the text from the unrounded value, seconds rounded half to even."""
import math
rows = [("lahiri", 23.857092, -0.0016), ("fagan_bradley", 24.7403, -0.0015),
        ("krishnamurti", 23.76024, -0.0007), ("raman", 22.410791, -0.0007),
        ("true_citra", 23.840017, -4.5046), ("yukteshwar", 22.478803, -0.0007),
        ("deluce", 27.815753, -0.0189), ("ushashashi", 20.057541, -0.0007),
        ("jn_bhasin", 22.762137, -0.0007), ("aldebaran_15tau", 24.758924, -0.0226),
        ("hipparchos", 20.247788, -0.0236), ("sassanian", 19.992959, -0.0032),
        ("galcent_0sag", 26.846048, -0.2407), ("j2000", 0.0, 0.0)]
for jd in (2451545.0 + 365250.0, 2451545.0 - 182625.0):
    t = (jd - 2451545) / 36525
    p = ((((-3.83e-8 * t - 2.3857e-5) * t + 7.964e-5) * t + 1.1054348) * t + 5028.796195) * t
    for key, v0, rate in rows:
        v = math.fmod((p + rate * t) / 3600 + v0, 360.0)
        if v < 0:
            v += 360
        d = math.trunc(v); mm = (v - d) * 60; m = math.trunc(mm); s = round((mm - m) * 60)
        if s == 60:
            s, m = 0, m + 1
        if m == 60:
            m, d = 0, d + 1
        print(jd, key, repr(round(v, 6)), f"{d % 360}\u00b0 {m:02}' {s:02}\"")
