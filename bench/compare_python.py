#!/usr/bin/env python3
"""The Python module against the command line in one run, alternating, with
medians: orvane.census(N) against `orvane -t 2 N` (default N = 2e9), the
atlas of length 5 converted to Python objects, and `import orvane`.

    python3 bench/compare_python.py [BUILD_DIR] [RUNS] [N]
"""
import os
import statistics
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
n = sys.argv[3] if len(sys.argv) > 3 else "2e9"
sys.path.insert(0, os.path.join(build, "python"))
environment = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))


def timed(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def in_python():
    # A fresh interpreter each run, as the command line is a fresh process;
    # the call alone is timed (the interpreter's start and import are below).
    script = f"import orvane, time; t = time.perf_counter(); orvane.census('{n}', threads=2); " \
             "print(time.perf_counter() - t)"
    out = subprocess.run([sys.executable, "-c", script], check=True, env=environment, capture_output=True, text=True)
    return float(out.stdout)


def on_command_line():
    subprocess.run([os.path.join(build, "orvane"), "-t", "2", "--no-status", n], check=True, stdout=subprocess.DEVNULL)


python_times, cli_times = [], []
for _ in range(runs):
    python_times.append(in_python())
    cli_times.append(timed(on_command_line))
p, c = statistics.median(python_times), statistics.median(cli_times)
print(f"census to {n} on 2 threads, median of {runs}: orvane.census {p:.2f} s, orvane -t 2 {c:.2f} s, "
      f"ratio {p / c:.3f}")

import orvane  # noqa: E402
from orvane import _orvane  # noqa: E402

convert = [timed(lambda: orvane.Census(length=5, **_orvane.census(1000, 1, 5, True, 1, None))) for _ in range(20)]
print(f"a census to 1000 with the atlas and counts of lengths 1 to 5 as Python objects: "
      f"median {statistics.median(convert) * 1000:.2f} ms")
imports = [timed(lambda: subprocess.run([sys.executable, "-c", "import orvane"], check=True, env=environment))
           for _ in range(runs)]
bare = [timed(lambda: subprocess.run([sys.executable, "-c", "pass"], check=True)) for _ in range(runs)]
print(f"python3 -c 'import orvane': median {statistics.median(imports) * 1000:.0f} ms "
      f"(python3 -c 'pass': {statistics.median(bare) * 1000:.0f} ms)")
