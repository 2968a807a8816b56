#!/usr/bin/env python3
"""What a sample costs under the packings considered for the series, on the
first ROWS rows of a log (bytes per sample; times and percents, headers
included; states are runs and cost next to nothing in any of them):

  plain        three plain columns (8 + 8 + 1 bytes)
  xor          times as delta-of-delta, percents XOR-coded against the one
               before (leading-zero and length headers, a bit for a repeat)
  steps/B      the series' packing modelled for blocks of B samples: steps over
               their common divisor, Rice-coded around the median step;
               percents of one small denominator as whole numerators
  bound        for the blocks whose percents have no small denominator, taken
               as Gaussian noise: the entropy of their steps at the observed
               spread, the least any exact coding can spend on them

usage: bench/series_codec_choices.py LOG [ROWS]   (ROWS default 2,000,000)
"""
import datetime as dt
import math
import statistics
import struct
import sys
from fractions import Fraction

M64 = (1 << 64) - 1
ESCAPE = 24
MAX_DENOMINATOR = 1 << 18


def bits_of(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def signed(v):
    v &= M64
    return v - (1 << 64) if v >> 63 else v


def zigzag(v):
    return ((v << 1) ^ (v >> 63)) & M64


def number_bits(v):
    return 7 + v.bit_length()


def rice_bits(values, k, sparse):
    total = 0
    for v in values:
        if sparse:
            total += 1
            if v == 0:
                continue
            v -= 1
        q = v >> k
        total += q + 1 + k if q < ESCAPE else ESCAPE + 64
    return total


def column_bits(x):
    steps = [signed(b - a) for a, b in zip(x, x[1:])]
    g = 0
    for s in steps:
        g = math.gcd(g, abs(s))
    if g == 0:
        return 64 + 7
    q = [s // g for s in steps]
    probes = sorted(q[j * len(q) // min(15, len(q))] for j in range(min(15, len(q))))
    m = probes[len(probes) // 2]
    r = [zigzag(v - m) for v in q]
    head = 64 + number_bits(g) + number_bits(zigzag(m)) + 1
    if not any(r):
        return head
    width = sorted(v.bit_length() for v in r)[len(r) // 2]
    best = min(rice_bits(r, k, sparse) for sparse in (False, True)
               for k in range(max(0, width - 2), min(63, width) + 1))
    return head + 7 + best


def denominator(values):
    d = 1
    for p in values:
        if not math.isfinite(p) or abs(p) >= 2 ** 28:
            return 0
        f = Fraction(p).limit_denominator(MAX_DENOMINATOR)
        if float(f) != p or math.copysign(1, p) != math.copysign(1, float(f)):
            return 0
        d = d * f.denominator // math.gcd(d, f.denominator)
        if d > MAX_DENOMINATOR:
            return 0
    return d


def steps_bytes(times, percents, block):
    total = 0
    for s in range(0, len(times), block):
        t, p = times[s:s + block], percents[s:s + block]
        d = denominator(p)
        x = [round(v * d) & M64 for v in p] if d else [bits_of(v) for v in p]
        total += 64 + 16 + column_bits(t) + 1 + (number_bits(d) if d else 0) + column_bits(x)
    return total / 8 / len(times)


def xor_bytes(times, percents):
    total = 0
    prev_delta = 0
    for a, b, c in zip(times, times[1:], times[2:]):
        dod = (c - b) - (b - a)
        total += 1 if dod == 0 else 4 + zigzag(dod).bit_length()
    for a, b in zip(percents, percents[1:]):
        x = bits_of(a) ^ bits_of(b)
        if x == 0:
            total += 1
        else:
            lead = 64 - x.bit_length()
            trail = (x & -x).bit_length() - 1
            total += 2 + 5 + 6 + (64 - lead - trail)
    return (total + 128) / 8 / len(times)


def bound_bytes(percents, block):
    total = 0.0
    for s in range(0, len(percents), block):
        if denominator(percents[s:s + block]):
            continue # packed as numerators
        x = [bits_of(v) for v in percents[s:s + block]]
        steps = [signed(b - a) for a, b in zip(x, x[1:])]
        if len(steps) < 2:
            continue
        spread = statistics.pstdev(steps)
        if spread > 0:
            total += len(steps) * max(0.0, 0.5 * math.log2(2 * math.pi * math.e * spread ** 2))
    return total / 8 / len(percents)


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 2_000_000
    times, percents = [], []
    with open(path) as f:
        next(f)
        for line in f:
            if len(times) >= rows:
                break
            stamp, percent = line.split(',')[:2]
            times.append(int(dt.datetime.fromisoformat(stamp).replace(
                tzinfo=dt.timezone.utc).timestamp()) * 1_000_000)
            percents.append(float(percent))
    print(f"{path}: first {len(times)} rows, bytes per sample")
    print(f"  plain       {17.0:6.2f}")
    print(f"  xor         {xor_bytes(times, percents):6.2f}")
    for block in (256, 1024, 4096):
        print(f"  steps/{block:<5} {steps_bytes(times, percents, block):6.2f}")
    print(f"  bound       {bound_bytes(percents, 256):6.2f}  (the percents of blocks without a small"
          " denominator, as Gaussian noise)")


if __name__ == '__main__':
    main()
