"""Engine.elections from Python: the median time of a search over 7, 30 and 92
days at the default 10-minute step and at 5 minutes, and steps per second.
The shares of the position nodes, the Sun-event scan and the per-step work
are in bench/electional_bench.cpp.

Run with an installed module: python bench/engine_elections.py [kernel.bsp]
(default: the repository's DE405 excerpt). Prints medians; asserts nothing.
"""
import datetime as dt
import pathlib
import statistics
import sys
import time

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXCERPT = ROOT / "tests" / "data" / "de405_2000_2030.bsp"
START = dt.datetime(2024, 3, 1)
LONDON = (51.5074, -0.1278)


def main():
    kernel = sys.argv[1] if len(sys.argv) > 1 else str(EXCERPT)
    engine = pe.Engine([kernel])
    print(f"kernel: {pathlib.Path(kernel).name}")
    print(f"{'days':>5} {'step':>5} {'steps':>7} {'median s':>9} {'steps/s':>9}")
    for days in (7, 30, 92):
        for step in (10, 5):
            end = START + dt.timedelta(days=days)
            criteria = {"step_minutes": step}
            samples = []
            for _ in range(7 if days < 92 else 5):
                t0 = time.perf_counter()
                engine.elections(START, end, *LONDON, criteria)
                samples.append(time.perf_counter() - t0)
            median = statistics.median(samples)
            steps = days * 24 * 60 // step + 1
            print(f"{days:>5} {step:>5} {steps:>7} {median:>9.3f} {steps / median:>9.0f}")


if __name__ == "__main__":
    main()
