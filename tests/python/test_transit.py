"""Engine.transit: parameters, conversion order, the result and its errors."""
import pathlib
import threading

import pytest

import pellinorvane_engine as pe

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
NATAL_MOMENT = "1990-01-01T00:00:00Z"
MOMENT = "2024-06-01T00:00:00Z"
LONDON = (51.5074, -0.1278)
KEYS = ["transit_planets", "transit_houses", "cross_aspects", "transit_datetime", "transit_lat",
        "transit_lon", "zodiac_type", "ayanamsa", "ayanamsa_name", "ayanamsa_value",
        "ayanamsa_formatted"]


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


@pytest.fixture(scope="module")
def natal(engine):
    chart = engine.chart("2010-07-04T15:30:00Z", 40.7128, -74.006)
    return chart["planets"]


def test_signature_and_doc():
    assert pe.Engine.transit.__text_signature__ == (
        '($self, natal_planets, moment, latitude, longitude, house_system="P", '
        'zodiac_type="tropical", ayanamsa="galcent_0sag", orb_settings=None, '
        'dignity_scheme="lilly")')
    assert pe.Engine.transit.__doc__ == (
        "The sky at `moment` and place, with its cross-aspects to `natal_planets`.")


def test_result_against_the_chart_of_the_moment(engine, natal):
    result = engine.transit(natal, MOMENT, *LONDON)
    assert list(result) == KEYS
    chart = engine.chart(MOMENT, *LONDON)
    # The transit chart is the chart of the moment without its planetary hour.
    assert result["transit_planets"] == chart["planets"]
    assert result["transit_houses"] == chart["houses"]
    assert result["transit_planets"][-2]["name"] == "Ascendant"
    assert result["transit_planets"][-1]["name"] == "Midheaven"
    assert result["transit_datetime"] == "2024-06-01T00:00:00+00:00"
    assert (result["transit_lat"], result["transit_lon"]) == LONDON
    assert result["zodiac_type"] == "tropical" and result["ayanamsa"] is None
    # Transit points are the overlay, natal points the base; each pair is
    # the synastry of the two lists.
    as_list = [{"name": p["name"], "ecliptic_longitude": p["ecliptic_longitude"]}
               for p in chart["planets"]]
    assert result["cross_aspects"] == pe.synastry(natal, as_list)["cross_aspects"]
    assert all(a["body1_source"] == "overlay" and a["body2_source"] == "base"
               for a in result["cross_aspects"])
    assert any(a["body1"] in ("Ascendant", "Midheaven") for a in result["cross_aspects"])


def test_sidereal_and_options(engine, natal):
    result = engine.transit(natal, MOMENT, *LONDON, house_system="W", zodiac_type="sidereal",
                            ayanamsa="lahiri", orb_settings={"method": "plain"},
                            dignity_scheme="dorothean")
    chart = engine.chart(MOMENT, *LONDON, house_system="W", zodiac_type="sidereal",
                         ayanamsa="lahiri", orb_settings={"method": "plain"},
                         dignity_scheme="dorothean")
    assert result["transit_planets"] == chart["planets"]
    assert result["transit_houses"] == chart["houses"]
    for key in ("zodiac_type", "ayanamsa", "ayanamsa_name", "ayanamsa_value",
                "ayanamsa_formatted"):
        assert result[key] == chart[key]
    # The plain method: every allowed orb is the aspect's own orb.
    orbs = {"Conjunction": 8.0, "Sextile": 6.0, "Square": 7.0, "Trine": 8.0,
            "Opposition": 8.0, "Semi-Sextile": 2.5, "Quincunx": 3.0}
    assert all(a["max_orb"] == orbs[a["aspect_type"]] for a in result["cross_aspects"])


def test_natal_list_forms(engine):
    natal = [{"name": "Sun", "ecliptic_longitude": "100.5", "extra": [1, 2]},
             {"name": "Far", "ecliptic_longitude": 100.5 + 720}]
    result = engine.transit(natal, MOMENT, *LONDON)
    assert {a["body2"] for a in result["cross_aspects"]} <= {"Sun", "Far"}
    by_pair = {(a["body1"], a["body2"]): a for a in result["cross_aspects"]}
    for (body1, body2), aspect in by_pair.items():
        if body2 == "Far":
            assert by_pair[(body1, "Sun")]["orb"] == aspect["orb"]
    empty = engine.transit([], MOMENT, *LONDON)
    assert empty["cross_aspects"] == [] and len(empty["transit_planets"]) == 16


@pytest.mark.parametrize("natal, message", [
    (None, "planets must be a list"),
    ({"Sun": 1}, "planets must be a list"),
    ([3], "every planet needs a name"),
    ([{"name": "Moon"}], "Moon has no ecliptic_longitude"),
    ([{"name": "Moon", "ecliptic_longitude": "abc"}], "not a number: abc"),
])
def test_natal_list_errors_come_before_any_position(natal, message):
    empty = pe.Engine([])
    with pytest.raises(ValueError) as info:
        empty.transit(natal, MOMENT, *LONDON)
    assert str(info.value) == message
    with pytest.raises(pe.EphemerisRangeError, match=r"^JD .* cannot be computed: no ephemeris"):
        empty.transit([], MOMENT, *LONDON)


def test_conversion_order(engine):
    # Plain parameters first, then natal_planets, then the moment, then the
    # orb settings.
    with pytest.raises(TypeError) as info:
        engine.transit(object(), "not a moment", "north", 0.0)
    assert info.value.__notes__ == ["while processing 'latitude'"]
    with pytest.raises(TypeError, match="not JSON serializable"):
        engine.transit(object(), "not a moment", *LONDON)
    with pytest.raises(ValueError, match="invalid UTC date-time: not a moment"):
        engine.transit([], "not a moment", *LONDON, orb_settings={"x": object()})
    with pytest.raises(ValueError) as info:
        engine.transit([], MOMENT, *LONDON, orb_settings={"aspect_orbs": 5})
    assert str(info.value) == "aspect_orbs must be an object, got 5"
    with pytest.raises(TypeError) as info:
        engine.transit([], MOMENT, *LONDON, dignity_scheme=None)
    assert info.value.__notes__ == ["while processing 'dignity_scheme'"]
    with pytest.raises(TypeError, match=r"Engine.transit\(\) missing 1 required positional "
                                        r"argument: 'longitude'"):
        engine.transit([], MOMENT, 0.0)
    deep = []
    for _ in range(200):
        deep = [deep]
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        engine.transit(deep, MOMENT, *LONDON)


def test_outside_the_kernel(engine):
    with pytest.raises(pe.EphemerisRangeError, match="outside the loaded ephemeris coverage"):
        engine.transit([], "1950-01-01T00:00:00Z", *LONDON)


def test_threads_share_one_engine(engine, natal):
    moments = [f"2024-0{m}-15T06:00:00Z" for m in range(1, 9)]
    expected = [engine.transit(natal, m, *LONDON) for m in moments]
    results = [None] * len(moments)

    def run(i):
        for _ in range(3):
            results[i] = engine.transit(natal, moments[i], *LONDON)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(moments))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == expected
