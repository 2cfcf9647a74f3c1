#!/usr/bin/env python3
"""The bounds of length 7 at the default node budget in the tree
(docs/bounds-7-searched.json, hours of search) checked without searching
again: every order's bound is at least its bound without a search
(docs/bounds-7.json), none passes a first end of the census
(docs/atlas-7.json) or the end of a witness (docs/witnesses-7.json), the
lower end is the same, and three orders bounded again by `--pattern` (two
the census sees, one not searched) give their lines exactly.

Usage: shipped_bounds_test.py FRONTIER DOCS
"""

import json
import os
import subprocess
import sys

FRONTIER, DOCS = sys.argv[1:3]
failures = []


def load(name):
    with open(os.path.join(DOCS, name), encoding="utf-8") as f:
        return json.load(f)


def power_below(power, digits):
    """Whether 10^power is less than the whole number written as digits."""
    return len(digits) > power + 1 or (len(digits) == power + 1 and digits != "1" + "0" * power)


def less(a, b):
    """Whether lower end a = (power, digits) is less than lower end b; a
    power of 0 means the digits alone."""
    (pa, da), (pb, db) = a, b
    if pa and pb:
        return pa < pb
    if pa:
        return power_below(pa, db)
    if pb:
        return not power_below(pb, da) and not (len(da) == pb + 1 and da == "1" + "0" * pb)
    return (len(da), da) < (len(db), db)


def lower_end(line):
    """An order's bound: 10^power_of_ten when it passes below, else below."""
    return (line.get("power_of_ten", 0), line["below"])


searched, unsearched = load("bounds-7-searched.json"), load("bounds-7.json")
atlas = {tuple(p["ranks"]): p["first"] for block in load("atlas-7.json")["atlas"] if block["length"] == 7
         for p in block["patterns"]}
ends = {tuple(w["ranks"]): w["end"] for w in load("witnesses-7.json")}

if len(searched["patterns"]) != 5040:
    failures.append("%d orders, not 5040" % len(searched["patterns"]))
for line, plain in zip(searched["patterns"], unsearched["patterns"]):
    ranks = tuple(line["ranks"])
    if ranks != tuple(plain["ranks"]):
        failures.append("%s out of order" % (ranks,))
        break
    if less(lower_end(line), lower_end(plain)):
        failures.append("%s: searched below its bound without a search" % (ranks,))
    for name, end in (("first end", atlas.get(ranks)), ("witness", ends.get(ranks))):
        if end is not None and less((0, end), lower_end(line)):
            failures.append("%s: bound past its %s" % (ranks, name))
for key in ("cutoff_at_least", "cutoff_pattern"):
    if searched[key] != unsearched[key]:
        failures.append("%s: %r, not %r" % (key, searched[key], unsearched[key]))

by_ranks = {tuple(line["ranks"]): line for line in searched["patterns"]}
for ranks in ([3, 0, 5, 2, 6, 1, 4], [4, 0, 5, 1, 3, 2, 6], [0, 1, 3, 2, 4, 6, 5]):
    done = subprocess.run([FRONTIER, "--pattern", json.dumps(ranks), "--json"], capture_output=True, text=True,
                          check=False)
    if done.returncode != 0:
        failures.append("%s bounded again: status %d, %s" % (ranks, done.returncode, done.stderr.strip()))
        continue
    got = json.loads(done.stdout)["patterns"][0]
    expected = dict(by_ranks[tuple(ranks)])
    if atlas.get(tuple(ranks)) is None:  # unseen: bounded again from 1, not from the census's reach
        expected["below"], expected["reason"] = got["below"], got["reason"]
        if "not searched" not in got["reason"]:
            failures.append("%s: searched again" % ranks)
    if got != expected:
        failures.append("%s bounded again:\n  got      %r\n  expected %r" % (ranks, got, expected))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
