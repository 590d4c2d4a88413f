"""zi_wei: parameters, the Zi Wei Dou Shu chart dict, its options and errors."""
import copy
import datetime as dt
import pathlib

import pytest

import pellinorvane_engine as pe

# A birth on 2000-08-16 at 12:00 Beijing time (UTC+8): lunar 2000 month 7
# day 17, wu hour. Term instants and months from lunar-python.
CALENDAR = {
    "equation_of_time": 0.0,
    "solar_terms": [
        {"name": "lichun", "longitude": 315, "jie": True, "utc": "2000-02-04T12:40:24+00:00"},
        {"name": "liqiu", "longitude": 135, "jie": True, "utc": "2000-08-07T05:02:59+00:00"},
        {"name": "bailu", "longitude": 165, "jie": True, "utc": "2000-09-07T07:59:10+00:00"},
    ],
    "lunar_months": [
        {"year": 2000, "month": 7, "leap": False, "start": "2000-07-31", "days": 29},
    ],
}
BIRTH = "2000-08-16T04:00:00Z"
BEIJING = (116.4, 480.0)
BRANCHES = ["zi", "chou", "yin", "mao", "chen", "si", "wu", "wei", "shen", "you", "xu", "hai"]

CHART_KEYS = ["time_basis", "zi_hour", "lunar_date", "month", "hour_branch", "life_palace",
              "body_palace", "bureau", "life_master", "body_master", "palaces",
              "transformations", "decade_direction", "horoscope"]
PALACE_KEYS = ["name", "branch", "stem", "is_body", "stars", "decade", "small_limit_ages",
               "minor_stars", "gods", "flying"]
HOROSCOPE_KEYS = ["year", "nominal_age", "decade", "childhood", "small_limit", "yearly",
                  "suiqian", "jiangqian", "date", "lunar_date", "monthly", "daily"]


def cast(calendar=CALENDAR, moment=BIRTH, **options):
    options.setdefault("solar_time", False)
    return pe.zi_wei(calendar, moment, *BEIJING, **options)


def test_signature_and_doc():
    assert pe.zi_wei.__text_signature__ == (
        '(calendar, moment, longitude, utc_offset_minutes, solar_time=True, '
        'zi_hour="next_day", sex=None, leap_month="split", year=None, date=None)')
    assert pe.zi_wei.__doc__ == (
        "The Zi Wei Dou Shu chart of a birth at `moment`, at `longitude` (degrees east) where\n"
        "civil time was `utc_offset_minutes` ahead of UTC, from its Chinese `calendar` (the\n"
        "chart's `chinese_calendar`). No kernel is needed.")
    assert pe.zi_wei.__module__ == "pellinorvane_engine"
    assert pe.__all__.index("zi_wei") == pe.__all__.index("EngineError") - 1


