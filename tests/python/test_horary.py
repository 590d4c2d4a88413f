"""Engine.horary: parameters, the horary dict after the chart's keys, and its errors."""
import pathlib
import threading

import pytest

import pellinorvane_engine as pe
from kernel_copies import with_target_renamed

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
MOMENT = "2024-03-20T12:00:00Z"
LONDON = (51.5074, -0.1278)

HORARY_DATA_KEYS = ["planetary_hours", "ascendant_sign", "ascendant_degree",
                    "traditional_asc_ruler", "modern_asc_ruler", "is_radical", "strictures",
                    "moon_status", "judgment"]
JUDGMENT_KEYS = ["quesited_house", "querent", "co_significator", "quesited", "same_significator",
                 "perfection", "moon_perfection", "prohibition", "refranation", "translation",
                 "collection", "receptions"]
MOON_STATUS_KEYS = ["void_of_course", "degrees_to_next_sign", "hours_to_next_sign", "next_sign",
                    "speed_status", "applying_aspects", "next_applying_aspect", "last_aspect",
                    "separating_aspects"]
SIGNS = ["Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio",
         "Sagittarius", "Capricorn", "Aquarius", "Pisces"]
RULERS = ["Mars", "Venus", "Mercury", "Moon", "Sun", "Mercury", "Venus", "Mars", "Jupiter",
          "Saturn", "Saturn", "Jupiter"]


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


def without_moon(source, target):
    """A copy of a DAF/SPK kernel whose Moon segments name another body."""
    return with_target_renamed(source, target, 301, 3301)


def test_signature_and_doc():
    assert pe.Engine.horary.__text_signature__ == (
        '($self, moment, latitude, longitude, house_system="P", zodiac_type="tropical", '
        'ayanamsa="galcent_0sag", orb_settings=None, dignity_scheme="lilly", '
        'quesited_house=None, chinese_calendar=False)')
    assert pe.Engine.horary.__doc__ == (
        "A chart with its horary analysis under the `horary_data` key; `quesited_house`\n"
        "(1-12) is the house of the matter asked about.")
    methods = [name for name in vars(pe.Engine) if not name.startswith("_")]
    assert methods.index("horary") == methods.index("chart") + 1


@pytest.mark.parametrize("options", [
    {},
    {"house_system": "W", "dignity_scheme": "ptolemy"},
    {"zodiac_type": "sidereal", "ayanamsa": "lahiri"},
    # Unknown words fall back as they do for the chart.
    {"house_system": "?", "zodiac_type": "Tropical ", "ayanamsa": "no such", "dignity_scheme": "x"},
    {"orb_settings": {"method": "moiety"}},
    {"chinese_calendar": True},
])
def test_the_chart_part_is_the_chart(engine, options):
    horary = engine.horary(MOMENT, *LONDON, quesited_house=7, **options)
    chart = engine.chart(MOMENT, *LONDON, **options)
    data = horary.pop("horary_data")
    assert horary == chart
    assert list(horary) == list(chart)
    assert list(data) == HORARY_DATA_KEYS
    assert data["planetary_hours"] == chart["planetary_hours"]
    assert list(data["judgment"]) == JUDGMENT_KEYS
    assert list(data["moon_status"]) == MOON_STATUS_KEYS


def planet(chart, name):
    return next(p for p in chart["planets"] if p["name"] == name)


