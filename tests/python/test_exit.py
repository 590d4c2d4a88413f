"""The interpreter exits cleanly while daemon threads are inside engine calls."""
import pathlib
import subprocess
import sys
import textwrap

import pytest

EXCERPT = pathlib.Path(__file__).resolve().parent.parent / "data" / "de405_2000_2030.bsp"

# Each thread signals once it has finished one call, so that the main thread
# returns while every thread is busy in (or just entering) another one.
SCRIPT = textwrap.dedent("""
    import sys, threading
    import pellinorvane_engine as pe

    kernel, call = sys.argv[1], sys.argv[2]
    engine = pe.Engine([kernel])
    # json.dumps and json.loads run Python code inside the engine's own
    # frames, where the thread may be ended too.
    orbs = {"aspect_orbs": {f"extra {i}": i for i in range(300)}}
    calls = {
        "chart": lambda: engine.chart("2010-05-01T12:00", 51.5, -0.1),
        "chart_with_orbs": lambda: engine.chart("2010-05-01T12:00", 51.5, -0.1, orb_settings=orbs),
        "construct": lambda: pe.Engine([kernel, kernel]),
    }

    def loop(started):
        while True:
            calls[call]()
            started.set()

    events = []
    for _ in range(4):
        started = threading.Event()
        threading.Thread(target=loop, args=(started,), daemon=True).start()
        events.append(started)
    for started in events:
        started.wait(30)
""")

FAULT_SIGNS = ("terminate called", "Fatal Python error", "Sanitizer", "runtime error",
               "Segmentation fault", "Aborted")


@pytest.mark.parametrize("call", ["chart", "chart_with_orbs", "construct"])
def test_exit_with_daemon_threads_inside_engine_calls(call):
    for _ in range(8):
        run = subprocess.run([sys.executable, "-c", SCRIPT, str(EXCERPT), call],
                             capture_output=True, text=True, timeout=120)
        output = run.stdout + run.stderr
        assert run.returncode == 0, output
        assert not any(sign in output for sign in FAULT_SIGNS), output
