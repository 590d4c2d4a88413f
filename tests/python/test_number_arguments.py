"""Numbers that name no place and no time are refused by every callable before
any work starts; the edges of the ranges stay accepted, and the Chinese charts
read a longitude beyond 180 as its meridian."""
import math
import pathlib

import pytest

import pellinorvane_engine as pe
import test_bazi
import test_zi_wei

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
MOMENT = "2024-03-20T12:00:00Z"
# No kernels: any work at all would end in EphemerisRangeError, so a
# ValueError shows that the refusal came first.
EMPTY = pe.Engine([])

PLACE = {"latitude": 51.5, "longitude": 0.0}
CALLS = {
    "chart": lambda **k: EMPTY.chart(MOMENT, **{**PLACE, **k}),
    "horary": lambda **k: EMPTY.horary(MOMENT, **{**PLACE, **k}),
    "election": lambda **k: EMPTY.election(MOMENT, **{**PLACE, **k}),
    "elections": lambda **k: EMPTY.elections(MOMENT, "2024-03-21T12:00:00Z",
                                             **{**PLACE, **k}),
    "transit": lambda **k: EMPTY.transit([], MOMENT, **{**PLACE, **k}),
    "degree_qualities": lambda **k: pe.degree_qualities(**{"longitude": 10.0, **k}),
    "time_lords": lambda **k: pe.time_lords(
        MOMENT, **{"sun_longitude": 0.0, "ascendant_longitude": 0.0, **k},
        start=MOMENT, end=MOMENT),
    "bazi": lambda **k: pe.bazi(test_bazi.CALENDAR, test_bazi.BIRTH,
                                **{"longitude": 116.4, "utc_offset_minutes": 480.0, **k}),
    "zi_wei": lambda **k: pe.zi_wei(test_zi_wei.CALENDAR, test_zi_wei.BIRTH,
                                    **{"longitude": 116.4, "utc_offset_minutes": 480.0, **k}),
}
ENGINE_METHODS = ["chart", "horary", "election", "elections", "transit"]
FLOAT_PARAMS = (
    [(m, p) for m in ENGINE_METHODS for p in ("latitude", "longitude")]
    + [("degree_qualities", "longitude"), ("time_lords", "sun_longitude"),
       ("time_lords", "ascendant_longitude")]
    + [(f, p) for f in ("bazi", "zi_wei") for p in ("longitude", "utc_offset_minutes")])

REFUSALS = (
    [(c, p, v, "a finite number")
     for c, p in FLOAT_PARAMS for v in (math.nan, math.inf, -math.inf)]
    + [(m, "latitude", v, "between -90 and 90")
       for m in ENGINE_METHODS for v in (90.000001, -91, 1e308)]
    + [(f, "utc_offset_minutes", v, "between -1080 and 1080")
       for f in ("bazi", "zi_wei") for v in (1081, -1081, 1e6)])


@pytest.mark.parametrize("call, param, value, rule", REFUSALS)
def test_impossible_numbers_are_refused(call, param, value, rule):
    message = f"{param} must be {rule}, got {float(value)!r}"
    with pytest.raises(ValueError) as info:
        CALLS[call](**{param: value})
    assert str(info.value) == message
    assert info.value.__notes__ == [f"while processing '{param}'"]


def test_a_search_refuses_before_its_criteria_are_read():
    with pytest.raises(ValueError, match="^latitude must be a finite number"):
        EMPTY.elections(MOMENT, "2024-03-21T12:00:00Z", math.nan, 0.0, {"colour": 1})


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([str(EXCERPT)])


@pytest.mark.parametrize("latitude", [90, -90, 89.9999, -89.9999])
def test_latitudes_up_to_the_poles_are_charted(engine, latitude):
    assert len(engine.chart(MOMENT, latitude, 0.0)["planets"]) > 0


def test_a_chart_reads_any_finite_longitude_as_its_meridian(engine):
    assert engine.chart(MOMENT, 51.5, 540.0) == engine.chart(MOMENT, 51.5, 180.0)


@pytest.mark.parametrize("call", ["bazi", "zi_wei"])
@pytest.mark.parametrize("offset", [1080, -1080])
def test_offsets_of_eighteen_hours_are_accepted(call, offset):
    assert CALLS[call](utc_offset_minutes=offset)


@pytest.mark.parametrize("call", ["bazi", "zi_wei"])
@pytest.mark.parametrize("given, meridian", [(200.0, -160.0), (540.0, 180.0), (-200.0, 160.0),
                                             (-540.0, 180.0), (-900.0, 180.0)])
def test_chinese_charts_read_a_longitude_beyond_180_as_its_meridian(call, given, meridian):
    assert CALLS[call](longitude=given) == CALLS[call](longitude=meridian)


def test_both_ends_of_the_meridians_stay_apart():
    # 02:30 UTC with an equation of time of 3.6 minutes: 12 hours and 3.6
    # minutes later at 180 east, 12 hours less 3.6 minutes earlier at 180 west.
    east = CALLS["bazi"](longitude=180.0)
    west = CALLS["bazi"](longitude=-180.0)
    assert east["solar_time"] == "2024-05-15T14:33:36"
    assert west["solar_time"] == "2024-05-14T14:33:36"
