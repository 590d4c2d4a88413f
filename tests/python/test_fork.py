"""Processes forked while other threads compute use the Engine they inherit."""
import pathlib
import subprocess
import sys
import textwrap

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"

# Forks a child that answers with its exit status whether `check()` holds.
# The child has an alarm (its default action ends a child stuck in the
# engine); the parent waits for it with a deadline.
FORK_CHILD = textwrap.dedent("""
    import os, signal, sys, time

    def fork_child(check, name):
        pid = os.fork()
        if pid == 0:
            signal.signal(signal.SIGALRM, signal.SIG_DFL)
            signal.alarm(10)
            os._exit(0 if check() else 1)
        deadline = time.monotonic() + 20
        while (done := os.waitpid(pid, os.WNOHANG))[0] == 0 and time.monotonic() < deadline:
            time.sleep(0.001)
        if done[0] == 0:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            sys.exit(f"{name} did not answer")
        if done[1] != 0:
            sys.exit(f"{name} ended with status {done[1]:#x}")
""")

# Four threads compute charts without pause while the main thread forks, so
# that forks land inside the engine's calls and reads. Each child answers
# whether its chart is the parent's.
FORKS = FORK_CHILD + textwrap.dedent("""
    import os, signal, sys, threading, time, warnings
    import pellinorvane_engine as pe

    kernel, forks = sys.argv[1], int(sys.argv[2])
    engine = pe.Engine([kernel])
    expected = engine.chart("2024-03-20T12:00:00Z", 51.5, 0.0)

    def busy():
        while True:
            engine.chart("2024-03-01T12:00:00Z", 20.0, 10.0)

    for _ in range(4):
        threading.Thread(target=busy, daemon=True).start()
    warnings.simplefilter("ignore", DeprecationWarning)  # fork with threads
    for i in range(forks):
        fork_child(lambda: engine.chart("2024-03-20T12:00:00Z", 51.5, 0.0) == expected,
                   f"child {i}")
    print("answered", forks)
""")

# Pools of forked workers mapping charts while the parent's threads compute.
POOLS = textwrap.dedent("""
    import multiprocessing, sys, threading, warnings
    import pellinorvane_engine as pe

    kernel, pools = sys.argv[1], int(sys.argv[2])
    engine = pe.Engine([kernel])
    moments = [f"2024-{m:02}-15T08:00:00Z" for m in range(1, 13)]

    def chart_of(moment):
        return engine.chart(moment, -33.87, 151.21)

    def busy():
        while True:
            engine.chart("2024-03-01T12:00:00Z", 20.0, 10.0)

    if __name__ == "__main__":
        expected = [chart_of(m) for m in moments]
        for _ in range(4):
            threading.Thread(target=busy, daemon=True).start()
        warnings.simplefilter("ignore", DeprecationWarning)  # fork with threads
        context = multiprocessing.get_context("fork")
        for i in range(pools):
            with context.Pool(8) as pool:
                got = pool.map_async(chart_of, moments).get(timeout=30)
            if got != expected:
                sys.exit(f"pool {i} gave other charts")
        print("returned", pools)
""")


# A fresh process forks while its threads make their first calls, before
# anything else has imported what those calls use. Each child must make a
# chart.
FIRST_CALLS = FORK_CHILD + textwrap.dedent("""
    import os, signal, sys, threading, time, warnings
    assert "json" not in sys.modules
    import pellinorvane_engine as pe

    engine = pe.Engine([sys.argv[1]])
    for _ in range(4):
        threading.Thread(target=lambda: engine.chart("2024-03-01T12:00:00Z", 20.0, 10.0),
                         daemon=True).start()
    warnings.simplefilter("ignore", DeprecationWarning)  # fork with threads
    end = time.monotonic() + 0.3
    while time.monotonic() < end:
        fork_child(lambda: engine.chart("2024-03-20T12:00:00Z", 51.5, 0.0)["planets"][0]["name"]
                   == "Sun", "a child")
    print("answered")
""")


def run(script, count):
    done = subprocess.run([sys.executable, "-c", script, str(EXCERPT), str(count)],
                          capture_output=True, text=True, timeout=240)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


def test_children_forked_during_charts_answer():
    assert run(FORKS, 500) == "answered 500"


def test_fork_pools_return():
    assert run(POOLS, 8) == "returned 8"


def test_children_forked_during_the_first_calls_answer():
    for _ in range(12):
        done = subprocess.run([sys.executable, "-c", FIRST_CALLS, str(EXCERPT)],
                              capture_output=True, text=True, timeout=120)
        assert (done.returncode, done.stdout.strip()) == (0, "answered"), done.stderr