def test_chart_agrees_with_an_independent_library():
    # iztro-py 0.5.0, by_lunar("2000-7-17", 6, male), as the oracle.
    chart = cast(sex="male")
    assert list(chart) == CHART_KEYS
    assert chart["time_basis"] == "civil"
    assert chart["zi_hour"] == "next_day"
    assert chart["lunar_date"] == {"year": 2000, "month": 7, "leap": False, "day": 17,
                                   "year_stem": "geng", "year_branch": "chen",
                                   "animal": "dragon"}
    assert (chart["month"], chart["hour_branch"]) == (7, "wu")
    assert (chart["life_palace"], chart["body_palace"]) == ("yin", "yin")
    assert chart["bureau"] == {"element": "earth", "number": 5}
    assert (chart["life_master"], chart["body_master"]) == ("lu_cun", "wen_chang")
    assert chart["decade_direction"] == "forward"
    assert chart["horoscope"] is None
    assert chart["transformations"] == [
        {"kind": "lu", "star": "tai_yang", "palace": "children"},
        {"kind": "quan", "star": "wu_qu", "palace": "wealth"},
        {"kind": "ke", "star": "tai_yin", "palace": "parents"},
        {"kind": "ji", "star": "tian_tong", "palace": "health"},
    ]
    palaces = chart["palaces"]
    assert [p["branch"] for p in palaces] == ["yin", "chou", "zi", "hai", "xu", "you", "shen",
                                              "wei", "wu", "si", "chen", "mao"]
    assert [p["stem"] for p in palaces] == ["wu", "ji", "wu", "ding", "bing", "yi", "jia",
                                            "gui", "ren", "xin", "geng", "ji"]
    life = palaces[0]
    assert list(life) == PALACE_KEYS
    assert life["name"] == "life" and life["is_body"]
    assert life["stars"] == [
        {"star": "zi_wei", "kind": "major", "brightness": "wang", "transformation": None},
        {"star": "tian_fu", "kind": "major", "brightness": "miao", "transformation": None},
        {"star": "tian_ma", "kind": "auxiliary", "brightness": None, "transformation": None},
    ]
    assert life["decade"] == {"start": 5, "end": 14}
    assert life["small_limit_ages"] == [5, 17, 29, 41, 53, 65, 77, 89, 101, 113]
    assert life["minor_stars"] == ["jie_shen", "san_tai", "tian_wu", "tian_chu", "yin_sha",
                                   "tian_ku"]
    assert life["gods"] == {"life_stage": "sickness", "boshi": "fei_lian",
                            "suiqian": "diao_ke", "jiangqian": "sui_yi"}
    assert [t["kind"] for t in life["flying"]] == ["lu", "quan", "ke", "ji"]
    # The fortune palace (chen) holds tan_lang, wen_chang (de) and ling_xing.
    fortune = palaces[10]
    assert [(s["star"], s["brightness"]) for s in fortune["stars"]] == [
        ("tan_lang", "miao"), ("you_bi", None), ("wen_chang", "de"), ("ling_xing", "xian")]
    assert sum(len(p["stars"]) for p in palaces) == 28
    assert sum(len(p["minor_stars"]) for p in palaces) == 38


def test_without_a_sex():
    chart = cast(year=2024)
    assert chart["decade_direction"] is None
    for palace in chart["palaces"]:
        assert palace["decade"] is None
        assert palace["small_limit_ages"] == []
        assert palace["gods"]["life_stage"] is None and palace["gods"]["boshi"] is None
    horoscope = chart["horoscope"]
    assert horoscope["decade"] is None and horoscope["small_limit"] is None
    assert horoscope["childhood"] is False
    assert horoscope["yearly"]["branch"] == "chen"


def test_horoscope_of_a_date():
    chart = cast(sex="male", year=1990, date="2024-06-15")
    horoscope = chart["horoscope"]
    assert list(horoscope) == HOROSCOPE_KEYS
    assert (horoscope["year"], horoscope["nominal_age"]) == (2024, 25)
    assert horoscope["date"] == "2024-06-15"
    assert horoscope["lunar_date"]["month"] == 5 and horoscope["lunar_date"]["day"] == 10
    assert (horoscope["decade"]["branch"], horoscope["decade"]["stem"]) == ("chen", "geng")
    assert horoscope["small_limit"] == "xu"
    yearly = horoscope["yearly"]
    assert list(yearly) == ["branch", "stem", "palaces", "transformations", "stars"]
    assert (yearly["branch"], yearly["stem"]) == ("chen", "jia")
    assert yearly["palaces"][0] == {"god": "life", "branch": "chen"}
    assert [s["star"] for s in yearly["stars"]] == [
        "tian_kui", "tian_yue", "wen_chang", "wen_qu", "lu_cun", "qing_yang", "tuo_luo",
        "tian_ma", "hong_luan", "tian_xi"]
    assert horoscope["suiqian"][:2] == [{"god": "sui_jian", "branch": "chen"},
                                        {"god": "hui_qi", "branch": "si"}]
    assert horoscope["jiangqian"][0] == {"god": "jiang_xing", "branch": "zi"}
    assert horoscope["monthly"]["branch"] == "shen"
    assert horoscope["daily"]["branch"] == "si"


@pytest.mark.parametrize("options", [
    {"zi_hour": ""}, {"zi_hour": "split"}, {"sex": ""}, {"sex": "female"},
    {"leap_month": ""}, {"leap_month": "same"},
])
def test_options_accepted(options):
    assert cast(**options)["life_palace"] == "yin"


