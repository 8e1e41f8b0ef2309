#!/usr/bin/python3
"""Reference levels for the live-spectrum test of a custom function
(harmonics_spectrum_test.cpp).

The generator plays three constant harmonics at 40960 Hz, 16 bits, with its
left level at 50 % (16383 of 32767): each harmonic's amplitude word is
trunc(10^(dB/20) x 65535), its peak half of that, and a played sample is
trunc(16383/32767 x sum of peak x sin(2 pi (f n / fs + phase / 360))).
The capture hears it bit for bit; the live spectrum takes 4096 samples
through the symmetric Hanning window (1 - cos(2 pi i / 4095)) / 2, scales
the magnitude by 4 / N, refers it to the full scale of 65535 steps and adds
the window's correction of 6.02 dB.

All three frequencies lie on bins (10 Hz apart) and repeat within 1024
samples, so a block's levels depend on where it starts only through the
truncation: printed are the level at every start 0..1023, their extremes
and the neighbouring bins' levels (the peaks' skirts).

Run: /usr/bin/python3 tests/generator/harmonics_spectrum_reference.py
"""
import numpy as np

FS = 40960
N = 4096
LEVEL = 16383 / 32767
HARMONICS = [  # (Hz, dB of full scale, phase in degrees)
    (1000.0, -6.0, 0.0),
    (3000.0, -20.0, 90.0),
    (5200.0, -40.0, 45.0),
]

n = np.arange(N + 1024, dtype=np.float64)
total = np.zeros_like(n, dtype=np.longdouble)
for f, db, phase in HARMONICS:
    word = np.trunc(10.0 ** (db / 20) * 65535)
    peak = np.longdouble(word) * np.longdouble(0.5)
    total += peak * np.sin(2 * np.pi * (np.longdouble(f) * n / FS + np.longdouble(phase) / 360))
samples = np.clip(np.trunc(np.longdouble(LEVEL) * total), -32768, 32767).astype(np.float64)

i = np.arange(N)
window = (1 - np.cos(2 * np.pi * i / (N - 1))) / 2


def levels(start):
    x = samples[start:start + N] * window
    spectrum = np.abs(np.fft.rfft(x)) * 4 / N
    with np.errstate(divide="ignore"):
        return 20 * np.log10(spectrum / 65535) + 6.02


all_levels = np.array([levels(s) for s in range(1024)])
for f, db, phase in HARMONICS:
    k = int(round(f * N / FS))
    column = all_levels[:, k]
    print(f"{f:7.1f} Hz bin {k}: {column.mean():.4f} dB (starts 0..1023: {column.min():.4f} .. {column.max():.4f});"
          f" bins {k - 1} and {k + 1}: {all_levels[:, k - 1].max():.2f} and {all_levels[:, k + 1].max():.2f} dB;"
          f" bin {k + 2}: {all_levels[:, k + 2].max():.2f} dB")
others = np.delete(all_levels, [int(round(f * N / FS)) + d for f, _, _ in HARMONICS for d in (-1, 0, 1)], axis=1)
print(f"highest level away from the peaks and their neighbours: {others.max():.2f} dB")
