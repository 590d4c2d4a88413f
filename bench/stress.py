"""Stress run of one Engine under threads (not a CI test).

1. 10,000 chart calls with mixed valid and invalid arguments (moments inside
   and outside the kernel, unreadable texts, out-of-type arguments, orb
   settings that merge, fail or do not serialise, every house system and
   zodiac option, polar latitudes), first on one thread, then on 8 threads
   sharing one Engine; every outcome (the chart dict, or the exception's type
   and text) must equal the single-threaded one.
2. Resident memory after 10,000 and after `--calls` calls (default 200,000)
   of the same mix on 8 threads.

Run with an installed module: python bench/stress.py [--calls N] [kernel.bsp]
(default kernel: the repository's DE405 excerpt). Exits 1 on any mismatch.
"""
import argparse
import datetime as dt
import hashlib
import json
import math
import pathlib
import random
import threading
import time

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXCERPT = ROOT / "tests" / "data" / "de405_2000_2030.bsp"
THREADS = 8


def rss_mib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def make_cases(count, seed=15):
    """Keyword arguments for `count` chart calls; about a third are invalid."""
    rng = random.Random(seed)
    start = dt.datetime(2000, 1, 1, tzinfo=dt.timezone.utc)
    cases = []
    for _ in range(count):
        when = start + dt.timedelta(seconds=rng.uniform(0, 31 * 365.25 * 86400))
        args = {"moment": when, "latitude": rng.uniform(-66, 66),
                "longitude": rng.uniform(-180, 180)}
        kind = rng.randrange(16)
        if kind == 0:
            args["moment"] = when.strftime("%Y-%m-%dT%H:%M:%S.%fZ")
        elif kind == 1:
            args["moment"] = dt.datetime(rng.choice([1900, 1950, 2060, 2200]), 6, 1)
        elif kind == 2:
            args["moment"] = rng.choice(["tomorrow", "2024-13-01T00:00", "", "2024-03-01T12:00+01:00"])
        elif kind == 3:
            args["latitude"] = rng.choice(["north", None, 10**400])
        elif kind == 4:
            args["orb_settings"] = rng.choice([{"aspect_orbs": 5}, {"planet_orbs": []},
                                               {"fixed_star_orb": "wide"},
                                               {"x": float("nan")}, {"when": when}])
        elif kind == 5:
            args["orb_settings"] = {"method": rng.choice(["moiety_traditional", "plain", 3]),
                                    "aspect_orbs": {"Trine": rng.uniform(0, 10)},
                                    "fixed_star_orb": f" {rng.randint(1, 3)}_0 "}
        elif kind == 6:
            args["latitude"] = rng.choice([89.9, -89.9, 80.0, -75.0, math.nan])
        elif kind == 7:
            args["house_system"] = rng.choice("PKORCEWBMXTV") + rng.choice(["", "lacidus", "x"])
        elif kind == 8:
            args["zodiac_type"] = "sidereal"
            args["ayanamsa"] = rng.choice(["lahiri", "fagan_bradley", "galcent_0sag", "unknown"])
        elif kind == 9:
            args["dignity_scheme"] = rng.choice(["dorothean", "lilly", 7])
        elif kind == 10:
            args["house_system"] = rng.choice([None, b"P", 1.5])
        cases.append(args)
    return cases


def outcome(engine, args):
    """The chart's digest (of its JSON text, keys in order), or the error's type and text."""
    try:
        chart = engine.chart(**args)
    except BaseException as error:  # any failure is an outcome to compare
        return (type(error).__name__, str(error))
    return ("chart", hashlib.sha256(json.dumps(chart).encode()).hexdigest())


def run_threads(engine, cases, results=None, passes=1):
    """Runs every case `passes` times over THREADS threads, storing outcomes when asked."""
    next_index = [0]
    lock = threading.Lock()
    total = len(cases) * passes

    def worker():
        while True:
            with lock:
                i = next_index[0]
                next_index[0] += 1
            if i >= total:
                return
            got = outcome(engine, cases[i % len(cases)])
            if results is not None:
                results[i] = got

    pool = [threading.Thread(target=worker) for _ in range(THREADS)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kernel", nargs="?", default=str(EXCERPT))
    parser.add_argument("--charts", type=int, default=10_000)
    parser.add_argument("--calls", type=int, default=200_000)
    options = parser.parse_args()

    engine = pe.Engine([options.kernel])
    cases = make_cases(options.charts)
    print(f"RSS at start: {rss_mib():.1f} MiB")

    started = time.perf_counter()
    expected = [outcome(engine, args) for args in cases]
    single = time.perf_counter() - started
    kinds = {}
    for kind, _ in expected:
        kinds[kind] = kinds.get(kind, 0) + 1
    print(f"{len(cases)} calls on one thread in {single:.1f} s; outcomes: "
          + ", ".join(f"{k} {n}" for k, n in sorted(kinds.items())))
    print(f"RSS after {len(cases)} calls: {rss_mib():.1f} MiB")

    results = [None] * len(cases)
    started = time.perf_counter()
    run_threads(engine, cases, results)
    threaded = time.perf_counter() - started
    mismatches = sum(1 for a, b in zip(expected, results) if a != b)
    print(f"{len(cases)} calls on {THREADS} threads in {threaded:.1f} s; "
          f"{mismatches} differ from the single-threaded outcome")
    print(f"RSS after {2 * len(cases)} calls: {rss_mib():.1f} MiB")

    done = 2 * len(cases)
    marks = [m for m in (50_000, 100_000, options.calls) if done < m <= options.calls]
    for mark in marks:
        passes = math.ceil((mark - done) / len(cases))
        run_threads(engine, cases, passes=passes)
        done += passes * len(cases)
        print(f"RSS after {done} calls: {rss_mib():.1f} MiB")
    return 1 if mismatches else 0


if __name__ == "__main__":
    raise SystemExit(main())
