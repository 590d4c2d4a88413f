"""Engine.chart: parameters, the chart dict, its options and its errors."""
import datetime as dt
import json
import math
import os
import pathlib
import threading
import time

import pytest

import pellinorvane_engine as pe
from kernel_copies import with_records_ending, with_segment_changed, with_target_renamed

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
MOMENT = "2024-03-20T12:00:00Z"
LONDON = (51.5074, -0.1278)

CHART_KEYS = [
    "house_system", "zodiac_type", "ayanamsa", "ayanamsa_name", "ayanamsa_value",
    "ayanamsa_formatted", "precession_rate_arcsec_yr", "orb_settings", "planets",
    "unavailable_bodies", "houses", "aspects", "fixed_stars", "arabic_parts", "temperament",
    "lunar_status", "sect", "dignity_scheme", "receptions", "antiscia", "planetary_hours",
]
POINTS = ["Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune",
          "Pluto", "North Node", "South Node", "Chiron", "Lilith", "Ascendant", "Midheaven"]


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


@pytest.fixture(scope="module")
def chart(engine):
    return engine.chart(MOMENT, *LONDON)


def test_signature_and_doc():
    assert pe.Engine.chart.__text_signature__ == (
        '($self, moment, latitude, longitude, house_system="P", zodiac_type="tropical", '
        'ayanamsa="galcent_0sag", orb_settings=None, dignity_scheme="lilly", '
        'chinese_calendar=False)')
    assert pe.Engine.chart.__doc__ == (
        "The chart of a moment and place, as the API's chart dict; with\n"
        "`chinese_calendar`, also the Chinese calendar of the moment.")


def test_defaults_and_key_order(chart):
    assert list(chart) == CHART_KEYS
    assert chart["house_system"] == "P"
    assert chart["zodiac_type"] == "tropical"
    for key in ("ayanamsa", "ayanamsa_name", "ayanamsa_value", "ayanamsa_formatted"):
        assert chart[key] is None
    assert chart["precession_rate_arcsec_yr"] == 50.291
    assert chart["dignity_scheme"] == "lilly"
    assert [p["name"] for p in chart["planets"]] == POINTS
    assert chart["unavailable_bodies"] == []
    assert [h["house_number"] for h in chart["houses"]] == list(range(1, 13))
    # The Sun at the March equinox of 2024 (03:06 UTC) stands just past 0 Aries.
    sun = chart["planets"][0]
    assert sun["sign"] == "Aries" and 0.3 < sun["ecliptic_longitude"] < 0.5
    assert chart["sect"] == "diurnal"
    assert "chinese_calendar" not in chart
    hours = chart["planetary_hours"]
    assert hours["is_day"] is True and hours["hour_type"] == "Day"


def test_default_orb_settings_are_echoed(engine, chart):
    given = engine.chart(MOMENT, *LONDON, orb_settings=None)
    assert given["orb_settings"] == chart["orb_settings"]
    assert chart["orb_settings"]["include_minor_aspects"] is False


def test_keywords_match_positions(engine, chart):
    by_keyword = engine.chart(longitude=LONDON[1], latitude=LONDON[0], moment=MOMENT,
                              house_system="P", zodiac_type="tropical", ayanamsa="galcent_0sag",
                              orb_settings=None, dignity_scheme="lilly", chinese_calendar=False)
    assert by_keyword == chart


def test_datetime_and_text_moments_agree(engine, chart):
    aware = dt.datetime(2024, 3, 20, 13, tzinfo=dt.timezone(dt.timedelta(hours=1)))
    assert engine.chart(aware, *LONDON) == chart


@pytest.mark.parametrize("zodiac_type, sidereal", [
    (" Sidereal ", True), ("SIDEREAL", True), ("sidereal2", False), ("", False), ("tropical", False),
])
def test_zodiac_type_words(engine, zodiac_type, sidereal):
    chart = engine.chart(MOMENT, *LONDON, zodiac_type=zodiac_type)
    assert chart["zodiac_type"] == ("sidereal" if sidereal else "tropical")
    assert (chart["ayanamsa"] is not None) == sidereal


def test_sidereal_chart_subtracts_the_ayanamsa(engine, chart):
    sidereal = engine.chart(MOMENT, *LONDON, zodiac_type="sidereal", ayanamsa="lahiri")
    assert sidereal["ayanamsa"] == "lahiri"
    shift = sidereal["ayanamsa_value"]
    assert 23.5 < shift < 24.5
    for tropical_point, sidereal_point in zip(chart["planets"], sidereal["planets"]):
        difference = (tropical_point["ecliptic_longitude"] - sidereal_point["ecliptic_longitude"]) % 360
        assert math.isclose(difference, shift, abs_tol=1e-6), tropical_point["name"]