@pytest.mark.parametrize("options, message", [
    ({"sex": "Male"}, 'sex must be "male" or "female"'),
    ({"zi_hour": "next_day "}, 'zi_hour must be "next_day" or "split"'),
    ({"zi_hour": "Split"}, 'zi_hour must be "next_day" or "split"'),
    ({"leap_month": "Same", "sex": "Male"}, 'leap_month must be "split" or "same"'),
    ({"date": "2024-6-15T00:00"}, "date must be YYYY-MM-DD"),
    ({"date": "2101-01-29"}, "date is outside the lunar years 1900-2100"),
])
def test_options_compared_exactly(options, message):
    with pytest.raises(ValueError) as raised:
        cast(**options)
    assert str(raised.value) == message


def test_last_date_of_the_lunar_table():
    assert cast(date="2101-01-28")["horoscope"]["year"] == 2100


def test_defaults_and_absence():
    chart = pe.zi_wei(CALENDAR, BIRTH, *BEIJING)
    assert chart["time_basis"] == "solar" and chart["zi_hour"] == "next_day"
    same = pe.zi_wei(CALENDAR, BIRTH, *BEIJING, True, "next_day", None, "split", None, None)
    assert same == chart


@pytest.mark.parametrize("options, error, param", [
    ({"zi_hour": None}, TypeError, "zi_hour"),
    ({"leap_month": None}, TypeError, "leap_month"),
    ({"solar_time": 1}, TypeError, "solar_time"),
    ({"year": 2 ** 31}, OverflowError, "year"),
    ({"year": "2024"}, TypeError, "year"),
    ({"sex": 1}, TypeError, "sex"),
])
def test_plain_arguments_carry_their_note(options, error, param):
    with pytest.raises(error) as raised:
        pe.zi_wei(CALENDAR, BIRTH, *BEIJING, **options)
    assert raised.value.__notes__ == [f"while processing '{param}'"]


def test_the_calendar_is_read_before_the_moment():
    with pytest.raises(ValueError) as raised:
        pe.zi_wei({"equation_of_time": 0.0}, "tomorrow", *BEIJING)
    assert str(raised.value) == "missing field `solar_terms`"
    with pytest.raises(ValueError, match="^invalid UTC date-time: tomorrow$"):
        pe.zi_wei(CALENDAR, "tomorrow", *BEIJING)


def test_calendar_in_array_form_and_aware_moments():
    months = [[m["year"], m["month"], m["leap"], m["start"], m["days"]]
              for m in CALENDAR["lunar_months"]]
    as_arrays = [0.0, CALENDAR["solar_terms"], months]
    beijing = dt.datetime(2000, 8, 16, 12, tzinfo=dt.timezone(dt.timedelta(hours=8)))
    assert cast(as_arrays, beijing) == cast()


@pytest.mark.parametrize("change, message", [
    (lambda c: c["lunar_months"][0].update(month=13), "lunar month 13 is out of range"),
    (lambda c: c["lunar_months"][0].update(month=0), "lunar month 0 is out of range"),
    (lambda c: c["lunar_months"][0].update(start="2000-08-17"),
     "the calendar does not cover the birth date"),
    (lambda c: c["solar_terms"].pop(), "the calendar does not cover the birth"),
    (lambda c: c["solar_terms"][0].update(utc="2000-02-04T12:40:24+08:00"),
     "invalid UTC date-time: 2000-02-04T12:40:24+08:00"),
])
def test_calendar_faults(change, message):
    calendar = copy.deepcopy(CALENDAR)
    change(calendar)
    with pytest.raises(ValueError) as raised:
        cast(calendar)
    assert str(raised.value) == message


def test_bad_calendar_shapes_are_value_errors():
    nested = []
    for _ in range(200):
        nested = [nested]
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        cast(nested)
    with pytest.raises(ValueError, match="expected struct ChineseCalendar"):
        cast("calendar")
    with pytest.raises(TypeError):
        cast({"equation_of_time": dt.datetime(2000, 1, 1)})


