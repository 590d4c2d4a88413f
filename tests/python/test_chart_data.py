"""Module functions on chart data: synastry, derived_chart, time_lords and
chart_dignities, on charts returned by Engine.chart and on small dicts."""
import datetime as dt
import pathlib

import pytest

import pellinorvane_engine as pe

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"
LONDON = (51.5074, -0.1278)
DAY = "2024-03-20T12:00:00Z"
NIGHT = "2024-03-20T00:00:00Z"
CLASSICAL = ["Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn"]


@pytest.fixture(scope="module")
def engine():
    return pe.Engine([EXCERPT])


@pytest.fixture(scope="module", params=[
    (DAY, "tropical"), (NIGHT, "tropical"), (DAY, "sidereal"), (NIGHT, "sidereal")],
    ids=["day", "night", "sidereal-day", "sidereal-night"])
def chart(engine, request):
    moment, zodiac = request.param
    return engine.chart(moment, *LONDON, zodiac_type=zodiac)


def deep_list(levels):
    value = []
    for _ in range(levels):
        value = [value]
    return value


@pytest.mark.parametrize("function, signature, doc", [
    (pe.synastry, "(chart_a_planets, chart_b_planets, orb_settings=None)",
     "Cross-aspects from chart B's planets (overlay) to chart A's (base)."),
    (pe.derived_chart, "(base_chart, root_house, custom_name=None)",
     "A derived (turned) chart from a chart dict: radix house `root_house` becomes house 1."),
    (pe.time_lords, "(birth, sun_longitude, ascendant_longitude, start, end)",
     "Annual profections and firdaria of a nativity (birth moment, natal Sun and Ascendant\n"
     "longitudes) for the years that overlap `start`..`end`."),
    (pe.chart_dignities, '(chart, dignity_scheme="lilly")',
     "A computed chart's dignities (condition, sect, receptions) judged again under\n"
     '`dignity_scheme` ("lilly" or "dorothean"). No kernel is needed.'),
])
def test_signatures_and_docs(function, signature, doc):
    assert function.__text_signature__ == signature
    assert function.__doc__ == doc
    assert function.__module__ == "pellinorvane_engine"


# --- synastry ---------------------------------------------------------------

def test_synastry_of_two_charts(engine):
    a = engine.chart(DAY, *LONDON)["planets"]
    b = engine.chart("2001-08-11T11:00:00Z", 48.85, 2.35)["planets"]
    result = pe.synastry(a, b)
    assert list(result) == ["cross_aspects"]
    aspects = result["cross_aspects"]
    assert aspects, "two full charts always make some cross-aspect"
    names_a = [p["name"] for p in a]
    names_b = [p["name"] for p in b]
    # Ordered by chart B's list, then chart A's.
    order = [(names_b.index(x["body1"]), names_a.index(x["body2"])) for x in aspects]
    assert order == sorted(order)
    for x in aspects:
        assert list(x) == ["body1", "body1_source", "body2", "body2_source", "aspect_type",
                           "symbol", "angle", "orb", "max_orb", "is_major", "is_applying"]
        assert {x["body1"], x["body2"]} != {"North Node", "South Node"}
    assert pe.synastry(a, b, None) == result == pe.synastry(a, b, orb_settings=None)


def test_synastry_planet_list_forms():
    base = [{"name": "Sun", "ecliptic_longitude": 100}]
    result = pe.synastry(base, [
        {"name": "Moon", "ecliptic_longitude": "103", "speed": 13.0},   # text, extra key
        {"name": "Moon", "ecliptic_longitude": " 1_03.0 "},             # trimmed, underscores
        {"name": "Pallas", "ecliptic_longitude": 163.0},                # any name: orb 5
        {"name": "Flag", "ecliptic_longitude": True}])                  # a boolean is 1
    pairs = [(x["body1"], x["aspect_type"], x["orb"], x["max_orb"])
             for x in result["cross_aspects"]]
    assert pairs == [("Moon", "Conjunction", 3.0, 8.0), ("Moon", "Conjunction", 3.0, 8.0),
                     ("Pallas", "Sextile", 3.0, 6.0)]
    assert pe.synastry([], []) == {"cross_aspects": []}


