"""Engine.chart with and without chinese_calendar=True on the same moments:
median time per call and the calendar's share, from Python.

Run with an installed module: python bench/engine_chinese_calendar.py [kernel.bsp]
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
# Inside 2001-2029, so that the excerpt covers every calendar.
MOMENTS = [f"20{y:02d}-{m:02d}-{d:02d}T{h:02d}:17:00Z"
           for y in range(2, 30, 2) for m in (1, 4, 7, 10) for d in (3, 17) for h in (5, 14)]
BEIJING = (39.9042, 116.4074)


def median_call(fn, repeats=7, inner=50):
    samples = []
    for r in range(repeats):
        start = time.perf_counter()
        for i in range(inner):
            fn(r * inner + i)
        samples.append((time.perf_counter() - start) / inner)
    return statistics.median(samples)


def main():
    kernel = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else EXCERPT
    engine = pe.Engine([kernel])
    plain = median_call(lambda i: engine.chart(MOMENTS[i % len(MOMENTS)], *BEIJING))
    with_calendar = median_call(
        lambda i: engine.chart(MOMENTS[i % len(MOMENTS)], *BEIJING, chinese_calendar=True))
    print(f"kernel {kernel.name}, {os.cpu_count()} cores")
    print(f"Engine.chart median per call: {plain * 1e3:.3f} ms")
    print(f"  with chinese_calendar=True: {with_calendar * 1e3:.3f} ms "
          f"(the calendar adds {(with_calendar - plain) / plain:.2f}x the chart)")


if __name__ == "__main__":
    main()
