#!/usr/bin/env bash
# orvane side by side in one run (hyperfine medians, GNU time peaks):
#  - against its plain census at N = 2e8, on one thread and on every core,
#    and what --atlas adds there;
#  - one thread against two at N = 2e9, what --length 6, --counts and
#    --checkpoint add there, and two MPI ranks of one thread each
#    against two threads (when orvane-mpi is built);
#  - windows of 10^9 block ends at 10^12 and 10^15 against the census
#    through 10^9, and one thread far out against one thread near 0;
#  - the peak resident memory of the census at 2e9, of a window at 10^13,
#    of the census through 10^13 on 2 and 8 threads (its first 20 s), of a
#    window of 10^8 just below 10^18, and of --length 10 (with and without
#    --counts) at 2e8.
#   bench/compare_orvane.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_MPI=ON >/dev/null
cmake --build "$build" --target orvane orvane-reference >/dev/null
mpi=""
if cmake --build "$build" --target orvane-mpi >/dev/null 2>&1 && command -v mpirun >/dev/null; then
  mpi="mpirun --allow-run-as-root --oversubscribe -n 2 $build/orvane-mpi"
fi
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Medians of the commands, in order, into the variables named first.
medians() {
  local names=$1 count=$2
  shift 2
  hyperfine -N --runs "$count" --export-json "$work/run.json" "$@" >/dev/null 2>&1
  read -r $names < <(python3 -c '
import json, sys
print(*[r["median"] for r in json.load(open(sys.argv[1]))["results"]])' "$work/run.json")
}
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }

medians "plain one all atlas" "$runs" "$build/orvane-reference 200000000" "$build/orvane --threads 1 200000000" \
  "$build/orvane 200000000" "$build/orvane --atlas 200000000"
printf 'orvane 2e8: plain %.2f s; one thread %.3f s (%sx); every core %.3f s (%sx); --atlas %.3f s (%+.1f%%)\n' \
  "$plain" "$one" "$(ratio "$plain" "$one")" "$all" "$(ratio "$plain" "$all")" "$atlas" \
  "$(python3 -c "print(100 * ($atlas / $all - 1))")"

medians "t1 t2" "$runs" "$build/orvane --threads 1 2e9" "$build/orvane --threads 2 2e9"
printf 'orvane 2e9: one thread %.2f s, two %.2f s: %sx\n' "$t1" "$t2" "$(ratio "$t1" "$t2")"

# (hyperfine runs each command's runs in a row: base is timed again beside
# the checkpoint, whose file is removed before each run so that none resumes.)
medians "ck_base ck" "$runs" --prepare "rm -f $work/census.ckpt" "$build/orvane 2e9" \
  "$build/orvane --checkpoint $work/census.ckpt 2e9"
printf 'orvane 2e9: %.2f s; --checkpoint at the default interval %.2f s (%+.1f%%)\n' "$ck_base" "$ck" \
  "$(python3 -c "print(100 * ($ck / $ck_base - 1))")"

medians "base six counted" "$runs" "$build/orvane 2e9" "$build/orvane --length 6 2e9" "$build/orvane --counts 2e9"
printf 'orvane 2e9: %.2f s; --length 6 %.2f s (%+.1f%%); --counts %.2f s (%+.1f%%)\n' "$base" "$six" \
  "$(python3 -c "print(100 * ($six / $base - 1))")" "$counted" "$(python3 -c "print(100 * ($counted / $base - 1))")"
if [[ -n $mpi ]]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  medians "ranks threads" "$runs" "$mpi --threads 1 2e9" "$build/orvane --threads 2 2e9"
  printf 'mpirun -n 2 orvane-mpi --threads 1 2e9: %.2f s, orvane --threads 2 2e9: %.2f s: %sx\n' "$ranks" \
    "$threads" "$(ratio "$ranks" "$threads")"
fi

medians "near far base" "$runs" "$build/orvane --from 1000000000000 1001000000000" \
  "$build/orvane --from 1000000000000000 1000001000000000" "$build/orvane 1000000000"
printf 'a window of 1e9 at 1e12: %.2f s (%sx of orvane 1e9, %.2f s); at 1e15: %.2f s (%sx)\n' "$near" \
  "$(ratio "$near" "$base")" "$base" "$far" "$(ratio "$far" "$base")"
medians "near1 far1 base1" "$runs" "$build/orvane -t 1 --from 1000000000000 1000300000000" \
  "$build/orvane -t 1 --from 1000000000000000 1000000300000000" "$build/orvane -t 1 --from 1 300000000"
printf 'one thread, 3e8 ends: at 1e12 %.2f s (%sx of the same width from 1, %.2f s); at 1e15 %.2f s (%sx)\n' \
  "$near1" "$(ratio "$near1" "$base1")" "$base1" "$far1" "$(ratio "$far1" "$base1")"

peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
printf 'peak memory: orvane 2e8 %s KiB (plain %s KiB); orvane 2e9 %s KiB; window of 1e8 at 1e13 %s KiB\n' \
  "$(peak "$build/orvane" 200000000)" "$(peak "$build/orvane-reference" 200000000)" \
  "$(peak "$build/orvane" 2000000000)" "$(peak "$build/orvane" --from 10000000000000 10000100000000)"
# The census through 10^13 would take hours: its peak is read after 20 s.
printf 'peak memory: orvane 1e13 (first 20 s) %s KiB on 2 threads, %s KiB on 8; window of 1e8 below 1e18 %s KiB\n' \
  "$(peak timeout -s INT 20 "$build/orvane" -t 2 1e13)" "$(peak timeout -s INT 20 "$build/orvane" -t 8 1e13)" \
  "$(peak "$build/orvane" --from 999999999900000001 1e18)"
printf 'peak memory of orvane --length 10 2e8: %s KiB; with --counts %s KiB\n' \
  "$(peak "$build/orvane" --length 10 200000000)" "$(peak "$build/orvane" --length 10 --counts 200000000)"
