#!/usr/bin/env python3
"""compare-wav.py A B [TOLERANCE]: compares two WAV files (16/24/32-bit PCM or 32-bit float) sample for
sample over the frames both hold and prints the figures: frames, channels, the largest difference, how
many samples differ, each file's RMS and their ratio. Exits 0 when no sample differs by more than
TOLERANCE (0: bit for bit), 1 otherwise, 2 when a file cannot be read or the channels differ."""
import math
import struct
import sys
from array import array


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE and len(body) >= 26:  # extensible: the sub-format's first two bytes
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif kind == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    code, channels, _rate, _, _, bits = fmt
    if code == 3 and bits == 32:
        values = array("f")
        values.frombytes(samples[:len(samples) // 4 * 4])
    elif code == 1 and bits in (16, 24, 32):
        width = bits // 8
        scale = float(1 << (bits - 1))
        values = [int.from_bytes(samples[i:i + width], "little", signed=True) / scale
                  for i in range(0, len(samples) - width + 1, width)]
    else:
        sys.exit(f"{path}: format {code} with {bits} bits is not read here")
    return channels, values


def rms(values):
    return math.sqrt(sum(v * v for v in values) / len(values)) if values else 0.0


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    tolerance = float(sys.argv[3]) if len(sys.argv) == 4 else 0.0
    (ca, a), (cb, b) = read(sys.argv[1]), read(sys.argv[2])
    if ca != cb:
        print(f"channels differ: {ca} and {cb}")
        return 2
    fa, fb = len(a) // ca, len(b) // cb
    frames = min(fa, fb)
    n = frames * ca
    a, b = a[:n], b[:n]
    largest, where, differing, last = 0.0, -1, 0, -1
    for i in range(n):
        d = abs(a[i] - b[i])
        if d > 0.0:
            differing += 1
            last = i
            if d > largest:
                largest, where = d, i
    ra, rb = rms(a), rms(b)
    ratio = 20.0 * math.log10(ra / rb) if ra > 0.0 and rb > 0.0 else float("nan")
    print(f"frames {frames} (of {fa} and {fb}), channels {ca}, differing samples {differing}, "
          f"largest difference {largest:.3g}" + (f" at frame {where // ca} channel {where % ca}, the last in frame {last // ca}"
                                                if where >= 0 else "") +
          f", RMS {ra:.6f} and {rb:.6f} ({ratio:+.3f} dB)")
    return 0 if frames > 0 and largest <= tolerance else 1


sys.exit(main())
