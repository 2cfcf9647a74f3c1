#!/usr/bin/env bash
# The README's picture: what share of the k! strict patterns of each length
# k = 2..5 had occurred by n, for n from 1 to the census's bound on a
# logarithmic axis, from the first ends in `orvane --atlas --json BOUND`,
# drawn by gnuplot as an SVG.
#   orvane --atlas --json 1e10 > atlas.json     # 30 s on two cores here
#   scripts/plot_shares.sh atlas.json OUTPUT.svg
# Both paths are taken from where it is called; it builds nothing. The
# picture in the tree is docs/shares.svg, from 1e10.
set -euo pipefail
if (($# != 2)); then
  echo "usage: plot_shares.sh ATLAS.json OUTPUT.svg (from orvane --atlas --json BOUND)" >&2
  exit 2
fi
input=$1
output=$2
command -v gnuplot >/dev/null || { echo "gnuplot is needed (apt-get install gnuplot-nox)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$input" "$work/atlas.json"

# One file of steps for each length: (n, share) each time a pattern first occurs.
python3 - "$work" <<'PYTHON'
import json, sys
work = sys.argv[1]
census = json.load(open(f"{work}/atlas.json"))
n = int(census["n"])  # a string of digits (a number before 0.3.0)
for length in census["atlas"]:
    k = length["length"]
    if not 2 <= k <= 5:
        continue
    firsts = sorted(int(p["first"]) for p in length["patterns"] if p["first"] is not None)
    total = len(length["patterns"])
    with open(f"{work}/length{k}.dat", "w") as out:
        out.write(f"1 0\n")
        for seen, first in enumerate(firsts, 1):
            out.write(f"{first} {(seen - 1) / total}\n{first} {seen / total}\n")
        out.write(f"{n} {len(firsts) / total}\n")
PYTHON

plots=()
for k in 2 3 4 5; do
  [[ -f $work/length$k.dat ]] && plots+=("'$work/length$k.dat' using 1:2 with lines linewidth 2 title 'length $k ($k! = $(python3 -c "import math; print(math.factorial($k))"))'")
done
gnuplot <<GNUPLOT
set terminal svg size 800,450 dynamic font 'sans,12' background '#ffffff'
set output '$output'
set title "Share of the k! strict patterns of Euler's totient that occurred by n"
set logscale x 10
set format x '1e%L'

set xrange [1:$(python3 -c "import json; print(float(json.load(open('$work/atlas.json'))['n']))")]
set yrange [0:1.05]
set xlabel 'n'
set ylabel 'share of patterns'
set key right bottom
set grid
plot $(IFS=,; echo "${plots[*]}")
GNUPLOT
echo "wrote $output" >&2
