#!/usr/bin/env bash
# The bounds of every order of length 7 (no search: the supply in logarithms,
# the restrictions of length 6 at their roots, every order) on one thread and
# on two, and, when orvane-frontier-mpi is built, on one MPI rank and on two
# (a thread each), alternated in one run: medians of wall and CPU time (of
# every rank), their ratios, and the peak resident memory (of one process);
# then the supply against one MPFR logarithm per prime (frontier_bench).
#   bench/compare_frontier.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON -DORVANE_MPI=ON >/dev/null
cmake --build "$build" --target orvane-frontier frontier_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
configs=(t1 t2)
if [[ -x "$build/orvane-frontier-mpi" ]] && command -v mpirun >/dev/null; then configs+=(ranks1 ranks2); fi
for ((run = 0; run < runs; ++run)); do
  for config in "${configs[@]}"; do
    case $config in
      t?) command=("$build/orvane-frontier" -t "${config#t}") ;;
      ranks?) command=(mpirun --allow-run-as-root --oversubscribe -n "${config#ranks}" "$build/orvane-frontier-mpi" -t 1) ;;
    esac
    /usr/bin/time -f "%e %U %S %M" -o "$work/$config.$run" \
      "${command[@]}" --bounds 7 --nodes 0 >"$work/out.$config"
  done
done
for config in "${configs[@]}"; do
  cmp -s "$work/out.t1" "$work/out.$config" || { echo "the bounds differ between t1 and $config" >&2; exit 1; }
done
python3 - "$work" "$runs" "${configs[@]}" <<'PY'
import statistics, sys
work, runs, configs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
names = {"t1": "one thread", "t2": "two threads", "ranks1": "one rank", "ranks2": "two ranks"}
wall = {}
for config in configs:
    samples = [list(map(float, open(f"{work}/{config}.{r}").read().split())) for r in range(runs)]
    wall[config] = statistics.median(s[0] for s in samples)
    cpu = statistics.median(s[1] + s[2] for s in samples)
    peak = max(s[3] for s in samples) / 1024
    print(f"--bounds 7 --nodes 0, {names[config]:>11}: wall {wall[config]:6.1f} s  cpu {cpu:6.1f} s  peak {peak:6.1f} MiB")
print(f"two threads against one: {wall['t1'] / wall['t2']:.2f}x")
if "ranks2" in wall:
    print(f"two ranks against one: {wall['ranks1'] / wall['ranks2']:.2f}x")
PY
"$build/frontier_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E "median|Benchmark"
