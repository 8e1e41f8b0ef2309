#!/usr/bin/python3
"""Reference numbers for the LMS evaluation's tests (lms_test.cpp).

For analytic test tones (current A cos(w n), its 90-degree copy, part voltage
B cos(w n + theta) with its own 90-degree copy) it prints, per case, the
exact least-squares weights (numpy.linalg.lstsq of the desired signal on the
two references, which is what the adaptive filter converges to) and the
weights and residual error of the two-weight LMS recursion as described in
the meter's documentation, run in float64. The C++ test embeds the printed
table.

Run: /usr/bin/python3 tests/impedance/lms_reference.py
"""
import numpy as np

M = 32767.0  # full scale of 16-bit samples

# name, N, k (bin = k + 1), A, B, theta deg, calibration phase deg, balance
CASES = [
    ("resistor", 4096, 99, 0.5, 0.25, 0.0, 0.0, 1.0),
    ("inductive", 4096, 99, 0.5, 0.4, 60.0, 0.0, 1.0),
    ("capacitive", 4096, 99, 0.6, 0.3, -90.0, 0.0, 1.0),
    ("calibrated", 8192, 400, 0.7, 0.35, -30.0, 2.5, 1.2),
    ("lowlevel", 1024, 20, 0.05, 0.04, 45.0, 0.0, 1.0),
]

print("// name, N, k, A, B, theta, calPhase, balance, lsqR, lsqX, lmsR, lmsX, errPercent")
for name, n, k, a, b, theta, cal, g in CASES:
    idx = np.arange(n)
    w = 2 * np.pi * (k + 1) / n
    cur = a * M * np.cos(w * idx)
    curq = a * M * np.cos(w * idx + np.pi / 2)
    v = b * M * np.cos(w * idx + np.radians(theta))
    vq = b * M * np.cos(w * idx + np.radians(theta) + np.pi / 2)
    x1 = cur / M
    x2 = curq / M
    phi = np.radians(cal)
    d = (np.cos(phi) * v + np.sin(phi) * vq) * g / M
    lsq = np.linalg.lstsq(np.column_stack([x1, x2]), d, rcond=None)[0]
    wr = wx = e = 0.0
    mu = 0.9
    m = int(0.75 * n)
    se = ee = 0.0
    for i in range(n):
        wr += e * mu * x1[i]
        wx += e * mu * x2[i]
        y = wr * x1[i] + wx * x2[i]
        e = d[i] - y
        se += d[i] ** 2
        if i >= m:
            ee += e * e
    err = np.sqrt(ee / (n - m)) / np.sqrt(se / n) * 100
    print('    {"%s", %d, %d, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g},'
          % (name, n, k, a, b, theta, cal, g, lsq[0], lsq[1], wr, wx, err))
