#!/usr/bin/env python3
"""A shipped bracket (docs/bracket-6.json, docs/bracket-7.json) against both
checkers: orvane-frontier --check holds it; the second checker confirms the
census and every witness and names the lower end (and at length 7 the upper
ends by the sieve, left to scripts/recheck_upper_end.py), which its own arguments do
not reach (length 6: its weaker residue argument; length 7: a bound in
certified logarithms, rechecked by scripts/recheck_lower_end.py instead);
and at length 7 --check refuses the same bracket with its lower end raised
a decade.
Standard output, standard error and status exactly.

Usage: shipped_bracket_test.py ORVANE FRONTIER RECHECK BRACKET
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ORVANE, FRONTIER, RECHECK, BRACKET = sys.argv[1:5]
with open(BRACKET, encoding="utf-8") as file:
    LENGTH = json.load(file)["length"]
# The ends, and what the second checker cannot confirm, of each bracket shipped.
SHIPPED = {
    6: ("at least 4.431·10^1125 and at most 1.943·10^3494",
        "the lower end 4.431·10^1125: the residue argument does not bound [0, 1, 2, 3, 5, 4] that far with m = 1, 4, 5 "
        "(mod 6)"),
    7: ("at least 10^200541767 and at most 10^10090116533",
        "the upper ends by the sieve of 334 orders (the largest 10^10090116533): designs, which "
        "scripts/recheck_upper_end.py rechecks; the lower end 10^200541767: a bound in certified logarithms, which "
        "scripts/recheck_lower_end.py rechecks"),
}
ENDS, UNCONFIRMED = SHIPPED[LENGTH]
scratch = tempfile.mkdtemp()
cases = [
    ("--check", [FRONTIER, "--check", BRACKET],
     ("the bracket holds: the first cutoff of length %d is %s\n" % (LENGTH, ENDS), "", 0)),
    ("the second checker", [sys.executable, RECHECK, BRACKET, "--orvane", ORVANE],
     ("not confirmed: %s\nthe rest holds: the first cutoff of length %d would be %s\n" % (UNCONFIRMED, LENGTH, ENDS),
      "", 3)),
]
if LENGTH == 7:  # a lower end a decade past what the logarithms prove is refused, not believed
    with open(BRACKET, encoding="utf-8") as file:
        claimed = json.load(file)
    past = "10^%d" % (int(claimed["cutoff_at_least"][3:]) + 1)
    for pattern in claimed["patterns"]:
        if pattern["at_least"] == claimed["cutoff_at_least"]:
            pattern["at_least"] = past
    claimed["cutoff_at_least"] = past
    claimed["witnesses"] = []  # the lower end alone is in question: its witnesses and designs are not checked again
    claimed.pop("upper_ends", None)
    claimed["cutoff_at_most"] = None
    for pattern in claimed["patterns"]:
        if pattern["first"] is None:
            pattern["at_most"] = None
    raised = os.path.join(scratch, "bracket-7-raised.json")
    with open(raised, "w", encoding="utf-8") as file:
        json.dump(claimed, file)
    cases.append(("--check of a lower end raised", [FRONTIER, "--check", raised],
                  ("", "orvane-frontier: error: '%s': [0, 1, 3, 2, 4, 6, 5]: its lower end %s is not what the "
                   "check proves\n" % (raised, past), 1)))
failures = []
for what, arguments, wanted in cases:
    done = subprocess.run(arguments, capture_output=True, text=True, timeout=1200, check=False)
    got = (done.stdout, done.stderr, done.returncode)
    if got != wanted:
        failures.append("%s:\n  got    %r\n  wanted %r" % (what, got, wanted))
shutil.rmtree(scratch)
if failures:
    sys.stderr.write("\n".join(failures) + "\n")
    sys.exit(1)
print("the bracket of length %d holds for both checkers" % LENGTH)
