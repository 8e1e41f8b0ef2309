#!/usr/bin/python3
"""Finds the gaps in a recording of two known sines, independently of the
program that played them.

    find-sine-gaps.py RAW FREQ_LEFT FREQ_RIGHT [RATE]

RAW is 16-bit little-endian stereo. The silence before the first and after
the last sounding frame is not counted. Inside, a gap is a run of frames
silent on both channels (two tones are never both exactly 0 for two frames
running). Across each gap the left tone's phase says how far the signal
after it moved in time: by the gap's length when only silence was put in,
by more when frames of the signal were dropped as well. The left tone is
slow (a few Hz), so its phase tells shifts up to a whole period apart.
Phase steps without silence (frames dropped or repeated with no gap) are
looked for in the whole sounding signal with the silence cut out.
"""
import sys

import numpy as np


def phase(y, k, w):
    """Least-squares phase of y ~ a cos(w k) + b sin(w k) + c."""
    m = np.column_stack([np.cos(w * k), np.sin(w * k), np.ones_like(k)])
    a, b, _ = np.linalg.lstsq(m, y, rcond=None)[0]
    return np.arctan2(-b, a)


def shift_frames(dpsi, w, period):
    """A phase step as a shift in frames, in (-period / 2, period / 2]."""
    s = -dpsi / w
    return (s + period / 2) % period - period / 2


def main():
    raw, fl, fr = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    rate = int(sys.argv[4]) if len(sys.argv) > 4 else 48000
    x = np.fromfile(raw, dtype="<i2").reshape(-1, 2).astype(np.float64)
    silent = (x[:, 0] == 0) & (x[:, 1] == 0)
    sounding = np.flatnonzero(~silent)
    if len(sounding) == 0:
        print("recorded: nothing but silence")
        return 1
    first, last = sounding[0], sounding[-1] + 1
    x, silent = x[first:last], silent[first:last]
    n = len(x)
    # Runs of silence inside the sounding part.
    edges = np.diff(np.concatenate([[0], silent.astype(np.int8), [0]]))
    starts, ends = np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)
    runs = [(s, e - s) for s, e in zip(starts, ends) if e - s >= 2]
    w = 2 * np.pi * fl / rate
    period = rate / fl
    span = int(min(period, rate))  # frames fitted on each side of a gap
    total_shift = 0.0
    print("recorded: %d frames (%.2f s) from the first sounding frame to the last" % (n, n / rate))
    details = []
    for s, g in runs:
        before = np.arange(max(0, s - span), s)
        after = np.arange(s + g, min(n, s + g + span))
        if len(before) < 256 or len(after) < 256:
            shift = float(g)  # too near an end to fit: taken as silence only
        else:
            dpsi = phase(x[after, 0], after.astype(float), w) - phase(x[before, 0], before.astype(float), w)
            # The phase tells the shift modulo a period: taken nearest the
            # gap's length, so that what differs is what was dropped.
            shift = g + shift_frames(dpsi + w * g, w, period)
        total_shift += shift
        details.append((s, g, shift))
    # Phase steps without silence: the sounding frames only, silence cut out,
    # one fit per half period; neighbours must agree within a frame. The
    # first half period is left out: the generator's first buffer rises from
    # 0, which pulls that fit's phase.
    keep = np.ones(n, bool)
    for s, g in runs:
        keep[s : s + g] = False
    y = x[keep, 0]
    k = np.arange(len(y), dtype=float)
    step = max(256, int(period / 2))
    psis = [phase(y[i : i + step], k[i : i + step], w) for i in range(step, len(y) - step + 1, step)]
    hidden = []
    for i in range(1, len(psis)):
        d = shift_frames(psis[i] - psis[i - 1], w, period)
        if abs(d) > 1:
            hidden.append(((i + 1) * step, d))
    silence = sum(g for _, g in runs)
    print("gaps of silence: %d, %d frames" % (len(runs), silence))
    for s, g, shift in details:
        print("  at %9.3f s: %6d frames of silence, the signal after it moved %9.1f frames (%+.1f dropped)"
              % ((first + s) / rate, g, shift, shift - g))
    print("phase steps without silence: %d, %.1f frames" % (len(hidden), sum(d for _, d in hidden)))
    for i, d in hidden:
        print("  near sounding frame %d: %.1f frames" % (i, d))
    print("found: %d frames of silence in %d gaps; the signal moved %.1f frames across them" % (silence, len(runs), total_shift))
    return 0


if __name__ == "__main__":
    sys.exit(main())
