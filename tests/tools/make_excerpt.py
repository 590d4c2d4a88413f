#!/usr/bin/env python3
"""Cut a span of years out of a little-endian DAF/SPK kernel of type-2 and
type-3 segments, copying whole Chebyshev records unchanged.

Each segment keeps its record length and coefficients; only the records that
overlap the span are copied, INIT moves to the first one copied and N counts
them, so every evaluation inside the span reads the very same words as in the
source kernel (the offset into a record is unchanged because INIT moves by a
whole number of records). A segment with a single record keeps it whole. Each
summary claims the span itself.

Usage: make_excerpt.py SOURCE.bsp OUTPUT.bsp FIRST_JD LAST_JD
Standard library only.
"""
import math
import struct
import sys

RECORD = 1024
J2000 = 2451545.0
DAY = 86400.0


def read_record(data, number):
    start = (number - 1) * RECORD
    if number < 1 or start + RECORD > len(data):
        raise SystemExit(f"record {number} lies outside the file")
    return data[start:start + RECORD]


def read_words(data, first, count):
    start = (first - 1) * 8
    return list(struct.unpack_from(f"<{count}d", data, start))


def segments_of(data):
    file_record = read_record(data, 1)
    if file_record[:7] != b"DAF/SPK" or file_record[88:96] != b"LTL-IEEE":
        raise SystemExit("source must be a little-endian DAF/SPK file")
    nd, ni = struct.unpack_from("<ii", file_record, 8)
    if (nd, ni) != (2, 6):
        raise SystemExit(f"unexpected ND={nd} NI={ni}")
    (fward,) = struct.unpack_from("<i", file_record, 76)
    segments = []
    record = fward
    while record:
        summary = read_record(data, record)
        names = read_record(data, record + 1)
        nxt, _prev, nsum = struct.unpack_from("<3d", summary, 0)
        for i in range(int(nsum)):
            start_et, end_et = struct.unpack_from("<2d", summary, 24 + 40 * i)
            ints = struct.unpack_from("<6i", summary, 40 + 40 * i)
            segments.append((start_et, end_et, ints, names[40 * i:40 * i + 40]))
        record = int(nxt)
    return file_record, segments


def excerpt(data, first_jd, last_jd):
    file_record, segments = segments_of(data)
    first_et = (first_jd - J2000) * DAY
    last_et = (last_jd - J2000) * DAY
    if len(segments) > 25:
        raise SystemExit("more segments than one summary record holds")
    out_segments = []
    for _start_et, _end_et, ints, name in segments:
        target, center, frame, data_type, start, end = ints
        if data_type not in (2, 3):
            raise SystemExit(f"segment {center} -> {target} has type {data_type}")
        init, intlen, rsize, n = read_words(data, end - 3, 4)
        rsize, n = int(rsize), int(n)
        if n == 1:
            k0, k1 = 0, 1
        else:
            k0 = max(0, math.floor((first_et - init) / intlen))
            k1 = min(n, math.ceil((last_et - init) / intlen))
        if init + k0 * intlen > first_et or init + k1 * intlen < last_et:
            raise SystemExit(f"segment {center} -> {target} does not cover the span")
        records = data[(start - 1 + k0 * rsize) * 8:(start - 1 + k1 * rsize) * 8]
        directory = struct.pack("<4d", init + k0 * intlen, intlen, float(rsize), float(k1 - k0))
        out_segments.append((target, center, frame, data_type, name, records + directory))

    # Record 1: the source's file record; 2: summaries; 3: names; data after.
    out = bytearray(file_record)
    summary = bytearray(RECORD)
    names = bytearray(b" " * RECORD)
    struct.pack_into("<3d", summary, 0, 0.0, 0.0, float(len(out_segments)))
    body = bytearray()
    word = 3 * (RECORD // 8) + 1
    for i, (target, center, frame, data_type, name, words) in enumerate(out_segments):
        count = len(words) // 8
        struct.pack_into("<2d6i", summary, 24 + 40 * i, first_et, last_et, target, center,
                         frame, data_type, word, word + count - 1)
        names[40 * i:40 * i + 40] = name
        body += words
        word += count
    struct.pack_into("<3i", out, 76, 2, 2, word)  # FWARD, BWARD, FREE
    out += summary + names + body
    out += bytes(-len(out) % RECORD)
    return bytes(out)


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    source, output, first_jd, last_jd = sys.argv[1:]
    with open(source, "rb") as f:
        data = f.read()
    result = excerpt(data, float(first_jd), float(last_jd))
    with open(output, "wb") as f:
        f.write(result)


if __name__ == "__main__":
    main()
