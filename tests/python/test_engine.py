"""Engine construction and kernel queries."""
import os
import pathlib
import struct
import subprocess
import sys
import textwrap
import threading
import time
import weakref

import pytest

import pellinorvane_engine as pe

DATA = pathlib.Path(__file__).resolve().parent.parent / "data"
EXCERPT = DATA / "de405_2000_2030.bsp"


def daf_file(path, fward=0, id_word=b"DAF/SPK "):
    """A file record only: no summaries when fward is 0."""
    record = bytearray(1024)
    record[0:8] = id_word
    struct.pack_into("<ii", record, 8, 2, 6)
    struct.pack_into("<i", record, 76, fward)
    record[88:96] = b"LTL-IEEE"
    path.write_bytes(bytes(record))
    return path


def test_engine_type_shape():
    assert pe.__all__.index("Engine") == 1
    assert pe.Engine.__module__ == "pellinorvane_engine"
    assert pe.Engine.__text_signature__ == "(kernels)"
    assert pe.Engine.__doc__ == (
        "Chart calculator over a set of JPL kernels.\n\n"
        '`Engine(["de440s.bsp", "de441_part-1.bsp"])` loads the kernels in preference order:\n'
        "each date is computed with the first kernel that covers it.")
    attributes = {n for n in vars(pe.Engine) if not n.startswith("__")}
    assert {"kernels", "coverage", "supports"} <= attributes
    with pytest.raises(TypeError):
        class Derived(pe.Engine):
            pass
    engine = pe.Engine([])
    with pytest.raises(AttributeError):
        engine.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(engine)
    assert not hasattr(engine, "__dict__")
    assert pe.Engine.supports.__text_signature__ == "($self, jd)"


def test_empty_engine():
    engine = pe.Engine([])
    assert engine.kernels == []
    assert engine.coverage is None
    assert engine.supports(2451545.0) is False


def test_excerpt_kernel_loads_from_paths_of_any_kind():
    for kernels in ([str(EXCERPT)], (EXCERPT,), [pathlib.PurePath(EXCERPT)]):
        engine = pe.Engine(kernels)
        ((name, first, last),) = engine.kernels
        assert name == "de405_2000_2030.bsp"
        assert type(first) is float and type(last) is float and first < last
        assert engine.coverage == (first, last)
        assert engine.supports(first) and engine.supports(last)
        assert not engine.supports(first - 1e-6) and not engine.supports(float("nan"))
        assert engine.kernels is not engine.kernels  # a new list on every read


def test_keyword_and_preference_order():
    engine = pe.Engine(kernels=[EXCERPT, EXCERPT])
    assert [k[0] for k in engine.kernels] == ["de405_2000_2030.bsp"] * 2


@pytest.mark.parametrize("kernels, message", [
    ({"a": 1}, "'dict' object is not an instance of 'Sequence'"),
    ({"a"}, "'set' object is not an instance of 'Sequence'"),
    (iter([]), "'list_iterator' object is not an instance of 'Sequence'"),
    (5, "'int' object is not an instance of 'Sequence'"),
    ([b"de405.bsp"], "'bytes' object is not an instance of 'str'"),
])
def test_kernel_list_type_errors(kernels, message):
    with pytest.raises(TypeError) as info:
        pe.Engine(kernels)
    assert str(info.value) == message
    assert info.value.__notes__ == ["while processing 'kernels'"]


def test_lone_text_is_refused():
    with pytest.raises(TypeError) as info:
        pe.Engine("de440s.bsp")
    assert info.value.__notes__ == ["while processing 'kernels'"]


def test_a_sequence_claiming_a_huge_length_is_read_by_iteration():
    class Claims(list):
        def __len__(self):
            return 2**62
    assert pe.Engine(Claims([EXCERPT])).kernels[0][0] == "de405_2000_2030.bsp"


def test_fspath_failure_carries_the_note():
    with pytest.raises(TypeError) as info:
        pe.Engine([3.5])
    assert info.value.__notes__ == ["while processing 'kernels'"]


