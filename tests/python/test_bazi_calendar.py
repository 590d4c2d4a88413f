"""bazi on the Chinese calendar that Engine.chart returns: it needs no
Engine, never refuses the calendar of its own moment, and its pillars agree
with the built-in table of sectional terms."""
import datetime as dt
import pathlib

import pytest

import pellinorvane_engine as pe

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
UTC = dt.timezone.utc


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


def calendar_at(engine, moment):
    return engine.chart(moment, 39.9, 116.4, chinese_calendar=True)["chinese_calendar"]


def parse(text):
    return dt.datetime.fromisoformat(text)


def test_a_charts_calendar_needs_no_engine(engine):
    calendar = calendar_at(engine, "2024-05-15T02:30:00Z")
    del engine
    chart = pe.bazi(calendar, "2024-05-15T02:30:00Z", 116.4, 480.0, solar_time=False)
    # lunar-python's EightChar at 10:30 Beijing time.
    assert [(chart[k]["stem"], chart[k]["branch"]) for k in ("year", "month", "day", "hour")] == [
        ("jia", "chen"), ("ji", "si"), ("ji", "mao"), ("ji", "si")]
    assert chart["lunar_date"]["month"] == 4 and chart["lunar_date"]["day"] == 8


@pytest.mark.parametrize("near", ["2024-02-04T08:27:00Z", "2024-05-05T00:10:00Z",
                                  "2025-01-05T02:33:00Z", "2029-12-07T05:14:00Z"])
def test_the_calendar_of_the_moment_itself_is_never_refused(engine, near):
    # The written instant of the jie nearest `near` (rounded to the second),
    # then moments up to a second either side of it: the calendar decides by
    # the written instants, as bazi does.
    terms = calendar_at(engine, near)["solar_terms"]
    jie = min((t for t in terms if t["jie"]),
              key=lambda t: abs((parse(t["utc"]) - parse(near)).total_seconds()))
    written = parse(jie["utc"])
    for tenths in (-10, -6, -5, -4, -1, 0, 1, 4, 5, 6, 10):
        moment = written + dt.timedelta(seconds=tenths / 10)
        chart = pe.bazi(calendar_at(engine, moment), moment, 116.4, 480.0)
        assert (chart["month_term"]["name"] == jie["name"]) == (tenths >= 0), moment
        assert chart["month_term" if tenths >= 0 else "next_term"]["utc"] == jie["utc"]


def noon_dates():
    # Days around each month's jie, in years across the excerpt kernel.
    for year in (2001, 2008, 2016, 2023, 2029):
        for month in range(1, 13):
            for day in (4, 5, 6, 7, 8, 9):
                yield dt.date(year, month, day)


def test_pillars_agree_with_the_built_in_jie_table(engine):
    # At noon UTC with no offset the flow instant of the date is the birth
    # itself, so the flow pillars (from the built-in table, to the minute)
    # and the birth pillars (from the ephemeris calendar, to the second)
    # must agree, except within two minutes of a jie.
    checked = 0
    for date in noon_dates():
        moment = dt.datetime(date.year, date.month, date.day, 12, tzinfo=UTC)
        chart = pe.bazi(calendar_at(engine, moment), moment, 0.0, 0.0, solar_time=False,
                        date=date.isoformat())
        flow = chart["flow"]
        table_term = parse(flow["month_term"]["utc"])
        if abs((moment - table_term).total_seconds()) < 120:
            continue
        assert chart["month_term"]["name"] == flow["month_term"]["name"], date
        assert abs((parse(chart["month_term"]["utc"]) - table_term).total_seconds()) <= 60, date
        for key in ("year", "month", "day"):
            assert chart[key]["cycle"] == flow[key]["cycle"], (date, key)
        checked += 1
    assert checked > 350
