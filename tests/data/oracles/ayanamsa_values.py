"""Ayanamsa values and texts at a few dates, from the IAU 2006 general
precession (Capitaine et al. 2003) and the table's J2000.0 values and rates,
computed with Python's decimal-free float arithmetic and its round()."""
rows = {"lahiri": (23.857092, -0.0016), "fagan_bradley": (24.7403, -0.0015),
        "true_citra": (23.840017, -4.5046), "galcent_0sag": (26.846048, -0.2407),
        "j2000": (0.0, 0.0), "aldebaran_15tau": (24.758924, -0.0226)}
import math
def at(jd, key):
    v0, rate = rows[key]
    t = (jd - 2451545.0) / 36525.0
    p = 5028.796195*t + 1.1054348*t**2 + 0.00007964*t**3 - 0.000023857*t**4 - 0.0000000383*t**5
    v = ((p + rate*t) / 3600.0 + v0) % 360.0
    d = int(v); mm = (v - d) * 60; m = int(mm); s = round((mm - m) * 60)
    if s == 60: s, m = 0, m + 1
    if m == 60: m, d = 0, d + 1
    return round(v, 6), f"{d % 360}\u00b0 {m:02}' {s:02}\""
for jd, key in [(2415020.0, "fagan_bradley"), (2433282.5, "lahiri"), (2460676.5, "true_citra"),
                (2488069.5, "galcent_0sag"), (2305447.5, "aldebaran_15tau"), (2460676.5, "lahiri"),
                (2460676.5, "j2000"), (1000000.5, "j2000")]:
    print(jd, key, *at(jd, key))
