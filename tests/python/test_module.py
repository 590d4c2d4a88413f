"""Module start-up, exception types, moments and julian_day."""
import datetime as dt
import threading

import pytest

import pellinorvane_engine as pe

UTC = dt.timezone.utc


def test_all_lists_the_names_in_order():
    # The names whose callables exist; each later one joins in its place.
    expected = ["__version__", "Engine", "synastry", "derived_chart", "julian_day",
                "degree_qualities", "degree_quality_table", "time_lords", "chart_dignities",
                "bazi", "zi_wei", "EngineError", "EphemerisRangeError"]
    present = [name for name in expected if hasattr(pe, name)]
    assert pe.__all__ == present
    assert pe.__version__ == "0.0.12"
    assert pe.__doc__ in ("", None)


def test_exception_types():
    assert issubclass(pe.EphemerisRangeError, pe.EngineError)
    assert issubclass(pe.EngineError, Exception)
    assert pe.EngineError.__module__ == "pellinorvane_engine"
    assert pe.EphemerisRangeError.__module__ == "pellinorvane_engine"
    assert pe.EngineError.__doc__ == "A calculation failed (malformed kernel, unsupported data)."
    assert pe.EphemerisRangeError.__doc__ == "No loaded kernel covers the requested date."
    assert pe.EngineError.__qualname__ == "EngineError"


def test_reimport_finds_the_same_types():
    import importlib
    import sys
    first = pe.EngineError
    del sys.modules["pellinorvane_engine"]
    again = importlib.import_module("pellinorvane_engine")
    assert again.EngineError is first
    assert again.EphemerisRangeError is pe.EphemerisRangeError


def test_julian_day_signature_and_doc():
    assert pe.julian_day.__text_signature__ == "(moment)"
    assert pe.julian_day.__doc__ == "Julian day of a moment, as the chart calculation uses it."
    assert pe.julian_day.__module__ == "pellinorvane_engine"
    assert pe.julian_day.__self__ is pe


@pytest.mark.parametrize("moment", [
    "2000-01-01T12:00:00Z",
    "2000-01-01 12:00:00+00:00",
    dt.datetime(2000, 1, 1, 12),
    dt.datetime(2000, 1, 1, 13, tzinfo=dt.timezone(dt.timedelta(hours=1))),
    dt.datetime(2000, 1, 1, 12, tzinfo=UTC),
], ids=["text-z", "text-blank", "naive", "aware-east", "aware-utc"])
def test_julian_day_of_j2000(moment):
    assert pe.julian_day(moment) == 2451545.0
    assert pe.julian_day(moment=moment) == 2451545.0


def test_julian_day_of_other_moments():
    assert pe.julian_day("1970-01-01T00:00:00Z") == 2440587.5
    # Microseconds count; the result is not rounded.
    assert pe.julian_day(dt.datetime(2000, 1, 1, 12, 0, 0, 1)) == 2451545.0 + 1 / 86400e6
    assert type(pe.julian_day("2024-03-01T12:00")) is float


@pytest.mark.parametrize("text", [
    "2000-01-01", "2000-01-01T12:00:00+01:00", "2000-01-01T12:00:00.1234567+01:00",
    "tomorrow", "2147483647-01-01T00:00", "", "2000-01-01T12:00\x00",
])
def test_julian_day_refuses_bad_text(text):
    with pytest.raises(ValueError) as info:
        pe.julian_day(text)
    assert str(info.value) == f"invalid UTC date-time: {text}"
    assert not getattr(info.value, "__notes__", [])


def test_text_that_cannot_be_encoded_raises_the_encoder_error():
    with pytest.raises(UnicodeEncodeError):
        pe.julian_day("2000-01-01T12:00\ud800")


@pytest.mark.parametrize("value", [dt.date(2000, 1, 1), 12.5, 2451545, None])
def test_julian_day_refuses_non_moments(value):
    with pytest.raises(AttributeError):
        pe.julian_day(value)


class FakeMoment:
    """Duck-typed date-time: any object with the fields and astimezone."""

    def __init__(self, tzinfo=None, **fields):
        self.tzinfo = tzinfo
        base = dict(year=2000, month=1, day=1, hour=12, minute=0, second=0, microsecond=0)
        base.update(fields)
        self.__dict__.update(base)

    def astimezone(self, tz):
        assert tz is UTC
        return FakeMoment(None, year=2000, month=1, day=1, hour=12)


def test_moment_duck_types():
    assert pe.julian_day(FakeMoment()) == 2451545.0
    assert pe.julian_day(FakeMoment(tzinfo="east", hour=99)) == 2451545.0


def test_moment_field_errors_pass_through():
    with pytest.raises(TypeError, match="integer"):
        pe.julian_day(FakeMoment(hour=12.0))
    broken = FakeMoment()
    del broken.microsecond
    with pytest.raises(AttributeError, match="microsecond"):
        pe.julian_day(broken)
    with pytest.raises(OverflowError):
        pe.julian_day(FakeMoment(year=2**70))
    # Fits 64 bits per field but not the moment's microsecond count.
    with pytest.raises(OverflowError):
        pe.julian_day(FakeMoment(year=300000))


def test_astimezone_error_passes_through():
    class Bad(FakeMoment):
        def astimezone(self, tz):
            raise RuntimeError("no zones here")

    with pytest.raises(RuntimeError, match="no zones here"):
        pe.julian_day(Bad(tzinfo="x"))


@pytest.mark.parametrize("call, message", [
    (lambda: pe.julian_day(), "julian_day() missing 1 required positional argument: 'moment'"),
    (lambda: pe.julian_day("a", "b"), "julian_day() takes 1 positional arguments but 2 were given"),
    (lambda: pe.julian_day(moment="2000-01-01T12:00", when=1),
     "julian_day() got an unexpected keyword argument 'when'"),
    (lambda: pe.julian_day("2000-01-01T12:00", moment="x"),
     "julian_day() got multiple values for argument 'moment'"),
    # Too many positional arguments is reported before keyword problems.
    (lambda: pe.julian_day(1, 2, when=3), "julian_day() takes 1 positional arguments but 2 were given"),
    # Keyword problems are reported before missing arguments.
    (lambda: pe.julian_day(when=3), "julian_day() got an unexpected keyword argument 'when'"),
])
def test_argument_matching(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_exception_types_are_shared_across_threads():
    seen = []

    def worker():
        try:
            pe.julian_day("nonsense")
        except ValueError:
            seen.append(pe.EngineError)

    threads = [threading.Thread(target=worker) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(seen) == 8 and all(t is pe.EngineError for t in seen)
