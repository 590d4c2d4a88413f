"""Resident memory of one Engine over many charts: prints the resident set
after every tenth of the run, so that growth shows as a rising column.

Run with an installed module: python bench/engine_memory.py [kernel.bsp] [charts]
(defaults: the repository's DE405 excerpt, 100,000 charts). Asserts nothing.
"""
import pathlib
import sys
import time

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXCERPT = ROOT / "tests" / "data" / "de405_2000_2030.bsp"
PLACES = [(51.5074, -0.1278), (-33.87, 151.21), (69.65, 18.96), (0.0, -78.5), (35.68, 139.69)]
OPTIONS = [{}, {"house_system": "K", "zodiac_type": "sidereal", "ayanamsa": "lahiri"},
           {"dignity_scheme": "dorothean", "orb_settings": {"method": "moiety_traditional"}}]


def rss_kib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    kernel = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else EXCERPT
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    engine = pe.Engine([kernel])
    # Moments stepping 3.17 days through 2000-2029, so the charts read ever
    # different records.
    start = 946728000.0
    step = 3.17 * 86400
    span = 29 * 365.25 * 86400
    print(f"kernel {kernel.name}: {total} charts; resident KiB after each tenth")
    print(f"{0:>8} charts: {rss_kib()} KiB")
    began = time.perf_counter()
    for i in range(total):
        seconds = start + (i * step) % span
        moment = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))
        engine.chart(moment, *PLACES[i % len(PLACES)], **OPTIONS[i % len(OPTIONS)])
        if (i + 1) % (total // 10 or 1) == 0:
            print(f"{i + 1:>8} charts: {rss_kib()} KiB")
    print(f"{(time.perf_counter() - began) / total * 1e3:.3f} ms per chart on average")


if __name__ == "__main__":
    main()
