#!/usr/bin/env python3
"""The shipped bracket of length 6 (docs/bracket-6.json) against both
checkers: orvane-frontier --check holds it; the second checker confirms the
census and every witness and names the lower end, which its weaker residue
argument does not reach. Standard output, standard error and status exactly.

Usage: bracket_6_test.py ORVANE FRONTIER RECHECK BRACKET
"""

import subprocess
import sys

ORVANE, FRONTIER, RECHECK, BRACKET = sys.argv[1:5]
ENDS = "at least 4.431·10^1125 and at most 1.942·10^3494"
cases = [
    ("--check", [FRONTIER, "--check", BRACKET],
     ("the bracket holds: the first cutoff of length 6 is %s\n" % ENDS, "", 0)),
    ("the second checker", [sys.executable, RECHECK, BRACKET, "--orvane", ORVANE],
     ("not confirmed: the lower end 4.431·10^1125: the residue argument does not bound [0, 1, 2, 3, 5, 4] that far "
      "with m = 1, 4, 5 (mod 6)\nthe rest holds: the first cutoff of length 6 would be %s\n" % ENDS, "", 3)),
]
failures = []
for what, arguments, wanted in cases:
    done = subprocess.run(arguments, capture_output=True, text=True, timeout=1200, check=False)
    got = (done.stdout, done.stderr, done.returncode)
    if got != wanted:
        failures.append("%s:\n  got    %r\n  wanted %r" % (what, got, wanted))
if failures:
    sys.stderr.write("\n".join(failures) + "\n")
    sys.exit(1)
print("the bracket of length 6 holds for both checkers")
