#!/usr/bin/env bash
# The bounds of every order of length 7 (no search: the supply in logarithms,
# the restrictions of length 6 at their roots, every order) on one thread and
# on two, alternated in one run: medians of wall and CPU time, their ratio,
# and the peak resident memory; then the supply against one MPFR logarithm
# per prime (frontier_bench).
#   bench/compare_frontier.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target orvane-frontier frontier_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((run = 0; run < runs; ++run)); do
  for threads in 1 2; do
    /usr/bin/time -f "%e %U %S %M" -o "$work/$threads.$run" \
      "$build/orvane-frontier" --bounds 7 --nodes 0 -t "$threads" >"$work/out.$threads"
  done
done
cmp -s "$work/out.1" "$work/out.2" || { echo "the bounds differ between 1 and 2 threads" >&2; exit 1; }
python3 - "$work" "$runs" <<'PY'
import statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
rows = {}
for threads in (1, 2):
    samples = [list(map(float, open(f"{work}/{threads}.{r}").read().split())) for r in range(runs)]
    wall = statistics.median(s[0] for s in samples)
    cpu = statistics.median(s[1] + s[2] for s in samples)
    peak = max(s[3] for s in samples) / 1024
    rows[threads] = wall
    print(f"--bounds 7 --nodes 0 -t {threads}: wall {wall:6.1f} s  cpu {cpu:6.1f} s  peak {peak:6.1f} MiB")
print(f"two threads against one: {rows[1] / rows[2]:.2f}x")
PY
"$build/frontier_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E "median|Benchmark"
