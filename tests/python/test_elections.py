"""Engine.elections: parameters, span rules, the walk's counts and windows, and
agreement of the kept windows with single elections."""
import datetime as dt
import pathlib
import threading

import pytest

import pellinorvane_engine as pe

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
START = dt.datetime(2024, 3, 1)
LONDON = (51.5074, -0.1278)
RESULT_KEYS = ["start", "end", "windows", "evaluated", "excluded", "criteria"]
WINDOW_KEYS = ["start", "end", "best", "score", "verdict", "factors"]
EXCLUDED_KEYS = ["void_moon", "mercury_retrograde", "venus_retrograde", "night",
                 "outside_hours"]


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


def moment_of_jd(jd):
    return dt.datetime(2000, 1, 1, 12) + dt.timedelta(days=jd - 2451545.0)


def test_signature_and_doc():
    assert pe.Engine.elections.__text_signature__ == (
        '($self, start, end, latitude, longitude, criteria=None, house_system="P", '
        'zodiac_type="tropical", ayanamsa="galcent_0sag")')
    assert pe.Engine.elections.__doc__ == (
        "The best electional windows from `start` to `end` at a place.")


@pytest.fixture(scope="module")
def two_days(engine):
    return engine.elections(START, START + dt.timedelta(days=2), *LONDON,
                            {"min_score": 50, "max_results": 50})


def test_result_shape(two_days):
    r = two_days
    assert list(r) == RESULT_KEYS
    assert r["start"] == "2024-03-01T00:00:00+00:00"
    assert r["end"] == "2024-03-03T00:00:00+00:00"
    assert list(r["excluded"]) == EXCLUDED_KEYS
    assert r["criteria"] == {
        "purpose": "general", "avoid_void_moon": True, "avoid_mercury_retrograde": False,
        "avoid_venus_retrograde": False, "daytime_only": False, "local_hours": None,
        "step_minutes": 10, "min_score": 50.0, "max_results": 50, "natal": False}
    assert r["windows"]
    scores = [w["score"] for w in r["windows"]]
    assert scores == sorted(scores, reverse=True)
    for w in r["windows"]:
        assert list(w) == WINDOW_KEYS
        assert w["start"] <= w["best"] <= w["end"]
    # Windows never overlap, and every step is counted once.
    spans = sorted((w["start"], w["end"]) for w in r["windows"])
    assert all(a[1] < b[0] for a, b in zip(spans, spans[1:]))
    assert r["evaluated"] == 289


def test_kept_windows_agree_with_single_elections(engine, two_days):
    # The final assessment of a window uses exact positions, so its factors
    # and score are those of Engine.election at its best moment.
    criteria = {"min_score": 50, "max_results": 50}
    for w in two_days["windows"]:
        single = engine.election(w["best"], *LONDON, criteria)["election_data"]
        assert (w["score"], w["verdict"], w["factors"]) == (
            single["score"], single["verdict"], single["factors"]), w["best"]


