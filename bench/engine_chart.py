"""Engine.chart from Python: time per call, the JSON bridge's share, kernel
reads per chart, charts per second with 1, 2, 4 and 8 threads on one Engine
(plain threads that each take a share, and a thread pool handed one chart
per task, as a threaded server hands out requests), with 2 and 4 worker
processes each holding an Engine, and resident memory.

Run with an installed module: python bench/engine_chart.py [kernel.bsp]
(default: the repository's DE405 excerpt). Prints medians; asserts nothing.
Kernel reads are the read system calls of the process during one chart
(/proc/self/io), which on Linux are the kernel reader's positioned reads.
"""
import concurrent.futures
import json
import multiprocessing
import os
import pathlib
import statistics
import sys
import threading
import time

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXCERPT = ROOT / "tests" / "data" / "de405_2000_2030.bsp"
MOMENTS = [f"20{y:02d}-{m:02d}-{d:02d}T{h:02d}:17:00Z"
           for y in range(1, 30, 2) for m in (1, 4, 7, 10) for d in (3, 17) for h in (5, 14)]


def rss_kib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def read_calls():
    try:
        with open("/proc/self/io") as f:
            for line in f:
                if line.startswith("syscr:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def median_call(fn, repeats=7, inner=50):
    samples = []
    for _ in range(repeats):
        start = time.perf_counter()
        for i in range(inner):
            fn(i)
        samples.append((time.perf_counter() - start) / inner)
    return statistics.median(samples)


def reads_per_chart(chart):
    first = read_calls()
    if first is None:
        return None
    idle = read_calls() - first
    counts = []
    for i in range(len(MOMENTS)):
        before = read_calls()
        chart(i)
        counts.append(read_calls() - before - idle)
    return statistics.median(counts)


def charts_per_second(engine, threads, seconds=2.0):
    counts = [0] * threads
    start = threading.Barrier(threads + 1)
    stop = [0.0]

    def worker(k):
        i = k
        start.wait()
        while time.perf_counter() < stop[0]:
            engine.chart(MOMENTS[i % len(MOMENTS)], 51.5, -0.13)
            counts[k] += 1
            i += threads

    pool = [threading.Thread(target=worker, args=(k,)) for k in range(threads)]
    for t in pool:
        t.start()
    stop[0] = time.perf_counter() + seconds
    start.wait()
    for t in pool:
        t.join()
    return sum(counts) / seconds


def pool_charts_per_second(engine, threads, charts=3000):
    chart = lambda i: engine.chart(MOMENTS[i % len(MOMENTS)], 51.5, -0.13)
    with concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
        start = time.perf_counter()
        for _ in pool.map(chart, range(charts)):
            pass
        return charts / (time.perf_counter() - start)


WORKER_ENGINE = None


def start_worker(kernel):
    global WORKER_ENGINE
    WORKER_ENGINE = pe.Engine([kernel])


def worker_charts(first, count=100):
    for i in range(first, first + count):
        WORKER_ENGINE.chart(MOMENTS[i % len(MOMENTS)], 51.5, -0.13)
    return count


def process_charts_per_second(kernel, processes, batches=60):
    # Worker processes that each answer their own requests, as a server's
    # workers do; an Engine cannot be pickled, so each makes its own.
    context = multiprocessing.get_context("forkserver")
    with context.Pool(processes, initializer=start_worker, initargs=(kernel,)) as pool:
        pool.map(worker_charts, range(2 * processes), chunksize=1)  # start and warm each
        start = time.perf_counter()
        charts = sum(pool.map(worker_charts, range(0, 100 * batches, 100), chunksize=1))
        return charts / (time.perf_counter() - start)


def main():
    kernel = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else EXCERPT
    before = rss_kib()
    engine = pe.Engine([kernel])
    after_engine = rss_kib()
    chart = lambda i: engine.chart(MOMENTS[i % len(MOMENTS)], 51.5, -0.13)
    # The first charts decode the built-in tables and warm the allocators.
    for i in range(200):
        chart(i)
    per_call = median_call(chart, repeats=15, inner=100)
    text = json.dumps(engine.chart(MOMENTS[0], 51.5, -0.13), separators=(",", ":"))
    loads = median_call(lambda i: json.loads(text), inner=200)
    print(f"kernel {kernel.name}, {os.cpu_count()} cores, load average "
          f"{' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    print(f"Engine.chart median per call: {per_call * 1e3:.3f} ms")
    print(f"  json.loads of the {len(text)}-byte result: {loads * 1e3:.3f} ms "
          f"({loads / per_call:.0%} of the call)")
    reads = reads_per_chart(chart)
    if reads is not None:
        print(f"  kernel reads per chart (median): {reads}")
    one = None
    for threads in (1, 2, 4, 8):
        rate = charts_per_second(engine, threads)
        one = one or rate
        pooled = pool_charts_per_second(engine, threads)
        print(f"  {threads} thread(s): {rate:.0f} charts/s ({rate / one:.2f}x); "
              f"a pool of {threads}, one chart per task: {pooled:.0f} ({pooled / one:.2f}x)")
    for processes in (2, 4):
        rate = process_charts_per_second(kernel, processes)
        print(f"  {processes} worker processes: {rate:.0f} charts/s ({rate / one:.2f}x)")
    for i in range(1000):
        chart(i)
    print(f"resident memory: {before} KiB before the Engine, {after_engine} KiB after it, "
          f"{rss_kib()} KiB after 1,000 more charts")


if __name__ == "__main__":
    main()
