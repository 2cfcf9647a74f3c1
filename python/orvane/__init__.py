"""orvane: the census of the strict patterns of Euler's totient, and its frontier.

Take k consecutive values phi(m+1), ..., phi(m+k). When they are distinct,
their relative order is a permutation of length k: the block's pattern.
F(n) is the largest k such that all k! patterns occur among the blocks that
end by n.

    >>> import orvane
    >>> c = orvane.census(10**6)
    >>> c.F, c.cutoffs
    (3, {1: 1, 2: 6, 3: 315})
    >>> orvane.frontier.F(10**30).value
    4

orvane.census runs the exhaustive census (n up to 2^64 - 1); orvane.frontier
works beyond it: proven bounds, certified blocks, the exact first cutoff of
length 5 with its certificate. Every number is a Python int, exact.
"""

from __future__ import annotations

import os
import warnings
from dataclasses import dataclass
from typing import Callable, Dict, Optional, Tuple, Union

from . import _orvane
from . import frontier

__all__ = ["census", "Census", "LongRunWarning", "frontier"]
__version__ = "@PROJECT_VERSION@"

Number = Union[int, str]
Ranks = Tuple[int, ...]


@dataclass(frozen=True)
class Census:
    """What a census of the blocks that end at start..n found.

    F: the longest length all of whose patterns occur.
    next_seen, next_total: how many of the (F + 1)! patterns of length F + 1
        occurred (next_total None when that length was not swept to n).
    cutoffs: length k -> its first cutoff, for k = 1..F.
    atlas: length k -> {ranks: end of the first block with that pattern, or None}.
    counts: length k -> {ranks: how many blocks have it} (with counts=True, else None).
    tie_blocks: length k -> how many blocks of that length have two equal totients
        (with counts=True, else None).
    """

    n: int
    start: int
    F: int
    next_seen: int
    next_total: Optional[int]
    cutoffs: Dict[int, int]
    atlas: Dict[int, Dict[Ranks, Optional[int]]]
    counts: Optional[Dict[int, Dict[Ranks, int]]]
    tie_blocks: Optional[Dict[int, int]]
    length: Optional[int] = None

    def to_dict(self) -> dict:
        """The census as `orvane --json --atlas` prints it, with ints for numbers."""
        out = {
            "n": self.n,
            "from": self.start,
            "f": self.F,
            "next_seen": self.next_seen,
            "next_total": self.next_total,
            "cutoffs": [self.cutoffs[k] for k in sorted(self.cutoffs)],
        }
        if self.length is not None:
            out["lengths"] = [
                {"length": k, "seen": sum(v is not None for v in p.values()), "total": len(p)}
                for k, p in sorted(self.atlas.items())
            ]
        atlas = []
        for k, patterns in sorted(self.atlas.items()):
            entry: dict = {"length": k}
            if self.counts is not None:
                entry["strict_blocks"] = sum(self.counts[k].values())
                entry["tie_blocks"] = self.tie_blocks[k]
            listed = []
            for ranks, first in patterns.items():
                item = {"ranks": list(ranks), "first": first}
                if self.counts is not None:
                    item["blocks"] = self.counts[k][ranks]
                listed.append(item)
            entry["patterns"] = listed
            atlas.append(entry)
        out["atlas"] = atlas
        return out


class LongRunWarning(UserWarning):
    """A census that will take more than an hour, said before it starts."""


# The values a thread sweeps a second on the machines of docs/performance.md.
NOMINAL_VALUES_PER_SECOND = 2.3e8


def _warn_of_a_long_run(n: Number, start: Number, threads: Optional[int]) -> None:
    try:
        width = frontier.number(n) - frontier.number(start) + 1
    except (TypeError, ValueError):
        return  # the census says what is wrong
    if threads is not None and not (isinstance(threads, int) and 1 <= threads <= 4096):
        return  # the census says what is wrong
    count = threads or os.cpu_count() or 1
    seconds = width / (NOMINAL_VALUES_PER_SECOND * count)
    if seconds < 3600:
        return
    if seconds < 2 * 3600:
        span = "%.0f minutes" % (seconds / 60)
    elif seconds < 48 * 3600:
        span = "%.0f hours" % (seconds / 3600)
    elif seconds < 730 * 86400:
        span = "%.0f days" % (seconds / 86400)
    else:
        span = "%.0f years" % (seconds / (365.25 * 86400))
    warnings.warn(
        "a census of %.3g values takes roughly %s on %d thread%s (at about 2.3e8 values a second a thread); "
        "progress= follows it and Ctrl-C stops it" % (width, span, count, "" if count == 1 else "s"),
        LongRunWarning, stacklevel=3)


def census(
    n: Number,
    start: Number = 1,
    length: Optional[int] = None,
    counts: bool = False,
    threads: Optional[int] = None,
    progress: Optional[Callable[[int, int], None]] = None,
) -> Census:
    """The census of the blocks that end at start..n.

    n, start: ints up to 2^64 - 1, or text as the command line takes it
        ("1e9", "2^64-1", "1e15+1e9"); start in 1..n.
    length: sweep every length 1..length (at most 10) over the whole range;
        by default lengths 1..F + 1.
    counts: also count the blocks of each pattern.
    threads: worker threads (None: every core); the result is the same for any.
    progress: called as progress(done, total) a few times a second.

    The GIL is released while the census runs; Ctrl-C raises KeyboardInterrupt
    within about a second, with every worker thread stopped. Raises ValueError
    for bad input and MemoryError when the census would not fit in memory.
    One that would take more than an hour at the measured speed of a thread
    (about 2.3e8 values a second) says so first with a LongRunWarning.
    """
    _warn_of_a_long_run(n, start, threads)
    found = _orvane.census(n, start, length, counts, threads, progress)
    return Census(length=length, **found)
