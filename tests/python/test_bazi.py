"""bazi: parameters, defaults, the chart dict and its errors."""
import copy
import datetime as dt

import pytest

import pellinorvane_engine as pe

# A birth in May 2024 at Beijing time; term instants are lunar-python's
# (Beijing time less 8 hours), the lunar months those of its calendar.
CALENDAR = {
    "equation_of_time": 3.6,
    "solar_terms": [
        {"name": n, "longitude": l, "jie": l % 30 == 15, "utc": u} for n, l, u in [
            ("lichun", 315, "2024-02-04T08:27:07+00:00"),
            ("yushui", 330, "2024-02-19T04:13:12+00:00"),
            ("jingzhe", 345, "2024-03-05T02:22:45+00:00"),
            ("chunfen", 0, "2024-03-20T03:06:25+00:00"),
            ("qingming", 15, "2024-04-04T07:02:17+00:00"),
            ("guyu", 30, "2024-04-19T13:59:47+00:00"),
            ("lixia", 45, "2024-05-05T00:10:05+00:00"),
            ("xiaoman", 60, "2024-05-20T12:59:31+00:00"),
            ("mangzhong", 75, "2024-06-05T04:09:54+00:00"),
        ]],
    "lunar_months": [
        {"year": 2024, "month": 3, "leap": False, "start": "2024-04-09", "days": 29},
        {"year": 2024, "month": 4, "leap": False, "start": "2024-05-08", "days": 29},
    ],
}
BIRTH = "2024-05-15T02:30:00Z"  # 10:30 at UTC+8
ARGS = (CALENDAR, BIRTH, 116.4, 480.0)

CHART_KEYS = ["time_basis", "zi_hour", "civil_time", "solar_time", "year", "month", "day", "hour",
              "day_master", "day_master_element", "elements", "month_term", "next_term",
              "lunar_date", "luck", "annual", "flow"]
PILLAR_KEYS = ["stem", "branch", "cycle", "element", "polarity", "branch_element", "animal",
               "ten_god", "hidden_stems", "nayin", "life_stage"]


def test_signature_and_doc():
    assert pe.bazi.__text_signature__ == (
        '(calendar, moment, longitude, utc_offset_minutes, solar_time=True, '
        'zi_hour="next_day", sex=None, luck_pillars=10, year=None, date=None)')
    assert pe.bazi.__doc__ == (
        "The Four Pillars of a birth at `moment`, at `longitude` (degrees east) where civil "
        "time\nwas `utc_offset_minutes` ahead of UTC, from its Chinese `calendar` (the chart's"
        "\n`chinese_calendar`). No kernel is needed.")
    assert pe.bazi.__module__ == "pellinorvane_engine"


def test_chart_with_defaults():
    chart = pe.bazi(*ARGS)
    assert list(chart) == CHART_KEYS
    # Solar time by default: 10:30 civil is 10:19:12 solar (4 x 116.4 + 3.6 minutes).
    assert chart["time_basis"] == "solar"
    assert chart["zi_hour"] == "next_day"
    assert chart["civil_time"] == "2024-05-15T10:30:00"
    assert chart["solar_time"] == "2024-05-15T10:19:12"
    # lunar-python's EightChar: jia-chen, ji-si, ji-mao, ji-si.
    assert [(chart[k]["stem"], chart[k]["branch"]) for k in ("year", "month", "day", "hour")] == [
        ("jia", "chen"), ("ji", "si"), ("ji", "mao"), ("ji", "si")]
    assert list(chart["year"]) == PILLAR_KEYS
    assert chart["year"]["ten_god"] == "direct_officer"
    assert chart["day"]["ten_god"] is None
    assert chart["year"]["nayin"] == "lamp_fire"
    assert chart["month"]["life_stage"] == "prosperity"
    assert chart["year"]["hidden_stems"] == [
        {"stem": "wu", "element": "earth", "ten_god": "rob_wealth", "weight": 0.6},
        {"stem": "yi", "element": "wood", "ten_god": "seven_killings", "weight": 0.3},
        {"stem": "gui", "element": "water", "ten_god": "indirect_wealth", "weight": 0.1}]
    assert chart["elements"] == {"wood": 2.3, "fire": 1.2, "earth": 3.8, "metal": 0.6,
                                 "water": 0.1}
    assert chart["month_term"] == {"name": "lixia", "utc": "2024-05-05T00:10:05+00:00"}
    assert chart["next_term"] == {"name": "mangzhong", "utc": "2024-06-05T04:09:54+00:00"}
    assert chart["lunar_date"] == {"year": 2024, "month": 4, "leap": False, "day": 8,
                                   "year_stem": "jia", "year_branch": "chen", "animal": "dragon"}
    assert chart["luck"] is None and chart["annual"] is None and chart["flow"] is None


