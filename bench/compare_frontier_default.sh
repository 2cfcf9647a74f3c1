#!/usr/bin/env bash
# --bounds 7 at the default node budget on a sample of the 5040 orders (every
# STRIDE-th in lexicographic order, from the first), the others taken from a
# --resume journal made from docs/bounds-7.json, so that a run bounds only the
# sample: on one thread and on two, and, when orvane-frontier-mpi is built, on
# one MPI rank and on two (a thread each). Each run also searches the
# sample's restrictions of length 6 and sieves the supply to 2^32 (every
# rank its own). Prints wall and CPU time (of every rank) and the peak
# resident memory (of one process) of each; the same sample at --nodes 0 on
# one thread measures what is not the searches.
#   bench/compare_frontier_default.sh [BUILD_DIR] [STRIDE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
stride=${2:-168}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_MPI=ON >/dev/null
cmake --build "$build" --target orvane-frontier >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The journal of every order but the sample, at the budget given.
journal() {
  python3 - "$1" "$stride" "$2" <<'PY'
import json, sys
nodes, stride, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
with open(path, "w") as out:
    out.write(json.dumps({"length": 7, "nodes": nodes, "census_to": "0"}) + "\n")
    for i, line in enumerate(json.load(open("docs/bounds-7.json"))["patterns"]):
        if i % stride:
            out.write(json.dumps(line, ensure_ascii=False) + "\n")
PY
}
configs=(t1 t2)
if [[ -x "$build/orvane-frontier-mpi" ]] && command -v mpirun >/dev/null; then configs+=(ranks1 ranks2); fi
for config in "${configs[@]}" fixed; do
  case $config in
    t?) command=("$build/orvane-frontier" -t "${config#t}") ;;
    fixed) command=("$build/orvane-frontier" -t 1 --nodes 0) ;;
    ranks?) command=(mpirun --allow-run-as-root --oversubscribe -n "${config#ranks}" "$build/orvane-frontier-mpi" -t 1) ;;
  esac
  journal "$([[ $config == fixed ]] && echo 0 || echo 400000)" "$work/journal.$config"
  /usr/bin/time -f "%e %U %S %M" -o "$work/$config.time" \
    "${command[@]}" --bounds 7 --resume "$work/journal.$config" >"$work/out.$config"
done
for config in "${configs[@]}"; do
  cmp -s "$work/out.t1" "$work/out.$config" || { echo "the bounds differ between t1 and $config" >&2; exit 1; }
done
python3 - "$work" "$stride" "${configs[@]}" fixed <<'PY'
import sys
work, stride, configs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
names = {"t1": "one thread", "t2": "two threads", "ranks1": "one rank", "ranks2": "two ranks",
         "fixed": "--nodes 0, one thread"}
sample = len(range(0, 5040, stride))
wall = {}
for config in configs:
    e, u, s, m = map(float, open(f"{work}/{config}.time").read().split())
    wall[config] = e
    print(f"{sample} orders, {names[config]:>21}: wall {e:7.1f} s  cpu {u + s:7.1f} s  peak {m / 1024:7.1f} MiB")
print(f"two threads against one: {wall['t1'] / wall['t2']:.2f}x")
if "ranks2" in wall:
    print(f"two ranks against one: {wall['ranks1'] / wall['ranks2']:.2f}x")
PY
