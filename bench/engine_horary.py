"""Engine.horary beside Engine.chart from Python, per call on the same moments
and places, each question asked about a house of 2 to 12 in turn.

Run with an installed module: python bench/engine_horary.py [kernel.bsp]
(default: the repository's DE405 excerpt). Prints medians; asserts nothing.
The station search's own share and its ephemeris queries per question are
printed by the engine benchmark (engine_bench --benchmark_filter=Station).
"""
import pathlib
import statistics
import sys
import time

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXCERPT = ROOT / "tests" / "data" / "de405_2000_2030.bsp"
MOMENTS = [f"20{y:02d}-{m:02d}-{d:02d}T{h:02d}:17:00Z"
           for y in range(1, 30, 2) for m in (1, 4, 7, 10) for d in (3, 17) for h in (5, 14)]


def median_call(fn, repeats=7, inner=100):
    samples = []
    for _ in range(repeats):
        start = time.perf_counter()
        for i in range(inner):
            fn(i)
        samples.append((time.perf_counter() - start) / inner)
    return statistics.median(samples)


def main():
    kernel = sys.argv[1] if len(sys.argv) > 1 else str(EXCERPT)
    engine = pe.Engine([kernel])
    n = len(MOMENTS)

    def chart(i):
        engine.chart(MOMENTS[i % n], 51.5, -0.13)

    def horary(i):
        engine.horary(MOMENTS[i % n], 51.5, -0.13, quesited_house=2 + i % 11)

    def horary_without_quesited(i):
        engine.horary(MOMENTS[i % n], 51.5, -0.13)

    chart(0)
    horary(0)
    c = median_call(chart)
    h = median_call(horary)
    q = median_call(horary_without_quesited)
    perfections = sum(
        engine.horary(m, 51.5, -0.13, quesited_house=2 + i % 11)["horary_data"]["judgment"][
            "perfection"] is not None for i, m in enumerate(MOMENTS))
    print(f"kernel: {kernel}")
    print(f"Engine.chart per call:                      {c * 1e6:9.1f} us")
    print(f"Engine.horary per call (houses 2-12):       {h * 1e6:9.1f} us  ({h / c:.2f} x chart)")
    print(f"Engine.horary per call (no quesited house): {q * 1e6:9.1f} us  ({q / c:.2f} x chart)")
    print(f"questions with a perfection (station search run): {perfections} of {n}")


if __name__ == "__main__":
    main()
