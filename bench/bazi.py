"""bazi from Python: time per call with the defaults, and with luck pillars,
an annual and a flow pillar; the calendar dict's conversion and the result's
json.loads are part of each call.

Run with an installed module: python bench/bazi.py. The calendar is that of
a chart at each moment when the repository's DE405 excerpt gives one, else a
fixed calendar of May 2024. Prints medians; asserts nothing.
"""
import pathlib
import statistics
import time

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXCERPT = ROOT / "tests" / "data" / "de405_2000_2030.bsp"
TERMS = [("lichun", 315, "2024-02-04T08:27:07+00:00"), ("yushui", 330, "2024-02-19T04:13:12+00:00"),
         ("jingzhe", 345, "2024-03-05T02:22:45+00:00"), ("chunfen", 0, "2024-03-20T03:06:25+00:00"),
         ("qingming", 15, "2024-04-04T07:02:17+00:00"), ("guyu", 30, "2024-04-19T13:59:47+00:00"),
         ("lixia", 45, "2024-05-05T00:10:05+00:00"), ("xiaoman", 60, "2024-05-20T12:59:31+00:00"),
         ("mangzhong", 75, "2024-06-05T04:09:54+00:00")]
FIXED = {"equation_of_time": 3.6,
         "solar_terms": [{"name": n, "longitude": l, "jie": l % 30 == 15, "utc": u}
                         for n, l, u in TERMS],
         "lunar_months": [{"year": 2024, "month": 4, "leap": False, "start": "2024-05-08",
                           "days": 29}]}
MOMENTS = [f"20{y:02d}-{m:02d}-{d:02d}T{h:02d}:17:00Z"
           for y in range(1, 30, 4) for m in (2, 8) for d in (3, 17) for h in (5, 16)]


def median_call(fn, repeats=7, inner=200):
    samples = []
    for _ in range(repeats):
        start = time.perf_counter()
        for i in range(inner):
            fn(i)
        samples.append((time.perf_counter() - start) / inner)
    return statistics.median(samples)


def calendars():
    engine = pe.Engine([EXCERPT])
    pairs = []
    for m in MOMENTS:
        calendar = engine.chart(m, 39.9, 116.4, chinese_calendar=True).get("chinese_calendar")
        if calendar is not None:
            pairs.append((calendar, m))
    return pairs or [(FIXED, "2024-05-15T02:30:00Z")]


def main():
    pairs = calendars()
    source = "charts" if pairs[0][0] is not FIXED else "fixed calendar"
    print(f"bazi per call ({len(pairs)} calendars from {source}), median of 7 x 200 calls")

    def plain(i):
        calendar, moment = pairs[i % len(pairs)]
        pe.bazi(calendar, moment, 116.4, 480.0)

    def full(i):
        calendar, moment = pairs[i % len(pairs)]
        pe.bazi(calendar, moment, 116.4, 480.0, sex="female", year=2030, date="2030-06-01")

    print(f"  defaults:                          {median_call(plain) * 1e6:8.1f} us")
    print(f"  10 luck pillars, annual and flow:  {median_call(full) * 1e6:8.1f} us")


if __name__ == "__main__":
    main()
