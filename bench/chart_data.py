"""The chart-data functions and Engine.transit from Python: the median time
per call of each, on a chart computed by Engine.chart.

Run with an installed module: python bench/chart_data.py [kernel.bsp]
(default: the repository's DE405 excerpt). Prints medians; asserts nothing.
"""
import os
import pathlib
import statistics
import sys
import time

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXCERPT = ROOT / "tests" / "data" / "de405_2000_2030.bsp"
LONDON = (51.5074, -0.1278)


def median_call(fn, repeats=7, inner=200):
    samples = []
    for _ in range(repeats):
        start = time.perf_counter()
        for _ in range(inner):
            fn()
        samples.append((time.perf_counter() - start) / inner)
    return statistics.median(samples)


def main():
    kernel = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else EXCERPT
    engine = pe.Engine([kernel])
    natal = engine.chart("2010-07-04T15:30:00Z", 40.7128, -74.006)
    other = engine.chart("2012-11-20T06:00:00Z", *LONDON)
    sun = natal["planets"][0]["ecliptic_longitude"]
    ascendant = natal["planets"][-2]["ecliptic_longitude"]
    calls = {
        "Engine.chart (for scale)": lambda: engine.chart("2024-06-01T00:00:00Z", *LONDON),
        "Engine.transit": lambda: engine.transit(natal["planets"], "2024-06-01T00:00:00Z",
                                                 *LONDON),
        "synastry": lambda: pe.synastry(natal["planets"], other["planets"]),
        "derived_chart": lambda: pe.derived_chart(natal, 7),
        "chart_dignities": lambda: pe.chart_dignities(natal, "dorothean"),
        "time_lords (one year)": lambda: pe.time_lords(
            "2010-07-04T15:30:00Z", sun, ascendant, "2030-01-01T00:00:00Z",
            "2031-01-01T00:00:00Z"),
        "time_lords (80 years)": lambda: pe.time_lords(
            "2010-07-04T15:30:00Z", sun, ascendant, "2010-07-04T15:30:00Z",
            "2090-07-04T15:30:00Z"),
    }
    if hasattr(pe, "degree_qualities"):
        calls["degree_qualities"] = lambda: pe.degree_qualities(sun)
    if hasattr(pe, "degree_quality_table"):
        calls["degree_quality_table"] = pe.degree_quality_table
    print(f"kernel {kernel.name}, {os.cpu_count()} cores")
    for name, fn in calls.items():
        fn()
        inner = 50 if name.startswith("Engine") else 200
        print(f"{name:28s} median per call: {median_call(fn, inner=inner) * 1e6:9.1f} us")


if __name__ == "__main__":
    main()
