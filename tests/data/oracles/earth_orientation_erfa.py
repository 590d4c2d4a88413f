#!/usr/bin/env python3
"""Prints the ERFA reference values recorded in earth_orientation_test.cpp.

Needs pyerfa (recorded with pyerfa 2.0.1.5). Each instant is given on all three
scales at once (TT, TDB, UT1 as Julian days split whole + fraction), so the
reference values do not depend on the engine's Delta-T.
"""

import math

import erfa
import numpy as np

# (jd_whole, tt_fraction, tdb_fraction, ut1_fraction)
INSTANTS = [
    (2451545.0, 0.0, 0.0, 0.0),
    (2415020.5, 0.2, 0.2 - 1.8e-8, 0.2 + 1.9e-5),
    (2444239.5, 0.625, 0.625 + 1.2e-8, 0.625 - 5.86e-4),
    (2460310.5, 0.7, 0.7 - 1.4e-9, 0.7 - 8.0065e-4),
    (2469807.5, 0.1, 0.1 + 1.0e-8, 0.1 - 9.0e-4),
    (2488069.5, 0.95, 0.95 - 1.0e-9, 0.95 - 2.5e-3),
    (2305447.5, 0.3, 0.3 + 1.1e-8, 0.3 - 1.4e-3),
]


# The IAU 2000 frame bias as the engine fixes it (xi0 = -0.0166170",
# eta0 = -0.0068192", dalpha0 = -0.01460", to first order off the diagonal).
# ERFA's bp00 builds it from bi00 as exact rotations with xi0 derived from
# dpsibi sin(eps0); the two differ by up to 7e-13 (0.14 mas), printed below.
FRAME_BIAS = np.array([
    [0.9999999999999942, -7.078279744199226e-8, 8.056148938997159e-8],
    [7.078279744199226e-8, 0.999999999999997, 3.3060414542221477e-8],
    [-8.056148938997159e-8, -3.3060414542221477e-8, 0.9999999999999962],
])


def r(x):
    return repr(float(x))


def mat(m):
    return "{{" + ", ".join("{" + ", ".join(r(v) for v in row) + "}" for row in m) + "}}"


def precession(tdb1, tdb2):
    # The canonical four-rotation form with the IAU 2006 angles.
    eps0, psia, oma, bpa, bqa, pia, bpia, epsa, chia, za, zetaa, thetaa, pa, gam, phi, psi = erfa.p06e(tdb1, tdb2)
    p = np.identity(3)
    p = erfa.rx(eps0, p)
    p = erfa.rz(-psia, p)
    p = erfa.rx(-oma, p)
    p = erfa.rz(chia, p)
    return p, psia, oma, chia


def main():
    print("// nutation: tt_jd, nut00a dpsi, deps, nut00b dpsi, deps, eect00 (radians)")
    for whole, tt, _, _ in INSTANTS:
        jd = whole + tt
        a = erfa.nut00a(jd, 0.0)
        b = erfa.nut00b(jd, 0.0)
        e = erfa.eect00(jd, 0.0)
        print(f"    {{{r(jd)}, {r(a[0])}, {r(a[1])}, {r(b[0])}, {r(b[1])}, {r(e)}}},")

    print(f"// bias vs bp00: {np.max(np.abs(erfa.bp00(2451545.0, 0.0)[0] - FRAME_BIAS)):.3e}")
    print("// orientation: instant; dpsi, deps; obl06; P; numat; N P B; R1(epsa+deps) N P B; gmst06; gast")
    for whole, tt, tdb, ut1 in INSTANTS:
        dpsi, deps = erfa.nut00a(whole, tt)
        epsa = erfa.obl06(whole, tdb)
        p, psia, oma, chia = precession(whole, tdb)
        n = erfa.numat(epsa, dpsi, deps)
        m = n @ p @ FRAME_BIAS
        e = erfa.rx(epsa + deps, m)
        gmst = erfa.gmst06(whole, ut1, whole, tdb)
        gast = erfa.anp(gmst + erfa.ee00(whole, tt, epsa, dpsi))
        # Model check only: ERFA's own bias-precession-nutation (Fukushima-Williams,
        # IAU 2006 bias) with the same nutation.
        fw = erfa.pn06(whole, tdb, dpsi, deps)[5]
        print(f"    // fw pn06 max |diff| {np.max(np.abs(fw - m)):.3e}")
        print(f"    {{{{{r(whole)}, {r(tt)}, {r(tdb)}, {r(ut1)}}}, {r(dpsi)}, {r(deps)}, {r(epsa)},")
        print(f"     {mat(p)},")
        print(f"     {mat(n)},")
        print(f"     {mat(m)},")
        print(f"     {mat(e)},")
        print(f"     {r(gmst / (2 * math.pi) * 24)}, {r(gast / (2 * math.pi) * 24)}}},")


if __name__ == "__main__":
    main()
