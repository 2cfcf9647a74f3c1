#!/usr/bin/env python3
"""F(n) bounded on both sides, against x = log10 log10 log10 n: below, the
largest k whose first cutoff's upper end is at most n (lengths 1 to 8);
above, one less than the least k whose lower end passes n (lengths 1 to 12
from the known cutoffs, then lemma 11 of docs/frontier.md); and the
corollary's curve 5 log log log n (natural logarithms). The ends are read
from `orvane-frontier --at 1 --json` and `--lower K --json`; the picture's
coordinates are floating point (only the plot uses them). Plain SVG, no
dependency.

Usage: plot_f_bounds.py ORVANE_FRONTIER OUT.svg
"""

import json
import math
import re
import subprocess
import sys

WIDTH, HEIGHT, LEFT, RIGHT, TOP, BOTTOM = 900, 520, 60, 20, 40, 56
X_LOW, X_HIGH, LONGEST = -0.2, 6.0, 60


def frontier(program, *arguments):
    done = subprocess.run([program, *arguments], capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


def log10_of(text):
    """log10 of a number as the JSON writes it: digits, M·10^E, 10^E, or a tower 10^(X)."""
    if text.startswith("10^("):
        return ("tower", text[4:-1])
    if text.startswith("10^"):
        return ("value", float(text[3:]))
    scaled = re.fullmatch(r"(\d)(?:\.(\d+))?\u00b710\^(\d+)", text)
    if scaled:
        return ("value", math.log10(float(scaled.group(1) + "." + (scaled.group(2) or "0"))) + int(scaled.group(3)))
    return ("value", len(text) - 1 + math.log10(float("0." + text[:15]) * 10))


def x_of(text):
    """log10 log10 log10 of the number the text writes."""
    kind, inner = log10_of(text)
    if kind == "value":  # inner = log10 n
        return math.log10(math.log10(inner)) if inner > 1 else X_LOW
    kind, inner = log10_of(inner)  # log10 n = 10^(inner text): inner = log10 log10 n
    if kind == "value":
        return math.log10(inner)
    kind, inner = log10_of(inner)
    return inner if kind == "value" else X_HIGH + 1


def main(program, out):
    cutoffs = frontier(program, "--at", "1", "--json")["cutoffs"]
    lower_x, upper_x = {}, {}  # k: x of c_k's lower end, of its upper end
    for c in cutoffs:
        k = c["length"]
        lower = c.get("at_least_tower") or (
            "10^%d" % c["at_least_power_of_ten"] if c.get("at_least_power_of_ten") else c["at_least"])
        lower_x[k] = x_of(lower)
        upper = "10^%d" % c["at_most_power_of_ten"] if c.get("at_most_power_of_ten") else c["at_most"]
        if upper is not None:
            upper_x[k] = x_of(upper)
    for k in (13, 14):  # lemma 11 starts at 15: c13 and c14 are at least c12
        lower_x[k] = lower_x[12]
    for k in range(15, LONGEST + 1):
        end = frontier(program, "--lower", str(k), "--json")["at_least"]
        lower_x[k] = max(x_of(end), max(v for j, v in lower_x.items() if j < k))  # c_k never falls with k

    def sx(x):
        x = min(max(x, X_LOW), X_HIGH)
        return LEFT + (x - X_LOW) / (X_HIGH - X_LOW) * (WIDTH - LEFT - RIGHT)

    top_f = 35

    def sy(f):
        return HEIGHT - BOTTOM - f / top_f * (HEIGHT - TOP - BOTTOM)

    # Above: F(n) ≤ k − 1 while n is below c_k's lower end, for the least such k.
    least = {}
    for k in sorted(lower_x):
        least[k] = min(v for j, v in lower_x.items() if j >= k)  # n below every c_j, j ≥ k, from x = least[k]
    upper_path = []
    for k in sorted(least):
        start = least[k - 1] if k - 1 in least else X_LOW
        if start >= X_HIGH or k - 1 > top_f:
            break
        upper_path.append((max(start, X_LOW), k - 1))
        upper_path.append((min(least[k], X_HIGH), k - 1))
    lower_path = []
    for k in sorted(upper_x):
        nxt = upper_x.get(k + 1, X_HIGH)
        lower_path.append((max(upper_x[k], X_LOW), k))
        lower_path.append((min(nxt, X_HIGH), k))
    curve = []
    for i in range(301):
        x = X_LOW + (X_HIGH - X_LOW) * i / 300
        lll = math.log(math.log(math.log(10)) + math.log(10) * 10 ** x) if x < 300 else x * math.log(10)
        if 5 * lll <= top_f:
            curve.append((x, 5 * lll))

    def path(points, colour, width, dash=""):
        d = " ".join(("M" if i == 0 else "L") + "%.1f,%.1f" % (sx(x), sy(f)) for i, (x, f) in enumerate(points))
        extra = ' stroke-dasharray="%s"' % dash if dash else ""
        return '<path d="%s" fill="none" stroke="%s" stroke-width="%s"%s/>\n' % (d, colour, width, extra)

    svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
           'font-size="12">\n' % (WIDTH, HEIGHT), '<rect width="100%" height="100%" fill="white"/>\n']
    svg.append('<text x="%d" y="22" font-size="14">F(n) bounded on both sides: the known first cutoffs, lengths '
               '9 to 12 by chosen orders, then lemma 11</text>\n' % LEFT)
    for f in range(0, top_f + 1, 5):
        svg.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#dddddd"/>\n' % (LEFT, WIDTH - RIGHT, sy(f), sy(f)))
        svg.append('<text x="%d" y="%.1f" text-anchor="end">%d</text>\n' % (LEFT - 6, sy(f) + 4, f))
    for x in range(0, int(X_HIGH) + 1):
        svg.append('<line x1="%.1f" x2="%.1f" y1="%d" y2="%d" stroke="#dddddd"/>\n' % (sx(x), sx(x), TOP,
                                                                                       HEIGHT - BOTTOM))
        svg.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>\n' % (sx(x), HEIGHT - BOTTOM + 16, x))
    svg.append('<text x="%d" y="%d" text-anchor="middle">x = log10 log10 log10 n  (n = 10^(10^(10^x)))</text>\n'
               % ((LEFT + WIDTH - RIGHT) // 2, HEIGHT - 12))
    svg.append(path(curve, "#999999", 1.5, "5,4"))
    svg.append(path(upper_path, "#cc6677", 2))
    svg.append(path(lower_path, "#4477aa", 2))
    legend = [("#cc6677", "at most: one less than the least length whose lower end passes n"),
              ("#4477aa", "at least: the longest length whose upper end is at most n"),
              ("#999999", "5 log log log n (lemma 11's corollary, from F(n) = 15 on)")]
    for i, (colour, label) in enumerate(legend):
        y = TOP + 14 + 18 * i
        svg.append('<line x1="%d" x2="%d" y1="%d" y2="%d" stroke="%s" stroke-width="2"/>\n' % (LEFT + 14, LEFT + 44,
                                                                                             y, y, colour))
        svg.append('<text x="%d" y="%d">%s</text>\n' % (LEFT + 50, y + 4, label))
    svg.append("</svg>\n")
    with open(out, "w", encoding="utf-8") as file:
        file.write("".join(svg))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: plot_f_bounds.py ORVANE_FRONTIER OUT.svg")
    main(sys.argv[1], sys.argv[2])
