#!/usr/bin/python3
"""Reference numbers for the meter's end-to-end tests (rlcmeter_test.cpp).

The jig divides the right output by a 1000 ohm reference resistor and the
part, so a perfect meter reads the part's impedance at the test frequency
(1000 Hz). Prints, per part, |Z|, R, X, the phase, C (nF), L (mH), Q, D and
the two input levels in percent of the full range for a tone of 0.99 full
scale (part voltage |H|, current |1 - H|).

Run: /usr/bin/python3 tests/impedance/rlcmeter_reference.py
"""
import numpy as np

w = 2 * np.pi * 1000.0
RREF = 1000.0
PARTS = [
    ("470 ohm", 470 + 0j),
    ("100 nF", 1 / (1j * w * 100e-9)),
    ("100 mH + 10 ohm", 10 + 1j * w * 0.1),
    ("220 ohm + 1 uF", 220 + 1 / (1j * w * 1e-6)),
    ("10 ohm", 10 + 0j),
    ("100 kohm", 1e5 + 0j),
]
for name, z in PARTS:
    r, x = z.real, z.imag
    h = z / (RREF + z)
    c = -1 / (w * x) * 1e9 if x != 0 else float("inf")
    print(f"{name}: |Z|={abs(z):.6f} R={r:.6f} X={x:.6f} phase={np.degrees(np.angle(z)):.6f} "
          f"C={c:.6f} nF L={x / w * 1e3:.6f} mH Q={abs(x / r) if r else float('inf'):.6f} "
          f"D={abs(r / x) if x else float('inf'):.6f} levels V={99 * abs(h):.4f}% I={99 * abs(1 - h):.4f}%")