@pytest.mark.parametrize("call, message", [
    (lambda: pe.Engine(), "Engine.__new__() missing 1 required positional argument: 'kernels'"),
    (lambda: pe.Engine([], []), "Engine.__new__() takes 1 positional arguments but 2 were given"),
    (lambda: pe.Engine(paths=[]), "Engine.__new__() got an unexpected keyword argument 'paths'"),
    (lambda: pe.Engine([], kernels=[]), "Engine.__new__() got multiple values for argument 'kernels'"),
    (lambda: pe.Engine([]).supports(), "Engine.supports() missing 1 required positional argument: 'jd'"),
    (lambda: pe.Engine([]).supports(1.0, 2.0),
     "Engine.supports() takes 1 positional arguments but 2 were given"),
    (lambda: pe.Engine([]).supports(when=1.0),
     "Engine.supports() got an unexpected keyword argument 'when'"),
    (lambda: pe.Engine([]).supports(1.0, jd=1.0),
     "Engine.supports() got multiple values for argument 'jd'"),
])
def test_argument_matching_of_the_class(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize("value, error", [("2451545", TypeError), (None, TypeError), (10**400, OverflowError)])
def test_supports_float_conversion_notes_the_parameter(value, error):
    with pytest.raises(error) as info:
        pe.Engine([]).supports(value)
    assert info.value.__notes__ == ["while processing 'jd'"]


def test_supports_accepts_index_and_float_objects():
    class Half:
        def __float__(self):
            return 2451545.5
    engine = pe.Engine([EXCERPT])
    assert engine.supports(2451545) and engine.supports(Half())


def test_load_errors(tmp_path):
    missing = tmp_path / "missing.bsp"
    with pytest.raises(pe.EngineError) as info:
        pe.Engine([EXCERPT, missing])
    assert str(info.value).startswith(f"{missing}: SPK I/O error: ")
    assert type(info.value) is pe.EngineError

    empty = daf_file(tmp_path / "empty.bsp")
    with pytest.raises(pe.EngineError) as info:
        pe.Engine([empty])
    assert str(info.value) == f"{empty}: malformed SPK file: kernel has no segments"

    other = daf_file(tmp_path / "other.bsp", id_word=b"DAF/PCK ")
    with pytest.raises(pe.EngineError) as info:
        pe.Engine([other])
    assert str(info.value) == f"{other}: malformed SPK file: not a DAF/SPK file"


def test_a_kernel_without_segments_as_naif_writes_it_has_no_segments(tmp_path):
    # spkopn then dafcls: the file record, an empty summary record and a name
    # record of 1000 blanks that ends the file.
    path = daf_file(tmp_path / "no_segments.bsp", fward=2)
    data = bytearray(path.read_bytes())
    data[16:76] = b"pellinorvane test kernel".ljust(60)
    struct.pack_into("<ii", data, 80, 2, 385)
    data[699:727] = b"FTPSTR:\r:\n:\r\n:\r\x00:\x81:\x10\xce:ENDFTP"
    path.write_bytes(bytes(data) + bytes(1024) + b" " * 1000)
    with pytest.raises(pe.EngineError) as info:
        pe.Engine([path])
    assert str(info.value) == f"{path}: malformed SPK file: kernel has no segments"


def test_a_path_that_is_no_regular_file_is_refused_at_once(tmp_path):
    fifo = tmp_path / "kernel.fifo"
    os.mkfifo(fifo)
    errors = {}

    def load(path):
        try:
            pe.Engine([path])
        except pe.EngineError as e:
            errors[path] = str(e)

    cases = {fifo: "not a regular file", "/dev/zero": "not a regular file",
             tmp_path: "Is a directory"}
    for path in cases:
        # In a thread, so that an open waiting for a FIFO's writer fails the
        # test instead of hanging the run.
        loader = threading.Thread(target=load, args=(path,), daemon=True)
        loader.start()
        loader.join(5)
        assert not loader.is_alive(), path
    assert errors == {path: f"{path}: SPK I/O error: {text}" for path, text in cases.items()}


# Holds a write lease on the file (as an SMB or NFS server does for a client)
# and gives it up 0.2 s after the kernel tells it another opener waits.
LEASE_HOLDER = textwrap.dedent("""
    import fcntl, os, signal, sys, threading, time
    F_SETLEASE = 1024
    broken = threading.Event()
    signal.signal(signal.SIGIO, lambda *_: broken.set())
    fd = os.open(sys.argv[1], os.O_RDWR)
    try:
        fcntl.fcntl(fd, F_SETLEASE, fcntl.F_WRLCK)
    except OSError as e:
        print("unsupported", e, flush=True)
        sys.exit(0)
    print("held", flush=True)
    broken.wait(20)
    time.sleep(0.2)
    fcntl.fcntl(fd, F_SETLEASE, fcntl.F_UNLCK)
    print("released" if broken.is_set() else "never asked", flush=True)
""")


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="leases are Linux's")
def test_a_leased_kernel_opens_once_its_lease_is_given_up(tmp_path):
    path = tmp_path / "leased.bsp"
    path.write_bytes(EXCERPT.read_bytes())
    holder = subprocess.Popen([sys.executable, "-c", LEASE_HOLDER, str(path)],
                              stdout=subprocess.PIPE, text=True)
    try:
        state = holder.stdout.readline().strip()
        if state != "held":
            pytest.skip(f"no lease here: {state}")
        start = time.monotonic()
        engine = pe.Engine([path])
        waited = time.monotonic() - start
    finally:
        rest, _ = holder.communicate(timeout=60)
    assert rest.strip() == "released"
    assert waited >= 0.15
    assert engine.coverage == pe.Engine([EXCERPT]).coverage


def test_path_with_an_embedded_nul_is_refused_before_anything_opens(tmp_path):
    # The system would open the file named by the text before the NUL.
    for path in (f"{EXCERPT}\0junk", pathlib.Path(f"{EXCERPT}\0junk")):
        with pytest.raises(ValueError) as info:
            pe.Engine([EXCERPT, path, tmp_path / "missing.bsp"])
        assert str(info.value) == "embedded null byte"
        assert info.value.__notes__ == ["while processing 'kernels'"]
    # Refused like Python's own open().
    with pytest.raises(ValueError, match="^embedded null byte$"):
        open(f"{EXCERPT}\0junk", "rb")


def test_other_threads_run_while_kernels_load():
    results = []
    threads = [threading.Thread(target=lambda: results.append(pe.Engine([EXCERPT]).coverage))
               for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 4 and len(set(results)) == 1