# Calendars of the engine's own charts (the repository's DE405 excerpt).
EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
# Lunar new years and leap months (first day, number) from lunar-python.
NEW_YEARS_AND_LEAP_MONTHS = [
    ("2001-01-24", "2001-05-23", 4), ("2004-01-22", "2004-03-21", 2),
    ("2006-01-29", "2006-08-24", 7), ("2012-01-23", "2012-05-21", 4),
    ("2017-01-28", "2017-07-23", 6), ("2020-01-25", "2020-05-23", 4),
    ("2023-01-22", "2023-03-22", 2), ("2025-01-29", "2025-07-25", 6),
    ("2028-01-26", "2028-06-23", 5),
]


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


def beijing_noon(day):
    return dt.datetime.fromisoformat(day).replace(hour=4, tzinfo=dt.timezone.utc)


def shifted(day, days):
    return (dt.date.fromisoformat(day) + dt.timedelta(days=days)).isoformat()


def cast_on(engine, day, **options):
    moment = beijing_noon(day)
    calendar = engine.chart(moment, 39.9, 116.4, chinese_calendar=True)["chinese_calendar"]
    return pe.zi_wei(calendar, moment, *BEIJING, solar_time=False, date=day, **options)


@pytest.mark.parametrize("new_year, leap_start, leap", NEW_YEARS_AND_LEAP_MONTHS)
def test_engine_calendars_agree_with_the_built_in_lunar_table(engine, new_year, leap_start,
                                                              leap):
    # The birth's lunar date comes from the chart's calendar, the horoscope's
    # from the built-in table of lunar years: on the same day they agree.
    for day in (shifted(new_year, -1), new_year, shifted(leap_start, -1), leap_start,
                shifted(leap_start, 15)):
        chart = cast_on(engine, day)
        assert chart["lunar_date"] == chart["horoscope"]["lunar_date"], day
    assert cast_on(engine, new_year)["lunar_date"]["month"] == 1
    eve = cast_on(engine, shifted(new_year, -1))["lunar_date"]
    assert (eve["month"], eve["year"]) == (12, int(new_year[:4]) - 1)
    first = cast_on(engine, leap_start)
    assert (first["lunar_date"]["month"], first["lunar_date"]["leap"]) == (leap, True)
    assert first["month"] == leap
    # From its 16th day the leap month places as the next month under "split".
    assert cast_on(engine, shifted(leap_start, 15))["month"] == leap % 12 + 1
    assert cast_on(engine, shifted(leap_start, 15), leap_month="same")["month"] == leap


@pytest.mark.parametrize("moment", ["2024-02-04T08:27:00Z", "2017-06-05T12:00:00Z",
                                    "2009-01-05T09:00:00Z"])
def test_a_birth_at_a_term_instant_of_the_engine_calendar(engine, moment):
    # Born exactly at the written instant of each jie of its own calendar,
    # in either time basis, the chart is cast.
    calendar = engine.chart(moment, 39.9, 116.4, chinese_calendar=True)["chinese_calendar"]
    for term in calendar["solar_terms"]:
        if not term["jie"]:
            continue
        at_term = engine.chart(term["utc"], 39.9, 116.4, chinese_calendar=True)
        for solar_time in (True, False):
            chart = pe.zi_wei(at_term["chinese_calendar"], term["utc"], *BEIJING,
                              solar_time=solar_time, sex="female", year=2030)
            assert chart["life_palace"] in BRANCHES


def test_calendar_lists_out_of_order_and_odd_leap_months():
    # Terms are searched by the list rules whatever their order, and the
    # placement reads only the birth's lunar date and hour.
    reversed_lists = copy.deepcopy(CALENDAR)
    reversed_lists["solar_terms"].reverse()
    later = {"year": 2000, "month": 8, "leap": False, "start": "2000-08-29", "days": 30}
    earlier = {"year": 2000, "month": 6, "leap": False, "start": "2000-07-02", "days": 29}
    reversed_lists["lunar_months"] = [later, CALENDAR["lunar_months"][0], earlier]
    assert cast(reversed_lists)["palaces"] == cast()["palaces"]
    # A leap flag the real calendar never has is taken as given: from day 16
    # the month places as the next one.
    leap = copy.deepcopy(CALENDAR)
    leap["lunar_months"][0]["leap"] = True
    chart = cast(leap)
    assert chart["lunar_date"]["leap"] is True
    assert (chart["month"], cast(leap, leap_month="same")["month"]) == (8, 7)
