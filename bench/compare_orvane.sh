#!/usr/bin/env bash
# orvane against its plain census, side by side in one run: hyperfine medians
# and their ratio at N = 200000000, what --atlas adds there, and the peak
# resident memory of the fast census at N = 2e9 (the plain one would need a
# 16 GB table there).
#   bench/compare_orvane.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target orvane orvane-reference >/dev/null
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine -N --runs "$runs" --export-json "$work/run.json" \
  "$build/orvane-reference 200000000" "$build/orvane 200000000" "$build/orvane --atlas 200000000" >/dev/null
read -r plain fast atlas < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"], r[1]["median"], r[2]["median"])' "$work/run.json")
printf 'orvane --atlas 200000000: %.3f s, %+.1f%% on the census without it\n' "$atlas" \
  "$(python3 -c "print(100 * ($atlas / $fast - 1))")"
peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
printf 'orvane 200000000: plain %.3f s, fast %.3f s (medians of %s), %.1fx\n' "$plain" "$fast" "$runs" \
  "$(python3 -c "print($plain / $fast)")"
printf 'peak memory at 200000000: plain %s KiB, fast %s KiB\n' \
  "$(peak "$build/orvane-reference" 200000000)" "$(peak "$build/orvane" 200000000)"
printf 'peak memory at 2000000000: fast %s KiB\n' "$(peak "$build/orvane" 2000000000)"
