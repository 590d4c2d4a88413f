#!/usr/bin/env python3
"""Records the chart corpus: a few hundred charts on the excerpt kernel, each
as its arguments and the chart dict written as JSON text, one per line,
gzip-compressed into tests/data/chart_corpus.jsonl.gz.

The test test_chart_corpus.py recomputes every chart and compares the text
byte for byte; rerun this only for a change that means to alter charts.
"""
import gzip
import json
import pathlib
import random

import pellinorvane_engine as pe

DATA = pathlib.Path(__file__).resolve().parent.parent / "data"
CORPUS = DATA / "chart_corpus.jsonl.gz"

HOUSE_SYSTEMS = "PKORCEWBMTV"  # the eleven systems by their letters
AYANAMSAS = ["lahiri", "fagan_bradley", "krishnamurti", "raman", "true_citra",
             "galcent_0sag", "j2000"]
ORB_METHODS = [None, {"method": "moiety_traditional"}, {"method": "moiety_aspect_weighted"},
               {"method": "plain"}]
# Equator to both polar circles, both hemispheres, both sides of Greenwich.
PLACES = [(0.0, 0.0), (-0.5, 36.8), (19.43, -99.13), (-33.87, 151.21), (40.71, -74.01),
          (51.51, -0.13), (59.91, 10.75), (64.15, -21.94), (66.5, 25.7), (-66.55, 140.0),
          (69.65, 18.96), (-45.87, 170.5)]


def corpus_arguments(count=330, seed=20261216):
    rng = random.Random(seed)
    first, last = 946728000, 1893456000  # 2000-01-01 .. 2030-01-01 (UTC seconds)
    for i in range(count):
        seconds = rng.randrange(first + 86400 * 3, last - 86400 * 3)
        lat, lon = PLACES[i % len(PLACES)]
        yield {
            "moment": f"{seconds}",
            "latitude": lat,
            "longitude": lon,
            "house_system": HOUSE_SYSTEMS[i % len(HOUSE_SYSTEMS)],
            "zodiac_type": "sidereal" if i % 3 == 2 else "tropical",
            "ayanamsa": AYANAMSAS[i % len(AYANAMSAS)],
            "orb_settings": ORB_METHODS[(i // 2) % len(ORB_METHODS)],
            "dignity_scheme": "egyptian" if i % 5 == 4 else "lilly",
        }


def moment_text(seconds):
    import datetime as dt
    return dt.datetime.fromtimestamp(int(seconds), dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def chart_text(engine, args):
    kwargs = dict(args)
    kwargs["moment"] = moment_text(args["moment"])
    return json.dumps(engine.chart(**kwargs), ensure_ascii=False)


def main():
    engine = pe.Engine([DATA / "de405_2000_2030.bsp"])
    with gzip.open(CORPUS, "wt", encoding="utf-8", compresslevel=9) as out:
        for args in corpus_arguments():
            out.write(json.dumps({"args": args, "chart": chart_text(engine, args)}) + "\n")


if __name__ == "__main__":
    main()