@pytest.mark.parametrize("longitude", ["nan", " +NaN ", "inf", "-Infinity", "1e400"])
def test_synastry_non_finite_longitudes_aspect_nothing(longitude):
    # The lenient reader takes these texts; a NaN deviation never matches an orb.
    odd = {"name": "Odd", "ecliptic_longitude": longitude}
    result = pe.synastry([odd, {"name": "Sun", "ecliptic_longitude": 0.0}],
                         [odd, {"name": "Moon", "ecliptic_longitude": 1.0}])
    assert [(x["body1"], x["body2"]) for x in result["cross_aspects"]] == [("Moon", "Sun")]


@pytest.mark.parametrize("a, b, message", [
    ({"name": "Sun"}, [], "planets must be a list"),
    (None, [], "planets must be a list"),
    ([], "Sun", "planets must be a list"),
    ([1.5], [], "every planet needs a name"),
    ([{"ecliptic_longitude": 1}], [], "every planet needs a name"),
    ([{"name": None, "ecliptic_longitude": 1}], [], "every planet needs a name"),
    ([{"name": "Mars"}], [], "Mars has no ecliptic_longitude"),
    ([{"name": "Mars", "ecliptic_longitude": "abc"}], [], "not a number: abc"),
    ([{"name": "Mars", "ecliptic_longitude": [1]}], [], "not a number: [1]"),
    ([], [{"name": "Venus"}], "Venus has no ecliptic_longitude"),
])
def test_synastry_planet_list_errors(a, b, message):
    with pytest.raises(ValueError) as info:
        pe.synastry(a, b)
    assert str(info.value) == message


def test_synastry_conversions():
    with pytest.raises(TypeError, match="not JSON serializable"):
        pe.synastry([{"name": "Sun", "ecliptic_longitude": dt.datetime(2000, 1, 1)}], [])
    with pytest.raises(ValueError, match="^expected value at line 1 column"):
        pe.synastry([{"name": "Sun", "ecliptic_longitude": float("nan")}], [])
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        pe.synastry(deep_list(200), [])
    # The two lists are converted before the orb settings.
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        pe.synastry([], deep_list(200), orb_settings={"x": object()})
    with pytest.raises(ValueError) as info:
        pe.synastry([], [], orb_settings={"planet_orbs": []})
    assert str(info.value) == "planet_orbs must be an object, got []"
    with pytest.raises(TypeError, match=r"^synastry\(\) missing 1 required positional "
                                        r"argument: 'chart_b_planets'$"):
        pe.synastry([])


def test_long_planet_lists():
    # A list of 100,000 entries is read in one pass.
    many = [{"name": f"P{i}", "ecliptic_longitude": i * 0.0036} for i in range(100_000)]
    only_close_conjunctions = {"method": "plain", "aspect_orbs": {
        name: -1.0 for name in ("Sextile", "Square", "Trine", "Opposition", "Semi-Sextile",
                               "Quincunx")}}
    only_close_conjunctions["aspect_orbs"]["Conjunction"] = 0.001
    result = pe.synastry(many, [{"name": "X", "ecliptic_longitude": 90.0}],
                         orb_settings=only_close_conjunctions)
    assert [x["body2"] for x in result["cross_aspects"]] == ["P25000"]
    broken = many + [{"name": "Last"}]
    with pytest.raises(ValueError, match="^Last has no ecliptic_longitude$"):
        pe.synastry([], broken)


# --- chart_dignities --------------------------------------------------------

def classical_conditions(chart):
    return [{"name": p["name"], "condition": p["condition"]}
            for p in chart["planets"] if p["name"] in CLASSICAL]


def test_chart_dignities_of_an_engine_chart(engine, chart):
    result = pe.chart_dignities(chart)
    assert list(result) == ["dignity_scheme", "sect", "conditions", "receptions"]
    assert result["dignity_scheme"] == "lilly"
    assert result["sect"] == chart["sect"]
    assert [c["name"] for c in result["conditions"]] == CLASSICAL
    assert result["conditions"] == classical_conditions(chart)
    assert result["receptions"] == chart["receptions"]


