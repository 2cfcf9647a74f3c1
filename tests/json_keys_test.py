#!/usr/bin/env python3
"""The keys documented in docs/json.md are exactly the keys the programs
write, format by format.

Usage: json_keys_test.py ORVANE FRONTIER DOCS_DIR FIXTURES_DIR
"""

import json
import os
import re
import subprocess
import sys
import tempfile

ORVANE, FRONTIER, DOCS, FIXTURES = sys.argv[1:5]


def output(arguments):
    done = subprocess.run(arguments, capture_output=True, text=True, check=False)
    return json.loads(done.stdout)


def keys(value):
    found = set()
    if isinstance(value, dict):
        for key, item in value.items():
            found.add(key)
            found |= keys(item)
    elif isinstance(value, list):
        for item in value:
            found |= keys(item)
    return found


def documented(page, heading):
    section = page[page.index("\n## " + heading + "\n"):]
    section = section[: section.find("\n## ", 4)] if section.find("\n## ", 4) > 0 else section
    return set(re.findall(r"^\| `([a-z_]+)` \|", section, re.MULTILINE))


with open(os.path.join(DOCS, "json.md")) as f:
    page = f.read()
with tempfile.TemporaryDirectory() as scratch:
    atlas = os.path.join(scratch, "atlas.json")
    with open(atlas, "w") as f:
        f.write(subprocess.run([ORVANE, "--atlas", "--json", "--length", "4", "1e6"], capture_output=True,
                               text=True, check=True).stdout)
    formats = {
        "orvane --json": [[ORVANE, "--json", "--atlas", "--counts", "--length", "3", "1000"]],
        "orvane-frontier --bounds K --json, --pattern P --json": [[FRONTIER, "--bounds", "3", "--json"],
                                                                  [FRONTIER, "--pattern", "[1, 0]", "--json"],
                                                                  [FRONTIER, "--pattern", "[0, 1, 3, 2, 4, 6, 5]",
                                                                   "--nodes", "0", "--json"]],
        "orvane-frontier --witness P --json": [[FRONTIER, "--witness", "[2, 0, 1]", "--json"],
                                               [FRONTIER, "--witness", "[1, 0, 5, 2, 4, 3]", "--sieved", "--json"]],
        "orvane-frontier --bracket K --json": [[FRONTIER, "--bracket", "4", "--atlas", atlas, "--known",
                                                os.path.join(FIXTURES, "frontier", "witnesses-4.json"), "--json"]],
        "orvane-frontier --at N --json": [[FRONTIER, "--at", "10^30", "--json"],
                                          [FRONTIER, "--at", "10^(10^(10^3))", "--json"],
                                          [FRONTIER, "--at", "10^(10^(10^(10^(10^6))))", "--json"]],
        "orvane-frontier --lower P --json, --lower K --json": [
            [FRONTIER, "--lower", "[0, 1, 2, 3, 4, 5, 6, 8, 7]", "--json"],
            [FRONTIER, "--lower", "31", "--json"]],
    }
    failures = []
    for heading, commands in formats.items():
        written = set()
        for command in commands:
            written |= keys(output(command))
        if documented(page, heading) != written:
            failures.append("%s: documented %s, written %s" % (heading, sorted(documented(page, heading)),
                                                              sorted(written)))
if failures:
    sys.stderr.write("\n".join(failures) + "\n")
    sys.exit(1)
print("every documented key is written, and every key written is documented")
