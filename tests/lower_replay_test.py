#!/usr/bin/env python3
"""The second argument for the lower ends of lengths 9 to 12 (the rounds of
docs/lower-12.json replayed from its groups by recheck_lower_end.py),
standard output, standard error and status compared exactly: the shipped
file, a claim past what the argument reaches, and a file it cannot use.

Usage: lower_replay_test.py RECHECK LOWER_12_JSON
"""

import json
import os
import subprocess
import sys
import tempfile

RECHECK, LOWER = sys.argv[1:3]
failures = []


def expect(arguments, out, err, status):
    done = subprocess.run([sys.executable, RECHECK] + arguments, capture_output=True, text=True, check=False)
    got = (done.stdout, done.stderr, done.returncode)
    if got != (out, err, status):
        failures.append("%s:\n  got      %r\n  expected %r" % (arguments, got, (out, err, status)))


def confirmed(k, claim, order, reached):
    return ("confirmed: the first cutoff of length %d is at least %s: no block of %s ends below %s (the file's "
            "groups, 3 rounds)\n" % (k, claim, order, reached))


expect([LOWER],
       confirmed(9, "10^14484193034422123279", "[0, 1, 6, 8, 7, 3, 5, 4, 2]", "10^17379397769494687694")
       + confirmed(10, "10^(2.689·10^39)", "[6, 0, 1, 7, 9, 8, 3, 5, 4, 2]", "10^(3.041·10^39)")
       + confirmed(11, "10^(4.856·10^59)", "[0, 7, 1, 2, 8, 10, 9, 4, 6, 5, 3]", "10^(5.417·10^59)")
       + confirmed(12, "10^(1.072·10^107)", "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10]", "10^(1.202·10^107)"), "", 0)

with open(LOWER, encoding="utf-8") as f:
    lengths = json.load(f)["lengths"]
with tempfile.TemporaryDirectory() as scratch:
    def file_with(entries, name):
        path = os.path.join(scratch, name)
        with open(path, "w") as f:
            json.dump({"lengths": entries}, f)
        return path

    ninth = dict(lengths[0])
    ninth["at_least"] = "10^(1.8·10^19)"
    expect([file_with([ninth], "high.json")],
           "not confirmed: the first cutoff of length 9 is at least 10^18000000000000000000 ([0, 1, 6, 8, 7, 3, 5, 4, "
           "2]): this argument reaches 10^17379397769494687694\n", "", 3)
    short = dict(lengths[0])
    short["round_groups"] = [masks[:-1] for masks in short["round_groups"]]
    path = file_with([short], "short.json")
    expect([path], "", "recheck: error: '%s': the lower end of [0, 1, 6, 8, 7, 3, 5, 4, 2] is not \"at_least\": "
           "\"10^E\" with \"round_groups\" of 210 masks a round\n" % path, 2)
    # The same length twice: refused before any replay.
    path = file_with([lengths[0], lengths[0]], "twice.json")
    expect([path], "", "recheck: error: '%s': the lower ends' lengths are not increasing whole numbers (at most 12 of "
           "them)\n" % path, 2)
    # A group that names every member: those without a need are left out, so the bound stays one.
    every = dict(lengths[0])
    every["round_groups"] = [[511] * 210]
    every["at_least"] = "10^1"
    done = subprocess.run([sys.executable, RECHECK, file_with([every], "every.json")], capture_output=True,
                          text=True, check=False)
    if done.returncode != 0 or not done.stdout.startswith("confirmed: the first cutoff of length 9 is at least 10^1:"):
        failures.append("a group of every member: got %r" % ((done.stdout, done.stderr, done.returncode),))

if failures:
    sys.stderr.write("\n".join(failures) + "\n")
    sys.exit(1)
print("the lower ends of lengths 9 to 12 are confirmed from their groups, and a claim past them is named")