@pytest.mark.parametrize("house_system", ["placidus", "Koch", "koch", "W", "x", ""])
def test_house_system_text_is_written_back(engine, chart, house_system):
    result = engine.chart(MOMENT, *LONDON, house_system=house_system)
    assert result["house_system"] == house_system
    if house_system[:1].upper() in ("P", "X", ""):
        assert result["houses"] == chart["houses"]
    if house_system == "W":
        assert all(h["degree"] == 0 and h["minute"] == 0 for h in result["houses"])
    if house_system[:1].upper() == "K":
        # Only the first letter counts: the word computes Koch, not Placidus.
        assert result["houses"] == engine.chart(MOMENT, *LONDON, house_system="K")["houses"]
        assert result["houses"] != chart["houses"]


@pytest.mark.parametrize("scheme, word", [("Egyptian", "dorothean"), ("DOROTHEUS", "dorothean"),
                                          (" dorothean ", "dorothean"), ("other", "lilly")])
def test_dignity_scheme_words(engine, scheme, word):
    assert engine.chart(MOMENT, *LONDON, dignity_scheme=scheme)["dignity_scheme"] == word


def test_orb_settings_round_trip_through_json(engine):
    settings = {"aspect_orbs": {"conjunction": 2.5}, "planet_orbs": {7: 3}, "fixed_star_orb": 2}
    chart = engine.chart(MOMENT, *LONDON, orb_settings=settings)
    echoed = chart["orb_settings"]
    assert echoed["aspect_orbs"]["conjunction"] == 2.5
    assert echoed["fixed_star_orb"] == 2.0
    assert echoed["planet_orbs"]["7"] == 3  # json.dumps turns the integer key into text


def test_large_orb_settings_merge_in_near_linear_time(engine):
    # 120,000 keys (2 MB of JSON): json itself round-trips them in well under a
    # second; a merge that looked every key up by a scan took minutes.
    extra = {f"extra {i}": i for i in range(120_000)}
    settings = dict(extra, aspect_orbs=dict(extra, Square=5, Conjunction="8"),
                    planet_orbs=extra, fixed_star_orb=2)
    started = time.perf_counter()
    echoed = engine.chart(MOMENT, *LONDON, orb_settings=settings)["orb_settings"]
    assert time.perf_counter() - started < 10
    aspect_keys = list(echoed["aspect_orbs"])
    assert aspect_keys[:7] == ["Conjunction", "Sextile", "Square", "Trine", "Opposition",
                               "Semi-Sextile", "Quincunx"]
    assert aspect_keys[7:] == list(extra)
    assert echoed["aspect_orbs"]["Square"] == 5 and echoed["aspect_orbs"]["Conjunction"] == "8"
    assert list(echoed["planet_orbs"])[16:] == list(extra)
    assert echoed["fixed_star_orb"] == 2.0
    assert list(echoed) == ["method", "include_minor_aspects", "include_chiron",
                            "include_lilith", "aspect_orbs", "planet_orbs", "fixed_star_orb"]


def test_sunrise_search_past_either_end_of_the_kernel_falls_back(engine):
    # Four hours inside either end the chart itself is covered, but the day's
    # sunrise and sunset search runs past the kernel: it must fail there (not
    # extrapolate the last record) and the hours fall back to 06:00/18:00 UTC.
    ((_, first_jd, last_jd),) = engine.kernels
    j2000 = dt.datetime(2000, 1, 1, 12)
    for moment in (j2000 + dt.timedelta(days=last_jd - 2451545.0, hours=-4),
                   j2000 + dt.timedelta(days=first_jd - 2451545.0, hours=4)):
        hours = engine.chart(moment, *LONDON)["planetary_hours"]
        day = moment.date().isoformat()
        assert (hours["sunrise"], hours["sunset"]) == (f"{day}T06:00:00+00:00",
                                                       f"{day}T18:00:00+00:00"), moment