@pytest.mark.parametrize("moment", [DAY, NIGHT])
def test_chart_dignities_under_the_other_scheme(engine, moment):
    lilly = engine.chart(moment, *LONDON)
    dorothean = engine.chart(moment, *LONDON, dignity_scheme="dorothean")
    result = pe.chart_dignities(lilly, "Egyptian")
    assert result["dignity_scheme"] == "dorothean"
    assert result["sect"] == ("diurnal" if moment == DAY else "nocturnal")
    assert result["conditions"] == classical_conditions(dorothean)
    assert result["receptions"] == dorothean["receptions"]
    assert pe.chart_dignities(dorothean, dignity_scheme="anything")["dignity_scheme"] == "lilly"


def test_chart_dignities_reads_only_numbers_and_known_aspects():
    chart = {"planets": [
        {"name": "Sun", "ecliptic_longitude": 100.0, "speed": 1.0},
        {"name": "Ascendant", "ecliptic_longitude": 0},
        {"name": "Saturn", "ecliptic_longitude": 5, "speed": "0.1"},
        {"name": "Mars", "ecliptic_longitude": 15.0},
        {"name": "Mars", "ecliptic_longitude": "15"},        # text: skipped
        {"name": "Pluto", "ecliptic_longitude": 1.0},         # not classical: skipped
        "Venus", 7, None]}
    plain = pe.chart_dignities(chart)
    assert [c["name"] for c in plain["conditions"]] == ["Sun", "Saturn", "Mars"]
    assert [c["condition"]["motion"] for c in plain["conditions"]] == [
        "fast", "stationary", "stationary"]   # a missing or textual speed reads as 0
    assert plain["receptions"] == []          # Mars receives Saturn, but no aspect
    aspect = {"body1": "Saturn", "body2": "Mars", "aspect_type": "Semi-Sextile"}
    with_aspect = pe.chart_dignities({**chart, "aspects": [aspect]})
    assert with_aspect["receptions"] == [{"planet": "Saturn", "receiver": "Mars",
                                          "dignities": ["domicile", "face"], "mutual": False,
                                          "aspect": "Semi-Sextile"}]
    lower = {**aspect, "aspect_type": "semi-sextile"}
    assert pe.chart_dignities({**chart, "aspects": [lower, 5]})["receptions"] == []


@pytest.mark.parametrize("chart, message", [
    ([], "chart_dignities: the chart has no planets"),
    ("chart", "chart_dignities: the chart has no planets"),
    (None, "chart_dignities: the chart has no planets"),
    ({"houses": []}, "chart_dignities: the chart has no planets"),
    ({"planets": {"Sun": 10}}, "chart_dignities: the chart has no planets"),
    ({"planets": [{"name": "Sun", "ecliptic_longitude": "10"},
                  {"name": "Ascendant", "ecliptic_longitude": 0}]},
     "chart_dignities: the chart needs the Sun and the Ascendant"),
    ({"planets": [{"name": "Sun", "ecliptic_longitude": 10}]},
     "chart_dignities: the chart needs the Sun and the Ascendant"),
])
def test_chart_dignities_errors(chart, message):
    with pytest.raises(ValueError) as info:
        pe.chart_dignities(chart)
    assert str(info.value) == message


def test_chart_dignities_conversions():
    with pytest.raises(TypeError) as info:
        pe.chart_dignities({}, dignity_scheme=None)
    assert info.value.__notes__ == ["while processing 'dignity_scheme'"]
    with pytest.raises(TypeError) as info:
        pe.chart_dignities(object(), 5)   # the scheme is converted first
    assert info.value.__notes__ == ["while processing 'dignity_scheme'"]
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        pe.chart_dignities({"planets": deep_list(200)})


# --- derived_chart ----------------------------------------------------------

def radix_house_of(d, root):
    return (d + root - 2) % 12 + 1


def derived_house_of(h, root):
    return (h - root) % 12 + 1


