"""Copies of a DAF/SPK kernel altered for tests."""
import struct


def with_target_renamed(source, target, old, new):
    """A copy of `source` at `target` whose segments for body `old` name `new`."""
    data = bytearray(source.read_bytes())
    nd, ni = struct.unpack_from("<ii", data, 8)
    assert (nd, ni) == (2, 6)
    record = struct.unpack_from("<i", data, 76)[0]
    while record:
        base = (record - 1) * 1024
        following, _, count = struct.unpack_from("<ddd", data, base)
        for i in range(int(count)):
            at = base + 24 + i * 40 + 16
            if struct.unpack_from("<i", data, at)[0] == old:
                struct.pack_into("<i", data, at, new)
        record = int(following)
    target.write_bytes(bytes(data))
    return target