def test_a_later_kernel_serves_the_sunrise_search_past_the_first_ones_records(engine, tmp_path):
    # Four hours before the end of a copy whose records stop in March 2024,
    # the search runs past them. With the whole excerpt after it, the chart
    # is the excerpt's own, its planetary hours included; alone, the copy
    # gives the fixed hours.
    short = with_records_ending(EXCERPT, tmp_path / "short.bsp", 2460400.5)
    (_, last_jd) = pe.Engine([short]).coverage
    moment = dt.datetime(2000, 1, 1, 12) + dt.timedelta(days=last_jd - 2451545.0, hours=-4)
    later = pe.Engine([short, EXCERPT]).chart(moment, *LONDON)
    assert later == engine.chart(moment, *LONDON)
    day = moment.date().isoformat()
    alone = pe.Engine([short]).chart(moment, *LONDON)["planetary_hours"]
    assert (alone["sunrise"], alone["sunset"]) == (f"{day}T06:00:00+00:00",
                                                   f"{day}T18:00:00+00:00")
    assert later["planetary_hours"]["sunrise"] != alone["sunrise"]


def test_a_first_kernel_whose_sun_cannot_be_read_keeps_the_fixed_hours(tmp_path):
    # Later kernels serve the sunrise search only where the first one's
    # records run out: a Sun it does not read (here in another frame) leaves
    # the fixed hours, as the chart on that kernel has no Sun.
    framed = with_segment_changed(EXCERPT, tmp_path / "framed.bsp", 10, frame=17)
    hours = pe.Engine([framed, EXCERPT]).chart("2024-03-20T12:00:00Z", *LONDON)["planetary_hours"]
    assert (hours["sunrise"], hours["sunset"]) == ("2024-03-20T06:00:00+00:00",
                                                   "2024-03-20T18:00:00+00:00")


def test_orb_settings_errors(engine):
    with pytest.raises(ValueError) as info:
        engine.chart(MOMENT, *LONDON, orb_settings={"aspect_orbs": {"trine": float("nan")}})
    assert str(info.value).startswith("expected value at line 1 column")
    with pytest.raises(TypeError, match="Object of type datetime is not JSON serializable"):
        engine.chart(MOMENT, *LONDON, orb_settings={"when": dt.datetime(2000, 1, 1)})
    deep = []
    for _ in range(200):
        deep = [deep]
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        engine.chart(MOMENT, *LONDON, orb_settings=deep)
    # An engine refusal is ValueError with the bare message.
    with pytest.raises(ValueError) as info:
        engine.chart(MOMENT, *LONDON, orb_settings={"aspect_orbs": 5})
    assert str(info.value) == "aspect_orbs must be an object, got 5"
    with pytest.raises(ValueError) as info:
        engine.chart(MOMENT, *LONDON, orb_settings={"fixed_star_orb": "wide"})
    assert str(info.value) == "not a number: wide"
    # A value that is not an object leaves the defaults in force.
    assert engine.chart(MOMENT, *LONDON, orb_settings=[1, 2]) == engine.chart(MOMENT, *LONDON)


def test_conversion_order_and_notes(engine):
    # Plain parameters first: the latitude is reported before the moment.
    with pytest.raises(TypeError) as info:
        engine.chart("not a moment", "north", 0.0)
    assert info.value.__notes__ == ["while processing 'latitude'"]
    with pytest.raises(TypeError) as info:
        engine.chart(MOMENT, 0.0, 0.0, house_system=None)
    assert info.value.__notes__ == ["while processing 'house_system'"]
    assert str(info.value) == "'None' is not an instance of 'str'"
    with pytest.raises(TypeError) as info:
        engine.chart(MOMENT, 0.0, 0.0, chinese_calendar=None)
    assert str(info.value) == "'None' is not an instance of 'bool'"
    assert info.value.__notes__ == ["while processing 'chinese_calendar'"]
    with pytest.raises(TypeError) as info:
        engine.chart(MOMENT, 0.0, 0.0, chinese_calendar=1)
    assert str(info.value) == "'int' object is not an instance of 'bool'"
    with pytest.raises(TypeError) as info:
        engine.chart(MOMENT, 0.0, 0.0, zodiac_type=5)
    assert str(info.value) == "'int' object is not an instance of 'str'"
    assert info.value.__notes__ == ["while processing 'zodiac_type'"]
    with pytest.raises(ValueError, match="invalid UTC date-time: yesterday"):
        engine.chart("yesterday", 0.0, 0.0)