@pytest.mark.parametrize("start, end, message", [
    ("0000-01-01T00:00:00Z", "294000-01-01T00:00:00Z", "a search spans at most 92 days"),
    ("294000-01-01T00:00:00Z", "0000-01-01T00:00:00Z", "the search must end after it starts"),
])
def test_moments_over_2_63_microseconds_apart_keep_the_order_of_the_span(start, end, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        pe.Engine([]).elections(start, end, 0.0, 0.0)


def test_default_criteria_and_none_agree(engine):
    end = START + dt.timedelta(hours=6)
    plain = engine.elections(START, end, *LONDON)
    assert engine.elections(START, end, *LONDON, None) == plain
    assert engine.elections(START, end, *LONDON, criteria={}) == plain


def test_span_rules(engine):
    with pytest.raises(ValueError, match="^the search must end after it starts$"):
        engine.elections(START, START, *LONDON)
    with pytest.raises(ValueError, match="^the search must end after it starts$"):
        engine.elections(START, START - dt.timedelta(days=1), *LONDON)
    with pytest.raises(ValueError, match="^a search spans at most 92 days$"):
        engine.elections(START, START + dt.timedelta(days=92, microseconds=1), *LONDON)
    # The span rules come before any astronomy, even without kernels.
    with pytest.raises(ValueError, match="^a search spans at most 92 days$"):
        pe.Engine([]).elections(START, START + dt.timedelta(days=93), *LONDON)
    with pytest.raises(pe.EphemerisRangeError, match="no ephemeris loaded"):
        pe.Engine([]).elections(START, START + dt.timedelta(days=1), *LONDON)
    # Criteria come first of all.
    with pytest.raises(ValueError, match="^election criteria: unknown field `colour`"):
        engine.elections("not a date", START, *LONDON, {"colour": 1})
    with pytest.raises(ValueError, match="^local_hours needs"):
        engine.elections(START, START, *LONDON, {"local_hours": [3, 3]})


def test_one_microsecond_span_is_one_step(engine):
    r = engine.elections(START, START + dt.timedelta(microseconds=1), *LONDON, {"min_score": 0})
    counted = r["evaluated"] + r["excluded"]["night"] + r["excluded"]["outside_hours"]
    assert counted == 1
    if r["windows"]:
        (w,) = r["windows"]
        assert w["start"] == w["end"] == w["best"] == "2024-03-01T00:00:00+00:00"


@pytest.mark.parametrize("windows", [2**63, 2**64 - 1])
def test_max_results_takes_every_unsigned_64_bit_integer(engine, windows):
    r = engine.elections(START, START + dt.timedelta(microseconds=1), *LONDON,
                         {"max_results": windows})
    assert r["criteria"]["max_results"] == 50


@pytest.mark.parametrize("windows, found", [
    (2**64, "1.8446744073709552e+19"), (2**64 + 1, "1.8446744073709552e+19"),
    (1e19, "1e+19"), (1.8446744073709552e+19, "1.8446744073709552e+19")])
def test_max_results_beyond_64_bits_or_a_float_is_refused(engine, windows, found):
    with pytest.raises(ValueError) as info:
        engine.elections(START, START + dt.timedelta(days=1), *LONDON, {"max_results": windows})
    assert str(info.value) == (f"election criteria: invalid type: floating point `{found}`, "
                               "expected u64")


def test_exactly_92_days_is_allowed(engine):
    r = engine.elections(START, START + dt.timedelta(days=92), *LONDON,
                         {"step_minutes": 60, "max_results": 1})
    assert r["evaluated"] == 92 * 24 + 1
    assert len(r["windows"]) <= 1


def test_end_needs_three_hours_of_kernel(engine):
    last = engine.kernels[0][2]
    end = moment_of_jd(last - 0.1)
    with pytest.raises(pe.EphemerisRangeError, match=r"^JD 2462896\.\d is outside"):
        engine.elections(end - dt.timedelta(days=1), end, *LONDON)
    engine.elections(end - dt.timedelta(days=1) - dt.timedelta(hours=1),
                     end - dt.timedelta(hours=1), *LONDON, {"step_minutes": 60})
    with pytest.raises(pe.EphemerisRangeError, match=r"^JD 2451500\.\d is outside"):
        engine.elections(moment_of_jd(2451500.0), moment_of_jd(2451501.0), *LONDON)


def test_local_hours_are_rejected_first(engine):
    r = engine.elections(START, START + dt.timedelta(days=1), *LONDON,
                         {"local_hours": {"from": 9, "to": 17}})
    # 00:00-08:50 (54 steps), 17:00-23:50 (42) and the closing 00:00.
    assert r["excluded"]["outside_hours"] == 97
    assert r["evaluated"] == 145 - 97
    for w in r["windows"]:
        assert "09:00" <= w["start"][11:16] and w["end"][11:16] < "17:00"


def test_night_steps_and_counts(engine):
    r = engine.elections(START, START + dt.timedelta(days=2), *LONDON,
                         {"daytime_only": True, "purpose": "contract", "min_score": 0})
    e = r["excluded"]
    assert e["night"] > 0
    assert r["evaluated"] + e["night"] + e["outside_hours"] == 289
    excluded_after_assessment = e["void_moon"] + e["mercury_retrograde"] + e["venus_retrograde"]
    assert excluded_after_assessment <= r["evaluated"]
    for w in r["windows"]:
        single = engine.election(w["best"], *LONDON, {"purpose": "contract"})
        assert single["planetary_hours"]["is_day"]


def test_max_results_keeps_the_best_walk_window(engine):
    criteria = {"min_score": 40, "max_results": 50}
    everything = engine.elections(START, START + dt.timedelta(days=3), *LONDON, criteria)
    one = engine.elections(START, START + dt.timedelta(days=3), *LONDON,
                           dict(criteria, max_results=1))
    assert len(one["windows"]) == 1
    assert one["windows"][0]["best"] in {w["best"] for w in everything["windows"]}
    assert one["evaluated"] == everything["evaluated"]
    assert one["excluded"] == everything["excluded"]


def test_threads_give_what_each_gives_alone(engine):
    jobs = [
        (START, START + dt.timedelta(days=3), 51.5, -0.1, {"purpose": "travel"}),
        (START + dt.timedelta(days=10), START + dt.timedelta(days=14), -33.9, 151.2,
         {"purpose": "finance", "step_minutes": 15, "min_score": 45}),
        (START, START + dt.timedelta(days=2), 69.6, 18.9,
         {"daytime_only": True, "min_score": 30}),
    ]
    alone = [engine.elections(*job) for job in jobs]
    results = [None] * (3 * len(jobs))

    def run(i):
        results[i] = engine.elections(*jobs[i % len(jobs)])

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(results))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == alone * 3


def test_plain_arguments_and_conversion_order(engine):
    with pytest.raises(TypeError) as caught:
        engine.elections(START, START, "north", 0.0, {"colour": 1})
    assert caught.value.__notes__ == ["while processing 'latitude'"]
    # The end is read before the start.
    with pytest.raises(ValueError, match="^invalid UTC date-time: bad end$"):
        engine.elections("bad start", "bad end", *LONDON)
    with pytest.raises(TypeError, match="unexpected keyword argument 'orb_settings'"):
        engine.elections(START, START, *LONDON, orb_settings=None)
