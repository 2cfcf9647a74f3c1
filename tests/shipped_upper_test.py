#!/usr/bin/env python3
"""The shipped upper ends of lengths 7 and 8 (docs/upper-7.json and
docs/upper-8.json, Brun's pure sieve) against the shipped lower ends of
length 7 (docs/bounds-7.json, proven bounds): no order's upper end 10^E lies
below its lower end, exact or in certified logarithms, nor, at length 8,
below the lower end of the order of its first or its last seven members;
the cutoff's upper end is the largest and passes the cutoff's lower end.
Neither file's numbers are taken from the other.

Usage: shipped_upper_test.py DOCS
"""

import json
import os
import sys

DOCS = sys.argv[1]


def power(text):
    """E of "10^E"."""
    assert text.startswith("10^"), text
    return int(text[3:])


with open(os.path.join(DOCS, "upper-7.json"), encoding="utf-8") as file:
    upper = json.load(file)
with open(os.path.join(DOCS, "bounds-7.json"), encoding="utf-8") as file:
    lower = json.load(file)
failures = []
ends = {tuple(p["ranks"]): power(p["upper_end"]) for p in upper["patterns"]}
if len(ends) != 5040:
    failures.append("upper-7.json has %d orders, not 5040" % len(ends))
for bound in lower["patterns"]:
    ranks = tuple(bound["ranks"])
    e = ends.get(ranks)
    if e is None:
        failures.append("%s has no upper end" % list(ranks))
        continue
    below_digits = len(bound["below"]) - 1  # 10^(digits - 1) ≤ below
    if e < below_digits or e < (bound.get("power_of_ten") or 0):
        failures.append("%s: its upper end 10^%d lies below its lower end" % (list(ranks), e))
if power(upper["cutoff_at_most"]) != max(ends.values()):
    failures.append("the cutoff's upper end is not the largest order's")
if power(upper["cutoff_at_most"]) < power(lower["cutoff_at_least"]):
    failures.append("the cutoff's upper end lies below its lower end")

# Length 8 (docs/upper-8.json): a block of an order of length 8 holds one of
# the order of its first seven members and one of its last seven, so its
# upper end passes both their lower ends in docs/bounds-7.json.
def restriction(ranks):
    order = sorted(ranks)
    return tuple(order.index(r) for r in ranks)


with open(os.path.join(DOCS, "upper-8.json"), encoding="utf-8") as file:
    upper8 = json.load(file)
lower7 = {tuple(b["ranks"]): max(len(b["below"]) - 1, b.get("power_of_ten") or 0) for b in lower["patterns"]}
ends8 = {tuple(p["ranks"]): power(p["upper_end"]) for p in upper8["patterns"]}
if len(ends8) != 40320:
    failures.append("upper-8.json has %d orders, not 40320" % len(ends8))
for ranks, e in ends8.items():
    for part in (ranks[:7], ranks[1:]):
        if e < lower7[restriction(part)]:
            failures.append("%s: its upper end 10^%d lies below the lower end of %s" % (list(ranks), e,
                                                                                      list(restriction(part))))
if power(upper8["cutoff_at_most"]) != max(ends8.values()):
    failures.append("the cutoff of length 8's upper end is not the largest order's")
if failures:
    sys.stderr.write("\n".join(failures[:20]) + "\n")
    sys.exit(1)
print("every upper end of lengths 7 and 8 passes its lower end")