def test_options():
    chart = pe.bazi(*ARGS, solar_time=False, zi_hour="", sex="female", luck_pillars=2, year=2025,
                    date="2024-06-10")
    assert chart["time_basis"] == "civil"
    assert chart["zi_hour"] == "next_day"
    assert chart["luck"]["direction"] == "backward"
    assert [p["pillar"]["stem"] + "-" + p["pillar"]["branch"]
            for p in chart["luck"]["pillars"]] == ["wu-chen", "ding-mao"]
    assert chart["annual"]["cycle"] == 41  # yi-si
    assert chart["flow"]["date"] == "2024-06-10"
    assert chart["flow"]["month_term"] == {"name": "mangzhong",
                                           "utc": "2024-06-05T04:10:00+00:00"}
    none = pe.bazi(*ARGS, sex=None, year=None, date=None)
    assert none["luck"] is None and none["annual"] is None and none["flow"] is None
    assert pe.bazi(*ARGS, sex="")["luck"] is None
    assert pe.bazi(*ARGS, sex="male", luck_pillars=0)["luck"]["pillars"] == []
    # The moment may be a datetime; the calendar's records may be arrays.
    aware = dt.datetime(2024, 5, 15, 10, 30, tzinfo=dt.timezone(dt.timedelta(hours=8)))
    as_arrays = [3.6, [list(t.values()) for t in CALENDAR["solar_terms"]],
                 [list(m.values()) for m in CALENDAR["lunar_months"]]]
    assert pe.bazi(as_arrays, aware, 116.4, 480.0) == pe.bazi(*ARGS)


@pytest.mark.parametrize("options, text", [
    ({"zi_hour": "Split"}, 'zi_hour must be "next_day" or "split"'),
    ({"zi_hour": "next_day "}, 'zi_hour must be "next_day" or "split"'),
    ({"sex": "Male"}, 'sex must be "male" or "female"'),
    ({"date": "2024-6-1x"}, "date must be YYYY-MM-DD"),
    ({"date": "1899-12-31"}, "date is outside the years 1900-2100"),
    ({"date": "2101-03-01"}, "date is outside the years 1900-2100"),
])
def test_option_errors(options, text):
    with pytest.raises(ValueError) as info:
        pe.bazi(*ARGS, **options)
    assert str(info.value) == text


def test_calendar_errors():
    late = copy.deepcopy(CALENDAR)
    del late["lunar_months"]
    with pytest.raises(ValueError, match="^missing field `lunar_months`$"):
        pe.bazi(late, BIRTH, 116.4, 480.0)
    # The calendar is read before the moment.
    with pytest.raises(ValueError, match="^invalid type: string \"x\", expected struct "
                                         "ChineseCalendar$"):
        pe.bazi("x", "not a moment", 116.4, 480.0)
    with pytest.raises(ValueError, match="^invalid UTC date-time: not a moment$"):
        pe.bazi(CALENDAR, "not a moment", 116.4, 480.0)
    with pytest.raises(ValueError, match="^invalid type: null, expected struct ChineseCalendar$"):
        pe.bazi(None, BIRTH, 116.4, 480.0)
    deep = []
    for _ in range(200):
        deep = [deep]
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        pe.bazi(deep, BIRTH, 116.4, 480.0)
    with pytest.raises(TypeError, match="not JSON serializable"):
        pe.bazi({"x": dt.date(2024, 1, 1)}, BIRTH, 116.4, 480.0)
    bad = copy.deepcopy(CALENDAR)
    bad["solar_terms"][2]["utc"] = "2024-03-05T02:22:45+08:00"
    with pytest.raises(ValueError, match=r"^invalid UTC date-time: 2024-03-05T02:22:45\+08:00$"):
        pe.bazi(bad, BIRTH, 116.4, 480.0)
    with pytest.raises(ValueError, match="^the calendar does not cover the birth$"):
        pe.bazi(CALENDAR, "2024-07-01T00:00Z", 116.4, 480.0)
    # Integers above the signed 64-bit range are integers still, too large
    # for their field; beyond 64 bits they are floats.
    huge = copy.deepcopy(CALENDAR)
    huge["lunar_months"][1]["month"] = 2**64 - 1
    with pytest.raises(ValueError, match="^invalid value: integer `18446744073709551615`, "
                                         "expected u8$"):
        pe.bazi(huge, BIRTH, 116.4, 480.0)
    huge["lunar_months"][1]["month"] = 2**64
    with pytest.raises(ValueError, match=r"^invalid type: floating point "
                                         r"`1\.8446744073709552e\+19`, expected u8$"):
        pe.bazi(huge, BIRTH, 116.4, 480.0)
    # A month number the engine's calendars never hold is passed through.
    odd = copy.deepcopy(CALENDAR)
    odd["lunar_months"][1]["month"] = 13
    assert pe.bazi(odd, BIRTH, 116.4, 480.0)["lunar_date"]["month"] == 13


@pytest.mark.parametrize("kwargs, error, note", [
    ({"luck_pillars": None}, TypeError, "luck_pillars"),
    ({"luck_pillars": 256}, OverflowError, "luck_pillars"),
    ({"luck_pillars": -1}, OverflowError, "luck_pillars"),
    ({"year": 2**31}, OverflowError, "year"),
    ({"solar_time": 1}, TypeError, "solar_time"),
    ({"zi_hour": None}, TypeError, "zi_hour"),
    ({"sex": b"male"}, TypeError, "sex"),
    ({"date": 20240610}, TypeError, "date"),
])
def test_plain_conversions_name_the_parameter(kwargs, error, note):
    with pytest.raises(error) as info:
        pe.bazi(*ARGS, **kwargs)
    assert info.value.__notes__ == [f"while processing '{note}'"]


def test_plain_arguments_before_the_calendar():
    with pytest.raises(TypeError) as info:
        pe.bazi("not a calendar", BIRTH, "east", 480.0)
    assert info.value.__notes__ == ["while processing 'longitude'"]
    with pytest.raises(TypeError, match=r"^bazi\(\) missing 1 required positional argument: "
                                        r"'utc_offset_minutes'$"):
        pe.bazi(CALENDAR, BIRTH, 116.4)
