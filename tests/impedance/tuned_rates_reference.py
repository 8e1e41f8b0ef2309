#!/usr/bin/python3
"""Reference numbers for tuned_rates_test.cpp: the jig's parts at the test
frequency of each (sampling rate, points) pair that the meter's 90-degree
filter has tables for.

The test tone lies on the bin nearest 1000 Hz, f = rate x bin / points; the
nine pairs share three such frequencies. The jig is matched at f, where its
digital divider equals the circuit, so a perfect meter reads the circuit's
impedance at f. Prints the pairs (rate, points, bin, index of f) and per part
its reading at each of the three frequencies: |Z|, R, X (ohm), the phase
(degrees), C (nF) and L (mH), as C++ rows.

Run: /usr/bin/python3 tests/impedance/tuned_rates_reference.py
"""
import numpy as np

PAIRS = [(40960, 4096), (40960, 2048), (40960, 1024),
         (44100, 4096), (44100, 2048), (44100, 1024),
         (81920, 8192), (81920, 4096), (81920, 2048)]
PARTS = [
    ("470 ohm", lambda w: 470 + 0j),
    ("100 nF", lambda w: 1 / (1j * w * 100e-9)),
    ("100 mH + 10 ohm", lambda w: 10 + 1j * w * 0.1),
    ("220 ohm + 1 uF", lambda w: 220 + 1 / (1j * w * 1e-6)),
]

frequencies = []
print("// rate, points, bin, frequency index")
for rate, points in PAIRS:
    b = int(np.rint(1000.0 * points / rate))
    f = rate * b / points
    if f not in frequencies:
        frequencies.append(f)
    print(f"{{{rate}, {points}, {b}, {frequencies.index(f)}}},")
print("// frequencies: " + ", ".join(f"{f:.6f}" for f in frequencies))
for name, part in PARTS:
    rows = []
    for f in frequencies:
        w = 2 * np.pi * f
        z = part(w)
        x = z.imag
        c = -1 / (w * x) * 1e9 if x != 0 else 0.0
        rows.append(f"{{{abs(z):.6f}, {z.real:.6f}, {x:.6f}, {np.degrees(np.angle(z)):.6f}, "
                    f"{c:.6f}, {x / w * 1e3:.6f}}}")
    print(f'// {name}\n{{' + ", ".join(rows) + "},")
