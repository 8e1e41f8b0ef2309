#!/usr/bin/python3
"""Reference numbers for the impedance reading's uncertainty tests
(impedance_uncertainty_test.cpp), computed with numpy from the readings
themselves: sample variance with ddof=1, the reference deviations from the
raw reading moved by twice the tolerance, U = k sqrt(u_res^2 + var/n +
u_ref^2) with u_res = 0.29 / (9 * 10^(d+1)) (0.29 for d = 0) and
u_ref = 0.29 * deviation.

Run: /usr/bin/python3 tests/impedance/uncertainty_reference.py
"""
import numpy as np

# One raw reading: |Z| 150 ohm at 30 degrees, 1000 Hz, tolerance 1 %, tares
# R 0.5 ohm, L 2 uH, C 3 pF, Z 0.25 ohm; display in ohm, mH and nF.
z, ph, f, tol = 150.0, 30.0, 1000.0, 0.01
tr, tl, tc, tz = 0.5, 2.0, 3.0, 0.25
rs, ls, cs = 1.0, 1e3, 1e9
p = np.radians(ph)
x = z * np.sin(p)
res = dict(R=(z * np.cos(p) - tr) * rs, Z=(z - tz) * rs, X=x * rs,
           L=(x / (2 * np.pi * f) - tl * 1e-6) * ls, C=(-1 / (2 * np.pi * f * x) - tc * 1e-12) * cs)
zp = z + 2 * z * tol
xp = zp * np.sin(p)
dev = dict(R=(zp * np.cos(p) - tr) * rs - res["R"],
           L=res["L"] - (xp / (2 * np.pi * f) - tl * 1e-6) * ls,
           C=res["C"] - (-1 / (2 * np.pi * f * xp) - tc * 1e-12) * cs,
           Z=(zp - tz) * rs - res["Z"])
print("results", {k: repr(v) for k, v in res.items()})
print("deviations", {k: repr(v) for k, v in dev.items()})


def ures(d):
    return 0.29 / (9 * 10 ** (d + 1)) if d > 0 else 0.29


def budget(values, d, k, deviation, terms=(True, True, True)):
    v = np.asarray(values, dtype=float)
    n = len(v)
    var = max(v.var(ddof=1), 0.0)
    u2 = (ures(d) ** 2 if terms[1] else 0) + (var / n if terms[0] else 0) + ((0.29 * deviation) ** 2 if terms[2] else 0)
    return k * np.sqrt(u2)


# Ten identical readings of R, 3 decimals, k = 2.
u = budget([res["R"]] * 10, 3, 2.0, dev["R"])
print("identical R: U=%r r_on_mean=%r" % (u, 100 * u / res["R"]))
# Ten identical readings of C, 0 decimals, k = 1.
u = budget([res["C"]] * 10, 0, 1.0, dev["C"])
print("identical C d=0: U=%r r_on_mean=%r" % (u, 100 * u / res["C"]))
# V with scattered R and X, 2 decimals, k = 2, relative to max X (min stays 0).
rv = [10.0, 10.5, 9.75, 10.25]
xv = [5.0, 5.5, 4.5, 6.0]
u = budget(rv, 2, 2.0, 0.125)
print("scatter V: U=%r mean=%r r_range=%r" % (u, np.mean(rv), 100 * u / max(xv)))
# The same with only the statistical term.
u = budget(rv, 2, 2.0, 0.125, terms=(True, False, False))
print("scatter V, A only: U=%r" % u)
