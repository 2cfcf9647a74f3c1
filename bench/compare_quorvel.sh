#!/usr/bin/env bash
# quorvel against its plain census, side by side in one run: hyperfine medians
# and their ratio for each claim, and the peak resident memory of both.
#   bench/compare_quorvel.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target quorvel quorvel-reference >/dev/null
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-14s %12s %12s %8s %14s %14s\n' claim plain fast ratio "plain peak" "fast peak"
for claim in "4 185910725" "10 200000000"; do
  file="$work/${claim// /_}.txt"
  echo "$claim" >"$file"
  hyperfine -N -i --runs "$runs" --export-json "$work/run.json" --style none \
    "$build/quorvel-reference $file" "$build/quorvel $file" >/dev/null 2>&1
  read -r plain fast < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"], r[1]["median"])' "$work/run.json")
  peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
  plain_kib=$(peak "$build/quorvel-reference" "$file")
  fast_kib=$(peak "$build/quorvel" "$file")
  printf '%-14s %11.3fs %11.3fs %7.1fx %10.1f MiB %10.1f MiB\n' "$claim" "$plain" "$fast" \
    "$(python3 -c "print($plain / $fast)")" "$(python3 -c "print($plain_kib / 1024)")" \
    "$(python3 -c "print($fast_kib / 1024)")"
done