def test_ascendant_rulers_and_strictures_follow_the_chart(engine):
    for day in range(1, 29, 3):
        for hour in (1, 9, 17):
            r = engine.horary(f"2024-05-{day:02d}T{hour:02d}:30:00Z", *LONDON, quesited_house=10)
            data = r["horary_data"]
            asc = planet(r, "Ascendant")
            assert data["ascendant_sign"] == asc["sign"]
            assert data["ascendant_degree"] == f"{asc['degree']}° {asc['minute']}' {asc['sign']}"
            assert data["traditional_asc_ruler"] == RULERS[SIGNS.index(asc["sign"])]
            codes = [s["code"] for s in data["strictures"]]
            assert ("EARLY_ASC" in codes) == (asc["degree"] < 3)
            assert ("LATE_ASC" in codes) == (asc["degree"] > 26)
            moon = planet(r, "Moon")
            assert ("MOON_LATE_DEGREES" in codes) == (moon["degree"] > 26)
            assert ("MOON_VIA_COMBUSTA" in codes) == (195 <= moon["ecliptic_longitude"] < 225)
            status = data["moon_status"]
            assert ("MOON_VOC" in codes) == status["void_of_course"]
            assert status["next_sign"] == SIGNS[(int(moon["ecliptic_longitude"] // 30) + 1) % 12]
            judgment = data["judgment"]
            assert judgment["querent"] == data["traditional_asc_ruler"]
            cusp = r["houses"][9]["ecliptic_longitude"]
            assert judgment["quesited"] == RULERS[int(cusp // 30) % 12]
            assert judgment["quesited_house"] == 10


def closed_form_days(a, b):
    """Days until two bodies perfect an aspect before either leaves its sign."""
    d = a["speed"] - b["speed"]
    if abs(d) < 1e-9:
        return None

    def exit_days(p):
        r = p["ecliptic_longitude"] % 30
        v = p["speed"]
        return (30 - r) / v if v > 0 else r / -v if v < 0 else float("inf")

    limit = min(exit_days(a), exit_days(b))
    g = a["ecliptic_longitude"] - b["ecliptic_longitude"]
    s = 1 if d > 0 else -1
    best = None
    for angle in (0, 0, 60, -60, 90, -90, 120, -120, 180, -180):
        t = ((angle - g) * s) % 360 / abs(d)
        if 1e-9 < t < limit and (best is None or t < best):
            best = t
    return best


def test_perfections_agree_with_the_linear_motion_model(engine):
    found = 0
    for month in range(1, 13):
        for house in (7, 10, 11):
            r = engine.horary(f"2023-{month:02d}-11T10:00:00Z", 40.0, -3.7, quesited_house=house)
            j = r["horary_data"]["judgment"]
            if j["quesited"] is None or j["same_significator"]:
                continue
            days = closed_form_days(planet(r, j["querent"]), planet(r, j["quesited"]))
            if days is None:
                assert j["perfection"] is None
                continue
            found += 1
            assert j["perfection"]["days"] == round(days, 2)
            assert j["prohibition"] is None or j["prohibition"]["days"] <= j["perfection"]["days"]
            if j["refranation"] is not None:
                assert j["refranation"]["planet"] in (j["querent"], j["quesited"])
                assert j["refranation"]["days"] <= j["perfection"]["days"] + 0.1
            assert j["translation"] == [] and j["collection"] == []
    assert found > 0


def test_mercury_refranates_before_its_april_2024_station(engine):
    # Virgo rising over Madrid: the querent Mercury, nearly stationary late in
    # Aries, waits for the Sun (ruling the 12th) to reach him in 18.7 days.
    # Mercury turns retrograde on 2024-04-01 near 22:14 UT (published
    # almanac times), 1.26 days on; the search steps by 18.73 / 60 days, and
    # the hour after its 4th sample (1.249 days) already holds the turn.
    r = engine.horary("2024-03-31T16:00:00Z", 40.4, -3.7, quesited_house=12)
    j = r["horary_data"]["judgment"]
    assert (j["querent"], j["quesited"]) == ("Mercury", "Sun")
    assert j["perfection"]["applying"] == "Sun" and j["perfection"]["aspect"] == "Conjunction"
    assert j["refranation"] == {"planet": "Mercury", "aspect": "Conjunction", "days": 1.2}


@pytest.mark.parametrize("house, expected", [(None, None), (0, 0), (13, 13), (255, 255)])
def test_houses_outside_1_to_12_leave_no_quesited(engine, house, expected):
    j = engine.horary(MOMENT, *LONDON, quesited_house=house)["horary_data"]["judgment"]
    assert j["quesited_house"] == expected
    assert j["quesited"] is None and j["same_significator"] is False
    assert j["perfection"] is None and j["moon_perfection"] is None
    assert j["translation"] == [] and j["collection"] == [] and j["receptions"] == []


def test_quesited_house_defaults_to_none(engine):
    assert engine.horary(MOMENT, *LONDON) == engine.horary(MOMENT, *LONDON, quesited_house=None)


@pytest.mark.parametrize("value, error", [(300, OverflowError), (-1, OverflowError),
                                          (256, OverflowError), ("7", TypeError),
                                          (7.0, TypeError)])
def test_quesited_house_conversion_errors(engine, value, error):
    with pytest.raises(error) as raised:
        engine.horary(MOMENT, *LONDON, quesited_house=value)
    assert raised.value.__notes__ == ["while processing 'quesited_house'"]


def test_plain_parameters_come_first_in_order(engine):
    with pytest.raises(TypeError) as raised:
        engine.horary("not a date", "north", *LONDON[1:])
    assert raised.value.__notes__ == ["while processing 'latitude'"]
    with pytest.raises(OverflowError) as raised:
        engine.horary("not a date", *LONDON, quesited_house=300, chinese_calendar="yes")
    assert raised.value.__notes__ == ["while processing 'quesited_house'"]
    with pytest.raises(TypeError) as raised:
        engine.horary(MOMENT, *LONDON, house_system=None)
    assert raised.value.__notes__ == ["while processing 'house_system'"]
    with pytest.raises(ValueError, match="invalid UTC date-time: not a date"):
        engine.horary("not a date", *LONDON, quesited_house=7)


def test_argument_matching(engine):
    with pytest.raises(TypeError, match=r"Engine\.horary\(\) missing 1 required positional "
                                        r"argument: 'longitude'"):
        engine.horary(MOMENT, 51.5)
    with pytest.raises(TypeError, match=r"Engine\.horary\(\) got an unexpected keyword "
                                        r"argument 'house'"):
        engine.horary(MOMENT, *LONDON, house=7)
    with pytest.raises(TypeError, match=r"takes from 3 to 10 positional arguments but 11 were"):
        engine.horary(MOMENT, *LONDON, "P", "tropical", "lahiri", None, "lilly", 7, False, 1)


def test_engine_errors(engine, tmp_path):
    with pytest.raises(pe.EphemerisRangeError,
                       match=r"^JD .* cannot be computed: no ephemeris loaded"):
        pe.Engine([]).horary(MOMENT, *LONDON, quesited_house=7)
    with pytest.raises(pe.EphemerisRangeError):
        engine.horary("2100-01-01T00:00:00Z", *LONDON, quesited_house=7)
    with pytest.raises(ValueError, match="^not a number: wide$"):
        engine.horary(MOMENT, *LONDON, orb_settings={"aspect_orbs": {"Trine": "wide"}})
    moonless = pe.Engine([without_moon(EXCERPT, tmp_path / "moonless.bsp")])
    assert "Moon" in moonless.chart(MOMENT, *LONDON)["unavailable_bodies"]
    with pytest.raises(ValueError) as raised:
        moonless.horary(MOMENT, *LONDON, quesited_house=7)
    assert str(raised.value) == "chart has no Moon"


def test_threads_share_an_engine(engine):
    moments = [f"2025-0{m}-15T08:00:00Z" for m in range(1, 10)]
    expected = [engine.horary(m, *LONDON, quesited_house=7) for m in moments]
    results = [None] * 4

    def work(k):
        results[k] = [engine.horary(m, *LONDON, quesited_house=7) for m in moments]

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)
