#!/usr/bin/env python3
"""The second argument for a lower end in logarithms (recheck_lower_end.py),
standard output, standard error and status compared exactly: the lower end
of length 7 in the tree, orders whose bound it reaches and does not reach,
and files it cannot use.

Usage: lower_end_test.py RECHECK BOUNDS_7_JSON
"""

import importlib.util
import json
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

RECHECK, BOUNDS = sys.argv[1:3]


def run(arguments):
    done = subprocess.run([sys.executable, RECHECK] + arguments, capture_output=True, text=True, check=False)
    return done.stdout, done.stderr, done.returncode


failures = []


def expect(arguments, out, err, status):
    got = run(arguments)
    if got != (out, err, status):
        failures.append("%s:\n  got      %r\n  expected %r" % (arguments, got, (out, err, status)))


with tempfile.TemporaryDirectory() as scratch:
    def file_with(value, name):
        path = os.path.join(scratch, name)
        with open(path, "w") as f:
            f.write(value if isinstance(value, str) else json.dumps(value))
        return path

    cases = [
        # Reached: the length-5 order whose bound is that length's lower end, and the sixth's.
        (["--pattern", "[1, 0, 2, 4, 3]", "--power", "56"],
         "confirmed: the first cutoff of length 5 is at least 10^56: no block of [1, 0, 2, 4, 3] ends below 10^56 "
         "(m ≡ 23: x2 needs more primes than lie from 7 to 139)\n", "", 0),
        (["--pattern", "[0, 2, 5, 3, 1, 4]", "--power", "1124"],
         "confirmed: the first cutoff of length 6 is at least 10^1124: no block of [0, 2, 5, 3, 1, 4] ends below "
         "10^1125 (m ≡ 11: x2, x4, x6 together need more primes than lie from 7 to 7877)\n", "", 0),
        # Past what it reaches: the lower end it does confirm, and the claim it does not.
        (["--pattern", "[1, 0, 2, 4, 3]", "--power", "57"],
         "confirmed: the first cutoff of length 5 is at least 10^56: no block of [1, 0, 2, 4, 3] ends below it "
         "(m ≡ 23: x2 needs more primes than lie from 7 to 139)\n"
         "not confirmed: 10^57: Rosser and Schoenfeld's bounds on θ(x) and on Mertens' product reach 10^56\n", "", 3),
        (["--pattern", "[0, 1, 2]", "--power", "2"],
         "confirmed: the first cutoff of length 3 is at least 10^0: no block of [0, 1, 2] ends below it "
         "(m ≡ 1: the residues alone allow it)\n"
         "not confirmed: 10^2: Rosser and Schoenfeld's bounds on θ(x) and on Mertens' product reach 10^0\n", "", 3),
        # What it cannot use.
        (["--pattern", "[0, 1, 1]", "--power", "2"], "", "recheck: error: not an order: [0, 1, 1]\n", 2),
        (["--pattern", "[0, 1, 2, 3, 4, 5, 6, 7, 9, 8]", "--power", "2"], "",
         "recheck: error: [0, 1, 2, 3, 4, 5, 6, 7, 9, 8] has length 10; this argument rechecks lengths 2 to 8 (an order "
         "of length 7 takes about 30 s, of length 8 about 70 s, and each length more doubles the groups of every "
         "case)\n", 2),
        ([file_with({"length": 7, "cutoff_at_least": "10^1125", "cutoff_pattern": [0, 2, 5, 3, 1, 4]}, "mixed.json")],
         "", "recheck: error: '%s' is the bounds of length 7, but its lower end's order [0, 2, 5, 3, 1, 4] has length "
         "6\n" % os.path.join(scratch, "mixed.json"), 2),
        (["--pattern", "[0, 1]", "--power", "1e5"], "",
         "recheck: error: --power needs a whole number of at most 20 digits\n", 2),
        ([file_with("{", "broken.json")], "", None, 2),
        ([file_with({"length": 7, "cutoff_at_least": "12345", "cutoff_pattern": [0, 1]}, "exact.json")], "",
         "recheck: error: '%s' has no lower end in logarithms (\"cutoff_at_least\": \"10^E\", \"cutoff_pattern\")\n"
         % os.path.join(scratch, "exact.json"), 2),
        ([], "", "recheck: error: usage: recheck_lower_end.py BOUNDS.json | LOWER.json | --pattern P --power E\n", 2),
    ]
    for arguments, out, err, status in cases:
        if err is None:  # the parser's own words
            got = run(arguments)
            if got[0] != out or got[2] != status or not got[1].startswith("recheck: error: cannot read "):
                failures.append("%s: got %r" % (arguments, got))
        else:
            expect(arguments, out, err, status)

# Rosser and Schoenfeld's (3.26), as the script bounds it in decimals rounded
# down, against the exact product ∏_{p ≤ x} (1 − 1/p) at the edge of its
# range: it holds at 285 and at every prime up to 10^4 (where the product
# steps down: the bound falls with x), and fails at 283, below the range.
found = importlib.util.spec_from_file_location("recheck_lower_end", RECHECK)
script = importlib.util.module_from_spec(found)
found.loader.exec_module(script)
supply = script.Supply(7)
product, holds_from_285 = Fraction(1), True
for p in script.primes_to(10**4):
    product *= Fraction(p - 1, p)
    if p == 283:  # the product at 283 is below even the bound rounded down
        if not product < Fraction(supply.mertens_low(script.ln_up(283))):
            failures.append("(3.26) was expected to fail at x = 283, below its range")
    if p >= 283:  # from max(p, 285) to the next prime
        holds_from_285 = holds_from_285 and product > Fraction(supply.mertens_low(script.ln_up(max(p, 285))))
if not holds_from_285:
    failures.append("(3.26) fails at a prime from 285 to 10^4")

# The lower end of length 7 in the tree: its own argument reaches 93% of the exponent.
expect([BOUNDS],
       "confirmed: the first cutoff of length 7 is at least 10^186844635: no block of [0, 1, 3, 2, 4, 6, 5] ends "
       "below it (m ≡ 68: x1, x2, x3, x5, x7 together need more primes than lie from 11 to 2255873378)\n"
       "not confirmed: 10^200541767: Rosser and Schoenfeld's bounds on θ(x) and on Mertens' product reach "
       "10^186844635\n", "", 3)

if failures:
    sys.stderr.write("\n".join(failures) + "\n")
    sys.exit(1)
print("the lower ends are confirmed as far as the argument reaches, and the rest is named")
