"""Copies of a DAF/SPK kernel altered for tests."""
import math
import struct


def summaries(data):
    """The byte offset of each summary of a little-endian DAF/SPK file."""
    nd, ni = struct.unpack_from("<ii", data, 8)
    assert (nd, ni) == (2, 6)
    record = struct.unpack_from("<i", data, 76)[0]
    while record:
        base = (record - 1) * 1024
        following, _, count = struct.unpack_from("<ddd", data, base)
        for i in range(int(count)):
            yield base + 24 + i * 40
        record = int(following)


def with_target_renamed(source, target, old, new):
    """A copy of `source` at `target` whose segments for body `old` name `new`."""
    data = bytearray(source.read_bytes())
    for at in list(summaries(data)):
        if struct.unpack_from("<i", data, at + 16)[0] == old:
            struct.pack_into("<i", data, at + 16, new)
    target.write_bytes(bytes(data))
    return target


def with_segment_changed(source, target, body, frame=1, data_type=2):
    """A copy of `source` at `target` whose segments for `body` carry the
    frame code and segment type given."""
    data = bytearray(source.read_bytes())
    for at in list(summaries(data)):
        if struct.unpack_from("<i", data, at + 16)[0] == body:
            struct.pack_into("<ii", data, at + 24, frame, data_type)
    target.write_bytes(bytes(data))
    return target


def with_records_ending(source, target, last_jd):
    """A copy of `source` at `target` whose type-2 and type-3 segments keep only
    the records that begin before `last_jd` (TDB), and whose summaries end
    with the last record kept. The records kept are the source's own."""
    data = bytearray(source.read_bytes())
    last_et = (last_jd - 2451545.0) * 86400.0
    for at in list(summaries(data)):
        data_type, _, end = struct.unpack_from("<3i", data, at + 16 + 12)
        assert data_type in (2, 3)
        directory = (end - 4) * 8  # INIT, INTLEN, RSIZE, N: the last four words
        init, intlen, _, n = struct.unpack_from("<4d", data, directory)
        kept = min(int(n), max(1, math.ceil((last_et - init) / intlen)))
        struct.pack_into("<d", data, directory + 24, float(kept))
        struct.pack_into("<d", data, at + 8, init + kept * intlen)
    target.write_bytes(bytes(data))
    return target
