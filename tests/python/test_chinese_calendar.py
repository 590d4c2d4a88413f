"""Engine.chart(..., chinese_calendar=True): the Chinese calendar of the moment."""
import pathlib

import pytest

import pellinorvane_engine as pe

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
BEIJING = (39.9042, 116.4074)


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


def test_calendar_is_the_last_key_and_adds_nothing_else(engine):
    moment = "2024-02-10T12:00:00Z"
    plain = engine.chart(moment, *BEIJING)
    with_calendar = engine.chart(moment, *BEIJING, chinese_calendar=True)
    assert list(with_calendar)[-1] == "chinese_calendar"
    calendar = with_calendar.pop("chinese_calendar")
    assert with_calendar == plain
    # Terms: Skyfield 1.55 on the same kernel, rounded to the second; months:
    # the published calendar (lunar-python).
    assert calendar["solar_terms"] == [
        {"name": "lichun", "longitude": 315, "jie": True, "utc": "2024-02-04T08:27:08+00:00"},
        {"name": "yushui", "longitude": 330, "jie": False, "utc": "2024-02-19T04:13:10+00:00"},
        {"name": "jingzhe", "longitude": 345, "jie": True, "utc": "2024-03-05T02:22:46+00:00"},
    ]
    assert calendar["lunar_months"] == [
        {"year": 2023, "month": 12, "leap": False, "start": "2024-01-11", "days": 30},
        {"year": 2024, "month": 1, "leap": False, "start": "2024-02-10", "days": 29},
    ]
    assert list(calendar) == ["equation_of_time", "solar_terms", "lunar_months"]
    assert calendar["equation_of_time"] == pytest.approx(-14.180312947807465, abs=1e-5)


@pytest.mark.parametrize("moment", ["2000-12-01T00:00:00Z", "2030-12-01T00:00:00Z"])
def test_no_calendar_near_the_ends_of_the_kernels(engine, moment):
    chart = engine.chart(moment, *BEIJING, chinese_calendar=True)
    assert "chinese_calendar" not in chart
    assert list(chart)[-1] == "planetary_hours"


def test_leap_month_in_the_chart(engine):
    chart = engine.chart("2020-06-01T00:00:00Z", *BEIJING, chinese_calendar=True)
    assert chart["chinese_calendar"]["lunar_months"] == [
        {"year": 2020, "month": 4, "leap": True, "start": "2020-05-23", "days": 29}]


@pytest.mark.parametrize("moment, year_stem", [
    # Lichun falls at 08:27:07.57 (Skyfield) and is written as 08:27:08: a
    # moment between the two is still in the old year, and its calendar
    # starts from the lichun before.
    ("2024-02-04T08:27:07.600000Z", "gui"), ("2024-02-04T08:27:08Z", "jia"),
    ("2024-02-04T08:27:08.400000Z", "jia"), ("2024-03-05T02:22:46Z", "jia"),
    ("2024-02-09T16:00:00Z", "jia"), ("2024-02-10T15:59:59.999999Z", "jia"),
    # China midnight opening leap month 4 of 2020, and the last second before month 5.
    ("2020-05-22T16:00:00Z", "geng"), ("2020-06-20T15:59:59Z", "geng")])
def test_bazi_and_zi_wei_take_the_calendar_of_the_same_moment(engine, moment, year_stem):
    calendar = engine.chart(moment, *BEIJING, chinese_calendar=True)["chinese_calendar"]
    chart = pe.bazi(calendar, moment, BEIJING[1], 480.0)
    assert chart["year"]["stem"] == year_stem
    assert pe.zi_wei(calendar, moment, BEIJING[1], 480.0)["lunar_date"] == chart["lunar_date"]


def test_horary_carries_the_calendar_before_its_judgement(engine):
    moment = "2024-02-10T12:00:00Z"
    horary = engine.horary(moment, *BEIJING, chinese_calendar=True)
    assert list(horary)[-2:] == ["chinese_calendar", "horary_data"]
    chart = engine.chart(moment, *BEIJING, chinese_calendar=True)
    assert horary["chinese_calendar"] == chart["chinese_calendar"]
    assert "chinese_calendar" not in engine.horary(moment, *BEIJING)