@pytest.mark.parametrize("root", range(1, 13))
def test_derived_chart_of_an_engine_chart(engine, chart, root):
    result = pe.derived_chart(chart, root)
    assert result["derived_house"] == root
    assert result["chart_type"] == "DERIVED" and result["id"] is None
    assert result["derived_from_id"] is None and result["derived_from_name"] == "Radix Chart"
    assert result["zodiac_type"] == chart["zodiac_type"]
    assert result["zodiac_type_label"] == "Tropical"
    assert result["ayanamsa_value"] == chart["ayanamsa_value"]
    assert result["aspects"] == chart["aspects"]
    assert result["temperament"] == chart["temperament"]
    for key in ("sect", "receptions", "antiscia", "planetary_hours", "unavailable_bodies"):
        assert key not in result
    for d, house in enumerate(result["houses"], start=1):
        r = radix_house_of(d, root)
        cusp = chart["houses"][r - 1]
        assert house["house_number"] == d and house["radix_house_number"] == r
        for key in ("sign", "sign_symbol", "degree", "minute", "ecliptic_longitude",
                    "symbolic_degree"):
            assert house[key] == cusp[key]
        assert house["degree_symbol"] is None and house["degree_symbols"] is None
        assert house["derived_label"] == f"House {d} (Radix {r})"
        meaning = result["derived_data"]["meanings"][str(d)]
        assert (house["meaning_en"], house["meaning_it"]) == (meaning["en"], meaning["it"])
    for before, after in zip(chart["planets"], result["planets"]):
        assert after["name"] == before["name"]
        assert after["radix_house"] == before["house"]
        if before["name"] in ("Ascendant", "Midheaven"):
            k = 1 if before["name"] == "Ascendant" else 10
            cusp = result["houses"][k - 1]
            assert after["house"] == k
            for key in ("sign", "degree", "minute", "ecliptic_longitude", "symbolic_degree"):
                assert after[key] == cusp[key]
            assert list(after)[-3:] == ["radix_house", "degree_symbol", "degree_symbols"]
        else:
            assert after["house"] == derived_house_of(before["house"], root)
            assert list(after) == list(before) + ["radix_house"]
    for key in ("fixed_stars", "arabic_parts"):
        for before, after in zip(chart[key], result[key], strict=True):
            assert after["house"] == derived_house_of(before["house"], root)
            assert after["radix_house"] == before["house"]
    data = result["derived_data"]
    assert list(data) == ["derived_root_house", "derived_from_id", "derived_from_name",
                          "root_house_theme", "root_cusp", "meanings"]
    assert data["derived_root_house"] == root and data["derived_from_id"] is None
    root_cusp = chart["houses"][root - 1]
    assert data["root_cusp"] == {"house_number": root, "sign": root_cusp["sign"],
                                 "degree": root_cusp["degree"], "minute": root_cusp["minute"],
                                 "ecliptic_longitude": root_cusp["ecliptic_longitude"]}
    assert list(data["meanings"]) == [str(n) for n in range(1, 13)]
    assert result["user_name"] == (
        f"Radix Chart [Derived H{root} - {data['root_house_theme']['name_en']}]")


@pytest.mark.parametrize("root, theme_en, theme_it, first_en, first_it", [
    (1, "Self & Vitality", "Sé & Vitalità", "Self & Physical Body", "Sé & Corpo Fisico"),
    (5, "Children & Creativity", "Figli & Creatività", "First Child, Romance or Creation",
     "Primo Figlio, Amore o Creazione"),
    (7, "Partner, Spouse & Associates", "Partner, Coniuge & Soci",
     "Partner, Spouse or Business Associate", "Partner, Coniuge o Socio"),
    (9, "Higher Studies, Travels & In-Laws", "Studi Superiori, Viaggi & Suoceri",
     "Teacher, Guru, In-Law or Foreign Country", "Maestro, Guida, Suocero o Paese Straniero"),
    (12, "Secrets & Hidden Enemies", "Segreti & Nemici Nascosti",
     "Secret Foe, Inner Sanctuary or Subconscious",
     "Nemico Nascosto, Santuario Interiore o Inconscio"),
])
def test_derived_chart_texts_in_both_languages(root, theme_en, theme_it, first_en, first_it):
    result = pe.derived_chart({}, root)
    assert result["derived_data"]["root_house_theme"] == {"name_en": theme_en,
                                                          "name_it": theme_it}
    first = result["houses"][0]
    assert (first["meaning_en"], first["meaning_it"]) == (first_en, first_it)
    assert result["derived_data"]["meanings"]["1"] == {"en": first_en, "it": first_it}


def test_derived_chart_meanings_of_the_seventh_root():
    meanings = pe.derived_chart({}, 7)["derived_data"]["meanings"]
    assert meanings["7"] == {"en": "Partner's Partner (The Native)",
                             "it": "Partner del Partner (Il Nativo)"}
    assert pe.derived_chart({}, 9)["houses"][8]["meaning_it"] == (
        "Alta Trascendenza & Pellegrinaggi d'Oltremare")