@pytest.mark.parametrize("call, message", [
    (lambda e: e.chart(), "Engine.chart() missing 3 required positional arguments: "
                          "'moment', 'latitude', and 'longitude'"),
    (lambda e: e.chart(MOMENT), "Engine.chart() missing 2 required positional arguments: "
                                "'latitude' and 'longitude'"),
    (lambda e: e.chart(MOMENT, 1.0), "Engine.chart() missing 1 required positional argument: "
                                     "'longitude'"),
    (lambda e: e.chart(*range(10)),
     "Engine.chart() takes from 3 to 9 positional arguments but 10 were given"),
    (lambda e: e.chart(MOMENT, 1.0, 2.0, place="x"),
     "Engine.chart() got an unexpected keyword argument 'place'"),
    (lambda e: e.chart(MOMENT, 1.0, 2.0, latitude=3.0),
     "Engine.chart() got multiple values for argument 'latitude'"),
])
def test_argument_matching(engine, call, message):
    with pytest.raises(TypeError) as info:
        call(engine)
    assert str(info.value) == message


def test_unbound_calls_count_arguments_without_self(engine):
    with pytest.raises(TypeError) as info:
        pe.Engine.supports(engine, 1.0, 2.0)
    assert str(info.value) == "Engine.supports() takes 1 positional arguments but 2 were given"
    with pytest.raises(TypeError) as info:
        pe.Engine.__new__(pe.Engine, [], [])
    assert str(info.value) == "Engine.__new__() takes 1 positional arguments but 2 were given"


def test_no_kernels_raise_ephemeris_range_error():
    with pytest.raises(pe.EphemerisRangeError) as info:
        pe.Engine([]).chart("2000-01-01T12:00:00Z", 0.0, 0.0)
    assert str(info.value) == "JD 2451545.0 cannot be computed: no ephemeris loaded"


def test_orb_settings_are_refused_before_any_position_is_sought():
    # The merge runs before the sky: a bad object is a ValueError even
    # where no kernel could serve the moment.
    with pytest.raises(ValueError) as info:
        pe.Engine([]).chart("2000-01-01T12:00:00Z", 0.0, 0.0, orb_settings={"planet_orbs": []})
    assert str(info.value) == "planet_orbs must be an object, got []"


def test_moment_outside_the_kernel(engine):
    with pytest.raises(pe.EphemerisRangeError) as info:
        engine.chart("1990-01-01T00:00:00Z", 0.0, 0.0)
    first, last = engine.coverage
    assert str(info.value) == (
        f"JD 2447892.5 is outside the loaded ephemeris coverage (JD {first:.1f} to {last:.1f})")


