#!/usr/bin/python3
"""Reference data for the quadrature reference filter's tests.

Computes, independently of the C++ code, the all-pass centre-frequency
tables (root of the 90-degree condition per test frequency, nearest point of
the table's grid) and a long uninterrupted all-pass recursion with
scipy.signal.lfilter, and writes them to data/ beside this script:

  data/hilbert_tables.txt   one line per row: table j Fc root_hz
  data/hilbert_lfilter.txt  sample index and output of one recursion

Run: /usr/bin/python3 tests/impedance/hilbert_reference.py
"""
import os
import sys

import numpy as np
from scipy.optimize import brentq
from scipy.signal import lfilter

HERE = os.path.dirname(os.path.abspath(__file__))
LN2 = np.log(2.0)

# name, fs, Nt, values of the two rows at and beyond fs/2 (no root there)
TABLES = [
    ("Fc40960", 40960, 4096, ("18316.6", "18316.6")),
    ("Fc81920", 81920, 8192, ("20475.0", "20480.0")),
    ("Fc40960N1024", 40960, 1024, ("17630.6", "17830.6")),
    ("Fc44100", 44100, 4096, ("19346.985937", "19446.985937")),
]


def alpha(w0):
    return np.sin(w0) * np.sinh(LN2 * w0 / np.sin(w0))


def root_hz(fs, f):
    w = 2 * np.pi * f / fs
    # cos w - cos w0 written as a product keeps its digits for small angles
    g = lambda w0: alpha(w0) * np.sin(w) - 2 * np.sin((w + w0) / 2) * np.sin((w - w0) / 2)
    w0 = brentq(g, 1e-300, w * (1 - 1e-15), xtol=1e-17, rtol=4 * np.finfo(float).eps, maxiter=500)
    return w0 * fs / (2 * np.pi)


def grid_value(name, j, r):
    """Nearest grid point as an exact decimal text and its distance to a tie."""
    if name != "Fc44100":
        t = r * 10
        m = int(np.floor(t + 0.5))
        return f"{m // 10}.{m % 10}", abs((t - np.floor(t)) - 0.5)
    origin_micro = 5383301 if j <= 1457 else 5385938
    t = (r - origin_micro / 1e6) * 10
    m = int(np.floor(t + 0.5))
    micro = origin_micro + m * 100000
    return f"{micro // 1000000}.{micro % 1000000:06d}", abs((t - np.floor(t)) - 0.5)


def lead_deg(fs, f, fc):
    w = 2 * np.pi * f / fs
    w0 = 2 * np.pi * fc / fs
    return -2 * np.degrees(np.arctan2(alpha(w0) * np.sin(w), np.cos(w) - np.cos(w0))) + 360


def tables():
    lines = []
    closest_tie = 1.0
    for name, fs, nt, last in TABLES:
        worst = (0, 0)
        for j in range(nt // 2 + 1):
            f = fs * (j + 1) / nt
            if j <= nt // 2 - 2:
                r = root_hz(fs, f)
                text, tie = grid_value(name, j, r)
                closest_tie = min(closest_tie, tie / 10)
                err = abs(lead_deg(fs, f, float(text)) - 90)
                worst = max(worst, (err, j))
                lines.append(f"{name} {j} {text} {r:.9f}")
            else:
                lines.append(f"{name} {j} {last[j - (nt // 2 - 1)]} nan")
        print(f"{name}: worst lead error {worst[0]:.4f} deg at row {worst[1]}", file=sys.stderr)
    print(f"closest root to a grid tie: {closest_tie:.3e} Hz", file=sys.stderr)
    with open(os.path.join(HERE, "data", "hilbert_tables.txt"), "w") as out:
        out.write("# table row Fc_hz root_hz (nan: no root)\n")
        out.write("\n".join(lines) + "\n")
    return {l.split()[0] + "[" + l.split()[1] + "]": float(l.split()[2]) for l in lines}


def coefficients(fc, fs, bw=2.0):
    w0 = 2 * np.pi * fc / fs
    a = np.sin(w0) * np.sinh(LN2 / 2 * bw * w0 / np.sin(w0))
    b = [1 - a, -2 * np.cos(w0), 1 + a]
    return np.array(b), np.array([1 + a, -2 * np.cos(w0), 1 - a])


def signal(n, fs):
    # The same analytic test signal the C++ test builds.
    return np.sin(2 * np.pi * 10010.0 * n / fs) + 0.5 * np.sin(2 * np.pi * 1234.5 * n / fs + 0.3)


def recursion(fc):
    fs, blocks, size = 40960, 3, 4096
    n = np.arange(blocks * size)
    b, a = coefficients(fc, fs)
    y = lfilter(b, a, signal(n, fs))
    picks = sorted(set(list(range(0, blocks * size, 37)) + [size * i + d for i in range(blocks) for d in (-2, -1, 0, 1) if 0 <= size * i + d < blocks * size]))
    with open(os.path.join(HERE, "data", "hilbert_lfilter.txt"), "w") as out:
        out.write(f"# fs 40960, Fc {fc}, x[n] = sin(2 pi 10010 n/fs) + 0.5 sin(2 pi 1234.5 n/fs + 0.3)\n")
        for i in picks:
            out.write(f"{i} {y[i]:.17e}\n")


def sine_errors(fc):
    fs, size = 40960, 4096
    n = np.arange(8 * size)
    b, a = coefficients(fc, fs)
    y = lfilter(b, a, np.sin(2 * np.pi * 10 * n / fs))
    e = np.abs(y - np.cos(2 * np.pi * 10 * n / fs)).reshape(8, size).max(axis=1)
    print("10 Hz sine, max |y - cos| per block:", " ".join(f"{v:.6e}" for v in e), file=sys.stderr)


def steady_error(fc, k, fs=40960, size=4096):
    n = np.arange(8 * size)
    f = fs * (k + 1) / size
    b, a = coefficients(fc, fs)
    y = lfilter(b, a, np.sin(2 * np.pi * f * n / fs))
    e = np.abs(y - np.cos(2 * np.pi * f * n / fs))[-size:].max()
    print(f"k={k} Fc={fc}: steady max |y - cos| {e:.3e}", file=sys.stderr)


if __name__ == "__main__":
    t = tables()
    for key in ("Fc40960[1000]", "Fc40960[2046]", "Fc81920[3037]", "Fc40960N1024[510]", "Fc44100[2046]"):
        print(key, t[key], file=sys.stderr)
    recursion(t["Fc40960[1000]"])
    sine_errors(t["Fc40960[0]"])
    steady_error(t["Fc40960[2046]"], 2046)
    steady_error(18316.6, 2046)