def test_derived_chart_fallbacks_and_names():
    result = pe.derived_chart({"user_name": 42, "planets": {"Sun": 1}, "id": 7}, 5)
    assert result["planets"] == []
    assert result["derived_from_name"] == 42
    assert result["user_name"] == "42 [Derived H5 - Children & Creativity]"
    assert result["derived_from_id"] == 7 == result["derived_data"]["derived_from_id"]
    assert result["timezone"] == "UTC" and result["is_dst"] is False
    assert result["orb_settings"] == {} and result["coordinates"] == {}
    assert result["houses"][0]["sign"] == "Leo"          # whole-sign houses from 0 Aries
    assert result["houses"][0]["degree"] == 120
    assert result["houses"][0]["symbolic_degree"] is None
    assert pe.derived_chart({}, 5, "")["user_name"].endswith("[Derived H5 - Children & Creativity]")
    assert pe.derived_chart({}, 5, custom_name="Mine")["user_name"] == "Mine"
    assert pe.derived_chart({}, 5, None) == pe.derived_chart({}, 5)
    for root in (0, 13, -7, 2**63 - 1):
        assert pe.derived_chart({}, root)["derived_house"] == 1
    # A house number above the signed 64-bit range is copied back exactly; it
    # is read as its nearest float, which saturates at 2^63 - 1, house 7.
    huge = pe.derived_chart({"planets": [{"name": "Mars", "house": 2**64 - 1}]}, 1)
    assert huge["planets"][0]["radix_house"] == 2**64 - 1
    assert huge["planets"][0]["house"] == 7
    # Values of unexpected types are copied as they stand; houses that are
    # not objects read as empty ones.
    odd = pe.derived_chart({"houses": [7] * 12, "planets": [
        {"name": "Ascendant", "ecliptic_longitude": "east", "house": True}]}, 2)
    assert odd["houses"][0] == {
        "house_number": 1, "radix_house_number": 2, "sign": "", "sign_symbol": "",
        "degree": 0, "minute": 0, "ecliptic_longitude": 0.0, "symbolic_degree": None,
        "degree_symbol": None, "degree_symbols": None,
        "meaning_en": "Movable Wealth & Capital", "meaning_it": "Beni Mobili & Capitale",
        "derived_label": "House 1 (Radix 2)"}
    assert odd["planets"] == [{"name": "Ascendant", "ecliptic_longitude": 0.0, "house": 1,
                               "radix_house": True, "sign": "", "sign_symbol": "",
                               "degree": 0, "minute": 0}]
    assert odd["derived_data"]["root_cusp"] == {
        "house_number": 2, "sign": None, "degree": None, "minute": None,
        "ecliptic_longitude": None}


@pytest.mark.parametrize("chart, message", [
    ([], "base chart must be an object"),
    (None, "base chart must be an object"),
    ({"planets": ["Sun"], "fixed_stars": 5}, "planets entries must be objects"),
    ({"fixed_stars": {"a": 1}}, 'fixed_stars must be a list, got {"a":1}'),
    ({"fixed_stars": "x"}, 'fixed_stars must be a list, got "x"'),
    ({"fixed_stars": [None]}, "fixed_stars entries must be objects"),
    ({"arabic_parts": 5.5}, "arabic_parts must be a list, got 5.5"),
    ({"arabic_parts": [[1]]}, "arabic_parts entries must be objects"),
])
def test_derived_chart_errors(chart, message):
    with pytest.raises(ValueError) as info:
        pe.derived_chart(chart, 5)
    assert str(info.value) == message


def test_derived_chart_conversions():
    # root_house and custom_name are converted before base_chart.
    with pytest.raises(TypeError) as info:
        pe.derived_chart(object(), "5")
    assert info.value.__notes__ == ["while processing 'root_house'"]
    with pytest.raises(TypeError) as info:
        pe.derived_chart(object(), 5, 7)
    assert info.value.__notes__ == ["while processing 'custom_name'"]
    with pytest.raises(OverflowError) as info:
        pe.derived_chart({}, 2**63)
    assert info.value.__notes__ == ["while processing 'root_house'"]
    with pytest.raises(TypeError, match="not JSON serializable"):
        pe.derived_chart({"x": object()}, 5)
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        pe.derived_chart({"planets": deep_list(200)}, 5)