def test_threads_give_the_same_charts(engine):
    moments = [f"20{y:02d}-0{m}-1{m}T0{m}:30:00Z" for y in range(1, 29, 3) for m in range(1, 10, 4)]
    expected = [engine.chart(m, 40.7, -74.0) for m in moments]
    results = [None] * len(moments)

    def worker(offset):
        for i in range(offset, len(moments), 4):
            results[i] = engine.chart(moments[i], 40.7, -74.0)

    threads = [threading.Thread(target=worker, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == expected


def test_result_is_plain_json(chart):
    assert json.loads(json.dumps(chart)) == chart


def read_calls():
    """The read system calls this process has made (Linux /proc/self/io)."""
    with open("/proc/self/io") as f:
        for line in f:
            if line.startswith("syscr:"):
                return int(line.split()[1])
    raise LookupError("no syscr line")


@pytest.mark.skipif(not pathlib.Path("/proc/self/io").exists(), reason="needs /proc/self/io")
def test_a_chart_reads_each_kernel_record_once(engine):
    # A chart touches a dozen or two kernel records; each is read once per
    # call, however many evaluations need it.
    engine.chart(MOMENT, *LONDON)
    first = read_calls()
    idle = read_calls() - first  # the reads of read_calls itself
    for moment, place in [(MOMENT, LONDON), ("2003-11-23T22:50:00Z", (69.65, 18.96)),
                          ("2029-06-30T05:00:00Z", (-33.87, 151.21))]:
        before = read_calls()
        engine.chart(moment, *place)
        assert read_calls() - before - idle <= 40


def aged_copy(path):
    """A copy of the excerpt at `path`, modified an hour back, so that any
    later write gives it another modification time."""
    path.write_bytes(EXCERPT.read_bytes())
    hour_ago = time.time() - 3600
    os.utime(path, (hour_ago, hour_ago))
    return path


def every_call(engine):
    """The six calls that read kernels, as functions of no argument."""
    natal = [{"name": "Sun", "ecliptic_longitude": 10.0}]
    return [
        lambda: engine.chart(MOMENT, *LONDON),
        lambda: engine.chart(MOMENT, *LONDON, chinese_calendar=True),
        lambda: engine.transit(natal, MOMENT, *LONDON),
        lambda: engine.horary(MOMENT, *LONDON, quesited_house=7),
        lambda: engine.election(MOMENT, *LONDON),
        lambda: engine.elections("2024-03-20T00:00:00Z", "2024-03-21T00:00:00Z", *LONDON),
    ]


def test_a_kernel_cut_short_after_loading_fails_every_call(tmp_path):
    # Every record read comes up short: each call raises the loader's form of
    # the error, naming the file, instead of a result without its bodies.
    path = tmp_path / "cut.bsp"
    path.write_bytes(EXCERPT.read_bytes())
    engine = pe.Engine([path])
    with open(path, "r+b") as f:
        f.truncate(EXCERPT.stat().st_size // 2)
    for call in every_call(engine) * 2:
        with pytest.raises(pe.EngineError) as info:
            call()
        assert str(info.value) == f"{path}: SPK I/O error: unexpected end of file"


def test_a_kernel_rewritten_in_place_fails_every_call(tmp_path):
    # Bytes written into the open file (cp, curl -o, wget -O) leave the
    # engine's segment directory pointing at other numbers: each call raises
    # naming the file instead of answering with wrong positions.
    data = EXCERPT.read_bytes()
    records, shift = 3072, 8192  # the file record and summaries lie before byte 3072
    shifted = data[:records] + data[records + shift:] + data[records:records + shift]
    rewrites = {
        "shifted": shifted,
        "zeroed": data[:records] + bytes(len(data) - records),
        "larger": shifted + bytes(65536),
    }
    for name, rewrite in rewrites.items():
        path = aged_copy(tmp_path / f"{name}.bsp")
        engine = pe.Engine([path])
        path.write_bytes(rewrite)
        for call in every_call(engine):
            with pytest.raises(pe.EngineError) as info:
                call()
            assert str(info.value) == f"{path}: SPK I/O error: file changed since it was opened"


def test_a_kernel_renamed_over_or_removed_keeps_its_answers(tmp_path):
    # Both leave the opened file as it was.
    renamed = aged_copy(tmp_path / "renamed.bsp")
    removed = aged_copy(tmp_path / "removed.bsp")
    engines = [pe.Engine([renamed]), pe.Engine([removed])]
    before = [[call() for call in every_call(engine)] for engine in engines]
    other = tmp_path / "other.bsp"
    other.write_bytes(bytes(EXCERPT.stat().st_size))
    os.replace(other, renamed)
    removed.unlink()
    assert [[call() for call in every_call(engine)] for engine in engines] == before


def test_a_kernel_without_a_body_still_charts(tmp_path):
    engine = pe.Engine([with_target_renamed(EXCERPT, tmp_path / "no_pluto.bsp", 9, 3009)])
    chart = engine.chart(MOMENT, *LONDON)
    assert chart["unavailable_bodies"] == ["Pluto"]
    assert [p["name"] for p in chart["planets"]] == [p for p in POINTS if p != "Pluto"]


def outcome(call):
    """A call's result, or the type and text of what it raised."""
    try:
        return call()
    except Exception as error:
        return type(error), str(error)


@pytest.mark.parametrize("body, frame, unavailable", [
    (301, 17, ["Moon"]),  # ECLIPJ2000
    (4, 2, ["Mars"]),  # B1950
    (10, 17, sorted(POINTS[:10])),  # the Sun deflects the light of every body
])
def test_a_segment_in_another_frame_is_left_out_as_one_of_another_type(
        tmp_path, body, frame, unavailable):
    engines = []
    for folder, changes in (("framed", {"frame": frame}), ("typed", {"data_type": 13})):
        (tmp_path / folder).mkdir()
        copy = with_segment_changed(EXCERPT, tmp_path / folder / "de405.bsp", body, **changes)
        engines.append(pe.Engine([copy]))
    assert engines[0].chart(MOMENT, *LONDON)["unavailable_bodies"] == unavailable
    framed, typed = ([outcome(call) for call in every_call(engine)] for engine in engines)
    # A call that fails for the segment names its frame where the other names its type.
    assert framed == [(r[0], r[1].replace("segment type 13", f"frame {frame}"))
                      if isinstance(r, tuple) else r for r in typed]
