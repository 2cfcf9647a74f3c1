#!/usr/bin/env bash
# The picture of a length's first cutoff: each pattern of the length a row,
# a point at its first end when the census saw it, else a bar from its proven
# bound to its least witness, on a logarithmic axis; the census's reach and
# the bracket of the first cutoff marked. Drawn by gnuplot from the JSON of
# `orvane-frontier --bracket K --atlas FILE --known FILE --json`.
#   scripts/plot_bracket.sh BRACKET.json OUTPUT.svg
# Both paths are taken from where it is called; it builds nothing. The
# picture docs/bracket-5.svg: see docs/frontier.md for the commands.
set -euo pipefail
if (($# != 2)); then
  echo "usage: plot_bracket.sh BRACKET.json OUTPUT.svg (from orvane-frontier --bracket K --atlas FILE --json)" >&2
  exit 2
fi
input=$1
output=$2
command -v gnuplot >/dev/null || { echo "gnuplot is needed (apt-get install gnuplot-nox)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$input" "$work" <<'PYTHON'
import json, math, sys
work = sys.argv[2]
try:
    with open(sys.argv[1]) as f:
        bracket = json.load(f)
    if not isinstance(bracket, dict) or not {"patterns", "census_to", "cutoff_at_least", "cutoff_at_most",
                                              "length"} <= bracket.keys():
        raise ValueError("it is not the JSON of orvane-frontier --bracket K --atlas FILE --json")
except (OSError, ValueError) as why:
    sys.exit(f"plot_bracket.sh: cannot use '{sys.argv[1]}': {why}")

def exponent(digits):
    """log10 of a whole number given as decimal digits, of any size (no float overflow)."""
    head = digits[:17]
    return math.log10(int(head)) + len(digits) - len(head)

rows = []  # (where it sorts, label, low, high, seen), ends as log10
for p in bracket["patterns"]:
    label = "".join(str(r) for r in p["ranks"])
    if p["first"] is not None:
        first = exponent(p["first"])
        rows.append((first, label, first, first, True))
    else:
        low = exponent(p["at_least"])
        high = exponent(p["at_most"]) if p["at_most"] is not None else low
        rows.append((high, label, low, high, False))
rows.sort()
with open(f"{work}/seen.dat", "w") as seen, open(f"{work}/bars.dat", "w") as bars:
    for y, (_, label, low, high, was_seen) in enumerate(rows, 1):
        (seen if was_seen else bars).write(f"{low} {y} {high} {label}\n")
top = max(max(r[2], r[3]) for r in rows)
with open(f"{work}/marks", "w") as marks:
    marks.write(f"{exponent(bracket['census_to'])} {exponent(bracket['cutoff_at_least'])} "
                f"{exponent(bracket['cutoff_at_most']) if bracket['cutoff_at_most'] else -1} "
                f"{len(rows)} {bracket['length']} {top * 1.04 + 1}\n")
PYTHON
read -r census low high rows length right <"$work/marks"
row_height=$((rows > 200 ? 3 : 7))
gnuplot <<GNUPLOT
set terminal svg size 900,$((200 + rows * row_height)) dynamic font 'sans,11' background '#ffffff'
set output '$output'
set title "Where each of the $rows patterns of length $length first occurs"
set format x '10^{%g}'
set xrange [0:$right]
set yrange [0:$((rows + 1))]
set ytics ('' 0)
set xlabel 'end of the block (logarithmic)'
set ylabel 'patterns, by where they first occur'
set grid xtics
set key right bottom
set arrow from $census, graph 0 to $census, graph 1 nohead dashtype 2 linecolor rgb '#888888'
set label 'census' at $census, graph 0.98 right offset -0.5,0 textcolor rgb '#666666'
set arrow from $low, graph 0 to $low, graph 1 nohead linecolor rgb '#c0392b'
$( [[ $high != -1 ]] && echo "set arrow from $high, graph 0 to $high, graph 1 nohead linecolor rgb '#c0392b'" )
set label 'first cutoff' at $low, graph 0.5 right offset -0.5,0 textcolor rgb '#c0392b'
plot '$work/seen.dat' using 1:2 with points pointtype 7 pointsize 0.5 linecolor rgb '#2c7fb8' title 'first end (census)', \
     '$work/bars.dat' using 1:2:1:3:2:2 with xyerrorbars pointtype 7 pointsize 0.4 linecolor rgb '#d95f0e' title 'proven bound to least witness'
GNUPLOT
echo "wrote $output" >&2