# --- time_lords -------------------------------------------------------------

BIRTH = "2000-01-01T00:00:00Z"


def test_time_lords_worked_values():
    # Diurnal: the Sun (310) 180 degrees past an Ascendant in Leo (130).
    result = pe.time_lords(BIRTH, 310.0, 130.0, BIRTH, "2012-06-01T00:00:00Z")
    assert list(result) == ["diurnal", "profections", "firdaria"]
    assert result["diurnal"] is True
    ages = result["profections"]
    assert [p["age"] for p in ages] == list(range(13))
    assert ages[1] == {"age": 1, "start": "2000-12-31T05:48:45.216000+00:00",
                       "end": "2001-12-31T11:37:30.432000+00:00", "sign": "Virgo",
                       "lord": "Mercury", "house": 2}
    assert (ages[0]["sign"], ages[0]["lord"], ages[0]["house"]) == ("Leo", "Sun", 1)
    assert (ages[12]["sign"], ages[12]["house"]) == ("Leo", 1)
    sun, venus = result["firdaria"]
    assert (sun["lord"], venus["lord"]) == ("Sun", "Venus")
    assert list(sun) == ["lord", "start", "end", "sub_periods"]
    assert [s["lord"] for s in sun["sub_periods"]] == [
        "Sun", "Venus", "Mercury", "Moon", "Saturn", "Jupiter", "Mars"]
    assert sun["sub_periods"][1]["start"] == "2001-06-05T18:35:21.737143+00:00"


def test_time_lords_spans_and_moments():
    forward = pe.time_lords(BIRTH, 200.0, 130.0, "2005-01-01T00:00:00Z", "2030-01-01T00:00:00Z")
    assert forward["diurnal"] is False
    assert [f["lord"] for f in forward["firdaria"]] == ["Moon", "Saturn", "Jupiter"]
    backward = pe.time_lords(dt.datetime(2000, 1, 1), 200.0, 130.0,
                             dt.datetime(2030, 1, 1, tzinfo=dt.timezone.utc),
                             "2005-01-01 00:00:00")
    assert backward == forward
    before = pe.time_lords(BIRTH, 200.0, 130.0, "1990-01-01T00:00:00Z", "1991-01-01T00:00:00Z")
    assert [p["age"] for p in before["profections"]] == [0]
    assert [f["lord"] for f in before["firdaria"]] == ["Moon"]
    late = pe.time_lords(BIRTH, 310.0, 130.0, "2071-06-01T00:00:00Z", "2080-06-01T00:00:00Z")
    assert [f["lord"] for f in late["firdaria"]] == ["North Node", "South Node", "Sun"]
    assert late["firdaria"][0]["sub_periods"] == [] == late["firdaria"][1]["sub_periods"]
    assert len(late["firdaria"][2]["sub_periods"]) == 7


def test_time_lords_stop_at_the_last_moment():
    # Year 0 to the last moment a date can name (294247-01-10T04:00:54.775807Z)
    # is 294247.275 years: the age-294247 year ends past it, so its end and
    # the last periods' ends are held at that moment instead of wrapping round.
    last = "294247-01-10T04:00:54.775807+00:00"
    result = pe.time_lords("0000-01-01T00:00:00Z", 0.0, 0.0, "294247-01-01T00:00:00Z",
                           "294247-01-01T00:00:00Z")
    year, = result["profections"]
    assert (year["age"], year["sign"], year["end"]) == (294247, "Scorpio", last)
    assert year["start"] == "294246-10-01T16:20:32.352304+00:00"
    assert result["firdaria"][-1]["end"] == last
    dates = [d for p in result["firdaria"] for s in p["sub_periods"] for d in (s["start"], s["end"])]
    assert dates and not any(d.startswith("-") for d in dates)


@pytest.mark.parametrize("ascendant, first, second", [
    (359.9, "Pisces", "Aries"),
    (-10.0, "Pisces", "Aries"),
])
def test_time_lords_ascendant_signs(ascendant, first, second):
    result = pe.time_lords(BIRTH, 0.0, ascendant, BIRTH, "2001-06-01T00:00:00Z")
    assert [p["sign"] for p in result["profections"]] == [first, second]


