"""Engine.election: parameters, the election dict, criteria and errors."""
import pathlib

import pytest

import pellinorvane_engine as pe

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
MOMENT = "2024-03-10T12:00:00Z"
LONDON = (51.5074, -0.1278)
ASSESSMENT_KEYS = ["score", "verdict", "purpose", "factors", "excluded_by", "planetary_hours",
                   "moon_status"]
FACTOR_KEYS = ["code", "weight", "planet", "target", "aspect", "house", "sign"]


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


def test_signature_and_doc():
    assert pe.Engine.election.__text_signature__ == (
        '($self, moment, latitude, longitude, criteria=None, house_system="P", '
        'zodiac_type="tropical", ayanamsa="galcent_0sag", orb_settings=None, '
        'dignity_scheme="lilly")')
    assert pe.Engine.election.__doc__ == (
        "A chart with its electional assessment under the `election_data` key.")


def test_chart_keys_then_election_data(engine):
    chart = engine.chart(MOMENT, *LONDON)
    result = engine.election(MOMENT, *LONDON)
    assert list(result) == list(chart) + ["election_data"]
    data = result["election_data"]
    assert list(data) == ASSESSMENT_KEYS
    assert data["planetary_hours"] == result["planetary_hours"] == chart["planetary_hours"]
    assert data["purpose"] == "general"
    assert all(list(f) == FACTOR_KEYS for f in data["factors"])
    # The score is 50 plus the weights, clamped, and the verdict follows it.
    total = 50 + sum(f["weight"] for f in data["factors"])
    assert data["score"] == round(min(max(total, 0), 100), 1)
    assert data["verdict"] == ("favourable" if data["score"] >= 65 else
                               "mixed" if data["score"] >= 45 else "unfavourable")
    assert {k: v for k, v in result.items() if k != "election_data"} == chart


def test_none_criteria_and_defaults_agree(engine):
    plain = engine.election(MOMENT, *LONDON)
    assert engine.election(MOMENT, *LONDON, None) == plain
    assert engine.election(MOMENT, *LONDON, criteria={}) == plain
    assert engine.election(MOMENT, *LONDON, criteria=[]) == plain


def test_purpose_and_exclusions(engine):
    data = engine.election(MOMENT, *LONDON, {"purpose": "travel", "daytime_only": True,
                                             "local_hours": [13, 14]})["election_data"]
    assert data["purpose"] == "travel"
    # Noon UTC in London is outside 13:00-14:00 but inside the day.
    assert data["excluded_by"][0] == "outside_hours"
    assert "night" not in data["excluded_by"]


def test_criteria_errors(engine):
    with pytest.raises(ValueError, match=r"^election criteria: unknown field `colour`"):
        engine.election(MOMENT, *LONDON, {"colour": "red"})
    with pytest.raises(ValueError, match=r"^election criteria: unknown variant `Travel`"):
        engine.election(MOMENT, *LONDON, {"purpose": "Travel"})
    with pytest.raises(ValueError, match=r"^election criteria: invalid type: floating point"):
        engine.election(MOMENT, *LONDON, {"step_minutes": 10.5})
    with pytest.raises(ValueError, match=r"^expected value at line 1 column"):
        engine.election(MOMENT, *LONDON, {"min_score": float("nan")})
    with pytest.raises(TypeError, match="not JSON serializable"):
        engine.election(MOMENT, *LONDON, {"natal": object()})
    # A number literal beyond the float range is refused by the JSON reader.
    with pytest.raises(ValueError, match=r"^number out of range at line 1 column"):
        engine.election(MOMENT, *LONDON, {"min_score": 10**400})
    with pytest.raises(ValueError, match=r"^election criteria: invalid value: integer `-1`, "
                                         r"expected u64$"):
        engine.election(MOMENT, *LONDON, {"max_results": -1})


def test_criteria_are_checked_before_the_moment_and_the_date(engine):
    # Unreadable criteria win over an unreadable moment.
    with pytest.raises(ValueError, match="^election criteria: "):
        engine.election("not a date", *LONDON, {"colour": 1})
    # Refused local hours win over a date outside the kernel.
    with pytest.raises(ValueError, match="^local_hours needs 0 <= from <= 23"):
        engine.election("1900-01-01T00:00:00Z", *LONDON, {"local_hours": [9, 9]})
    with pytest.raises(pe.EphemerisRangeError):
        engine.election("1900-01-01T00:00:00Z", *LONDON)
    with pytest.raises(pe.EphemerisRangeError, match="cannot be computed: no ephemeris loaded"):
        pe.Engine([]).election(MOMENT, *LONDON)


def test_plain_arguments_are_converted_first(engine):
    with pytest.raises(TypeError) as caught:
        engine.election(MOMENT, "north", 0.0, {"colour": 1})
    assert caught.value.__notes__ == ["while processing 'latitude'"]
    with pytest.raises(TypeError) as caught:
        engine.election(MOMENT, *LONDON, house_system=None)
    assert caught.value.__notes__ == ["while processing 'house_system'"]


def test_polar_night_takes_the_day_frame(engine):
    # No sunrise within 1.5 days at 80 N in December: the day runs from 12
    # hours before the moment to the moment itself.
    result = engine.election("2024-12-21T15:00:00Z", 80.0, 15.0)
    hours = result["election_data"]["planetary_hours"]
    assert hours["sunrise"] == "2024-12-21T03:00:00+00:00"
    assert hours["sunset"] == "2024-12-21T15:00:00+00:00"
    assert hours["is_day"] is True and hours["hour_number"] == 12