def test_time_lords_conversions():
    with pytest.raises(TypeError, match=r"^time_lords\(\) missing 1 required positional "
                                        r"argument: 'end'$"):
        pe.time_lords(BIRTH, 0.0, 0.0, BIRTH)
    # The longitudes are converted before any moment.
    with pytest.raises(TypeError) as info:
        pe.time_lords("bad", 0.0, "east", BIRTH, BIRTH)
    assert info.value.__notes__ == ["while processing 'ascendant_longitude'"]
    with pytest.raises(ValueError, match="^invalid UTC date-time: bad$"):
        pe.time_lords("bad", 0.0, 0.0, "worse", BIRTH)
    with pytest.raises(ValueError, match="^invalid UTC date-time: worse$"):
        pe.time_lords(BIRTH, 0.0, 0.0, "worse", "worst")
    with pytest.raises(AttributeError):
        pe.time_lords(BIRTH, 0.0, 0.0, BIRTH, 12.5)


# --- degree_qualities and degree_quality_table -------------------------------

def test_degree_quality_signatures_and_docs():
    assert pe.degree_qualities.__text_signature__ == "(longitude)"
    assert pe.degree_qualities.__doc__ == (
        "Lilly's qualities of the degree an ecliptic longitude falls in.")
    assert pe.degree_quality_table.__text_signature__ == "()"
    assert pe.degree_quality_table.__doc__ == (
        "Lilly's table of the degree qualities, one dict per sign from Aries.")


def qualities(sign, degree, gender, light, pitted=False, azimene=False, fortune=False):
    return {"sign": sign, "degree": degree, "gender": gender, "light": light,
            "pitted": pitted, "azimene": azimene, "fortune": fortune}


# Lilly's table of degrees (Christian Astrology, 1647, pp. 116-117) as the
# rules tabulate it.
@pytest.mark.parametrize("longitude, expected", [
    (0.0, qualities("Aries", 1, "masculine", "dark")),
    (18.2, qualities("Aries", 19, "feminine", "light", fortune=True)),
    (19.5, qualities("Aries", 20, "feminine", "light")),
    (29.9999, qualities("Aries", 30, "masculine", "void")),
    (39.0, qualities("Taurus", 10, "masculine", "void", azimene=True)),
    (-1.0, qualities("Pisces", 30, "masculine", "dark")),
    (360.0, qualities("Aries", 1, "masculine", "dark")),
    (720.0, qualities("Aries", 1, "masculine", "dark")),
    (131.0, qualities("Leo", 12, "masculine", "smoky")),
    (5, qualities("Aries", 6, "masculine", "light", pitted=True)),
])
def test_degree_qualities(longitude, expected):
    result = pe.degree_qualities(longitude)
    assert result == expected
    assert list(result) == list(expected)


def test_degree_qualities_of_an_engine_chart(chart):
    for planet in chart["planets"]:
        result = pe.degree_qualities(planet["ecliptic_longitude"])
        assert result["sign"] == planet["sign"] or planet["minute"] == 0


def test_degree_qualities_conversions():
    with pytest.raises(TypeError) as info:
        pe.degree_qualities("10")
    assert info.value.__notes__ == ["while processing 'longitude'"]
    with pytest.raises(TypeError, match=r"^degree_qualities\(\) missing 1 required "):
        pe.degree_qualities()


def test_degree_quality_table():
    table = pe.degree_quality_table()
    assert [row["sign"] for row in table] == [
        "Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio",
        "Sagittarius", "Capricorn", "Aquarius", "Pisces"]
    aries = table[0]
    assert list(aries) == ["sign", "gender", "light", "pitted", "azimene", "fortune"]
    assert aries["gender"][:2] == [{"quality": "masculine", "end": 8},
                                   {"quality": "feminine", "end": 9}]
    assert aries["pitted"] == [6, 11, 16, 23, 29]
    assert aries["azimene"] == [] and aries["fortune"] == [19]
    assert table[3]["azimene"] == [9, 10, 11, 12, 13, 14, 15]
    for row in table:
        assert row["gender"][-1]["end"] == 30 and row["light"][-1]["end"] == 30
    with pytest.raises(TypeError):
        pe.degree_quality_table(1)
    with pytest.raises(TypeError):
        pe.degree_quality_table(x=1)
