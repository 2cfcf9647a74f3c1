"""orvane.frontier: where each pattern of Euler's totient cannot occur, where it
does, and the first cutoff of a length, proven.

    >>> from orvane import frontier
    >>> b = frontier.bound((1, 0, 2, 4, 3))      # no block ends below b.below
    >>> w = frontier.witness((0, 1, 2, 3, 4), seconds=10)
    >>> frontier.refute(w) is None                # checked again from its numbers
    True
    >>> frontier.check("docs/cutoff-5.json").exact
    274111356437750824001083012444029198723461269297270734908

Every bound rests on a lemma of docs/frontier.md, checked in exact
arithmetic; every block returned is certified (members factored completely,
every prime proven prime, totients from the factorisations). Long calls
release the GIL and stop on Ctrl-C (KeyboardInterrupt) within about a second
(a factorisation under way in PARI, as in certify, is finished first);
those with `progress` call progress(done, total) a few times a second.
Patterns are tuples of ranks (rank 0 the least totient), or text "[1, 0, 2]".
"""

from __future__ import annotations

import json
import os
import dataclasses
from dataclasses import dataclass
from typing import Any, Callable, Dict, List, Optional, Sequence, Tuple, Union

from ._orvane import frontier as _frontier

__all__ = [
    "Bound", "Member", "Block", "Cutoff", "BracketEntry", "Bracket", "FAt", "KnownCutoff", "UpperEnd",
    "CertificateError", "DEFAULT_NODES",
    "bound", "bounds", "upper", "certify", "refute", "witness", "cutoff", "check", "bracket", "F", "known_cutoffs", "number",
    "short",
]

Number = Union[int, str]
Pattern = Union[Sequence[int], str]
Progress = Optional[Callable[[int, int], None]]

DEFAULT_NODES = 400000


def short(n: int) -> str:
    """An int as the command line shows a huge number: exact up to 60 digits,
    else its first four digits and its exponent, cut (not rounded):
    short(2**20000) == '3.980·10^6020'. Needs no decimal conversion of the
    whole number, so it works past CPython's limit of 4300 digits."""
    if n < 0:
        return "-" + short(-n)
    if n < 10**60:
        return str(n)
    e = (n.bit_length() - 1) * 30103 // 100000  # log10(2) < 0.30103: 10^e <= n
    while 10 ** (e + 1) <= n:
        e += 1
    lead = str(n // 10 ** (e - 3))
    return f"{lead[0]}.{lead[1:]}·10^{e}"


def _shown(value: Any) -> str:
    """repr with every int of more than 60 digits in the short form."""
    if isinstance(value, bool) or not isinstance(value, (int, list, tuple, dict)):
        return repr(value)
    if isinstance(value, int):
        return short(value)
    if isinstance(value, dict):
        return "{" + ", ".join(f"{_shown(k)}: {_shown(v)}" for k, v in value.items()) + "}"
    items = ", ".join(_shown(v) for v in value)
    if isinstance(value, tuple):
        return "(" + items + ("," if len(value) == 1 else "") + ")"
    return "[" + items + "]"


def _short_repr(cls):
    """A dataclass whose repr shows huge ints short (the fields keep them exact),
    so that it prints at any size."""

    def __repr__(self) -> str:
        fields = ", ".join(f"{f.name}={_shown(getattr(self, f.name))}" for f in dataclasses.fields(self))
        return f"{type(self).__name__}({fields})"

    cls.__repr__ = __repr__
    return cls


class CertificateError(ValueError):
    """A certificate that does not hold; the message says which claim fails."""


@_short_repr
@dataclass(frozen=True)
class Bound:
    """No block that ends below `below` has the pattern `ranks`.

    reason: the cheapest case of residues and what it needs; exact: the last
    search found its cheapest family (not cut short by its node limit, nor
    stalled); nodes: nodes expanded.
    """

    ranks: Tuple[int, ...]
    below: int
    reason: str
    exact: bool
    nodes: int


@_short_repr
@dataclass(frozen=True)
class Member:
    """A member of a block: its value, its factorisation [(p, a), ...] with every
    p proven prime, and its totient computed from it. A sieved member (of a
    block read from `orvane-frontier --witnesses --sieved`) lists its primes
    up to `sieved_to` only; the rest, value over their product, has none, and
    `phi` is None: the order is proven from exact bounds of the totients."""

    value: int
    factors: List[Tuple[int, int]]
    phi: Optional[int]
    sieved_to: int = 0


@_short_repr
@dataclass(frozen=True)
class Block:
    """The certified block m + 1, ..., m + k = end with the order `ranks` of its
    totients (None when two are equal)."""

    ranks: Optional[Tuple[int, ...]]
    end: int
    members: List[Member]

    def to_dict(self) -> dict:
        """The witness object of the command line's JSON (big integers as strings)."""
        return {
            "ranks": list(self.ranks) if self.ranks is not None else None,
            "end": str(self.end),
            "members": [
                {"value": str(m.value), "factors": [[str(p), a] for p, a in m.factors], "phi": str(m.phi)}
                for m in self.members
            ],
        }


@_short_repr
@dataclass(frozen=True)
class Cutoff:
    """A length's first cutoff: `exact` when proven, else between at_least and
    at_most (None while some order has no block). `certificate` is the proof as
    the dict `orvane-frontier --cutoff --json` prints (None from check)."""

    length: int
    exact: Optional[int]
    at_least: int
    at_most: Optional[int]
    certificate: Optional[dict] = None


@_short_repr
@dataclass(frozen=True)
class BracketEntry:
    ranks: Tuple[int, ...]
    first: Optional[int]
    at_least: int
    at_most: Optional[int]
    at_least_power_of_ten: Optional[int] = None  # at least 10**this too, a bound too large to hold (length 7)
    at_most_power_of_ten: Optional[int] = None  # without a witness: at most 10**this, its upper end by the sieve


@_short_repr
@dataclass(frozen=True)
class Bracket:
    """Where each pattern of a length first occurs, and so its first cutoff:
    at least cutoff_at_least (and at least 10**cutoff_at_least_power_of_ten
    when that is not None, as at length 7), at most cutoff_at_most (None
    while a pattern has neither a census first end, a witness nor an upper end
    by the sieve), or at most 10**cutoff_at_most_power_of_ten when that is not
    None (an upper end by the sieve is the largest, as at length 7)."""

    length: int
    census_to: int
    entries: List[BracketEntry]
    cutoff_at_least: int
    cutoff_at_most: Optional[int]
    cutoff_at_least_power_of_ten: Optional[int] = None
    cutoff_at_most_power_of_ten: Optional[int] = None


@_short_repr
@dataclass(frozen=True)
class FAt:
    """F(n) as far as the known first cutoffs decide it: at_least <= F(n) <=
    at_most (None: no known length is ruled out); value when they are equal."""

    n: Union[int, str]  # past 20000 digits the number exactly as read, such as "10^1000000" for "10^(10^6)"
    at_least: int
    at_most: Optional[int]

    @property
    def value(self) -> Optional[int]:
        return self.at_least if self.at_most == self.at_least else None


@_short_repr
@dataclass(frozen=True)
class KnownCutoff:
    """A length's first cutoff as known: at least at_least, and at least
    10**at_least_power_of_ten when that is not None (a bound in certified
    logarithms, too large to hold as an int: lengths 7 to 9), or at least the
    tower of tens at_least_tower when that is not None ("10^(M·10^E)":
    lengths 10 to 12); at most at_most, or at most 10**at_most_power_of_ten
    when that is not None (Brun's pure sieve over a design of every order:
    lengths 7 and 8)."""

    length: int
    at_least: int
    at_most: Optional[int]
    source: str
    at_least_power_of_ten: Optional[int] = None
    at_most_power_of_ten: Optional[int] = None
    at_least_tower: Optional[str] = None


def _block(d: Optional[dict]) -> Optional[Block]:
    if d is None:
        return None
    members = [Member(m["value"], list(m["factors"]), m["phi"], m.get("sieved_to", 0)) for m in d["members"]]
    return Block(d["ranks"], d["end"], members)


def _cutoff(d: dict) -> Cutoff:
    certificate = json.loads(d["certificate"]) if d["certificate"] else None
    return Cutoff(d["length"], d["exact"], d["at_least"], d["at_most"], certificate)


def bound(ranks: Pattern, nodes: int = DEFAULT_NODES, progress: Progress = None) -> Bound:
    """The proven bound of one pattern: no block that ends below it has the pattern."""
    return Bound(**_frontier.bound(ranks, nodes, progress))


@dataclass(frozen=True)
class UpperEnd:
    """A block with the order `ranks` ends below 10**power_of_ten (Brun's
    pure sieve, lemma 9 of docs/frontier.md): the design m ≡ residue modulo
    the product of the primes up to k, member i taking every prime p with
    ranges[i][0] < p ≤ ranges[i][1], sifted to z with truncation L. None
    from upper() when the supply reaches no design."""

    ranks: List[int]
    power_of_ten: int
    residue: int
    ranges: List[Tuple[int, int]]
    z: int
    truncation: int


def upper(ranks: Pattern, threads: Optional[int] = None, progress: Progress = None) -> Optional[UpperEnd]:
    """The upper end of one order by the sieve, as `orvane-frontier --upper P`
    proves it (the supply of primes to 2^32 first: about 2 s on eight threads)."""
    d = _frontier.upper(ranks, threads, progress)
    return UpperEnd(**d) if d["power_of_ten"] else None


def bounds(k: int, nodes: int = DEFAULT_NODES, threads: Optional[int] = None, progress: Progress = None) -> List[Bound]:
    """The bound of every pattern of length k (2 to 8), in lexicographic order;
    the first cutoff of length k is at least max(b.below for b in bounds(k)).
    The same for any number of threads (None: every core)."""
    return [Bound(**b) for b in _frontier.bounds(k, nodes, threads, progress)]


def certify(pattern_or_length: Union[Pattern, int], end: int, sieved_to: int = 0) -> Optional[Block]:
    """The block of that length (or the pattern's length) ending at `end`,
    certified; with a pattern, ValueError when the block has another order.
    None when a factor could not be proven prime. With sieved_to = B (2 to
    2^26): certified from each member's primes up to B and lemma 6's bounds of
    the totients, as `--sieved` does (members of up to 120000 digits); None
    when those bounds prove no order."""

    def certified(k: int) -> Optional[Block]:
        if sieved_to:
            return _block(_frontier.certify_sieved(k, end, sieved_to))
        return _block(_frontier.certify(k, end))

    if isinstance(pattern_or_length, int) and not isinstance(pattern_or_length, bool):
        return certified(pattern_or_length)
    wanted = _ranks(pattern_or_length)
    block = certified(len(wanted))
    if block is not None and block.ranks != wanted:
        raise ValueError(f"the block ending at {end} has the order {block.ranks}, not {wanted}")
    return block


def _ranks(pattern: Pattern) -> Tuple[int, ...]:
    return _frontier.pattern(pattern)


def _whole(value: Union[int, str]) -> int:
    """A whole number of a witness file (a decimal string, or an int) as an
    int, whatever its length: CPython refuses to read more than 4300 digits at
    once by default, so longer strings are read in pieces."""
    if isinstance(value, int):
        return value
    text = str(value)
    if not (text.isascii() and text.isdigit()):
        raise ValueError(f"{text[:60]!r} is not a whole number")
    n = 0
    for start in range(0, len(text), 4000):
        piece = text[start:start + 4000]
        n = n * 10 ** len(piece) + int(piece)
    return n


def refute(block: Union[Block, dict]) -> Optional[str]:
    """Checks every claim of a block again from its own numbers (products,
    primality proofs, totients, order): the first that fails, or None. A block
    of a witness file named by its end and sieving bound alone ({"ranks",
    "end", "sieved_to"}) has its members derived again first."""
    if not isinstance(block, (Block, dict)):
        raise TypeError(f"a block is a Block or a dict, not {type(block).__name__}")
    if isinstance(block, dict) and not ({"ranks", "end"} <= set(block) and ("members" in block or "sieved_to" in block)):
        raise ValueError('a block has "ranks", "end" and "members" (or, sieved, "sieved_to")')
    if isinstance(block, dict) and "members" not in block and "sieved_to" in block:
        ranks = block.get("ranks")
        if ranks is None:
            return "a sieved witness proves an order, never a tie"
        derived = _frontier.certify_sieved(len(ranks), _whole(block["end"]), _whole(block["sieved_to"]))
        if derived is None:
            return "lemma 6's bounds of the totients prove no order"
        if tuple(derived["ranks"]) != tuple(ranks):
            return "lemma 6's bounds of the totients do not prove the order claimed"
        return _frontier.refute(derived)
    if isinstance(block, Block):
        d: Dict[str, Any] = {
            "ranks": block.ranks,
            "end": block.end,
            "members": [
                {"value": m.value, "factors": m.factors, "phi": m.phi, "sieved_to": m.sieved_to} for m in block.members
            ],
        }
    else:
        d = _block_of_dict(block)
    return _frontier.refute(d)


def _block_of_dict(block: dict) -> Dict[str, Any]:
    """A block of a witness file as refute passes it on; ValueError naming the
    part that is not as a witness file has it."""
    try:
        return {
            "ranks": block.get("ranks"),
            "end": _whole(block["end"]),
            "members": [
                {
                    "value": _whole(m["value"]),
                    "factors": [(_whole(p), _whole(a)) for p, a in m["factors"]],
                    "phi": _whole(m["phi"]) if m.get("phi") is not None else None,
                    "sieved_to": _whole(m.get("sieved_to", 0)),
                }
                for m in block["members"]
            ],
        }
    except (KeyError, TypeError, AttributeError) as why:
        raise ValueError(f"a block's members each have \"value\", \"factors\" as pairs (p, a) and \"phi\" or "
                         f"\"sieved_to\" ({type(why).__name__}: {why})") from None


def witness(
    ranks: Pattern,
    seconds: float = 60,
    below: Optional[Number] = None,
    threads: Optional[int] = None,
    progress: Progress = None,
) -> Optional[Block]:
    """The least block with the pattern that the witness search finds in the
    time (only blocks that end below `below`, when given), certified; None when
    it finds none. progress(done, total) counts milliseconds."""
    return _block(_frontier.witness(ranks, seconds, below, threads, progress)["block"])


def cutoff(
    k: int,
    atlas: Optional[Union[str, os.PathLike]] = None,
    known: Optional[Union[str, os.PathLike]] = None,
    seconds: float = 60,
    nodes: int = DEFAULT_NODES,
    threads: Optional[int] = None,
    progress: Progress = None,
) -> Cutoff:
    """The first cutoff of length k, proven, with its certificate: from the
    census's atlas (the file `orvane --atlas --json --length k N` writes),
    witnesses known before (a file of witness objects), a witness search of
    `seconds` for every other order, and the exact first blocks of the costly
    orders. ValueError when a file cannot be used; the atlas is confirmed
    first by running its census again (to 10^11 at most)."""
    return _cutoff(_frontier.cutoff(k, atlas, known, seconds, nodes, threads, progress))


def check(certificate: Union[str, os.PathLike, dict], threads: Optional[int] = None) -> Union[Cutoff, Bracket]:
    """Checks a certificate (a path, or the parsed dict) claim by claim, without
    searching; returns the cutoff it proves, or, for a bracket that
    `orvane-frontier --bracket --json` printed, the Bracket it proves (its
    census run again to its reach, its witnesses, its lower end's bound
    searched again). Raises CertificateError naming the claim that fails, and
    OSError when the file cannot be read."""
    if isinstance(certificate, dict):
        text = json.dumps(certificate)
    elif not isinstance(certificate, (str, os.PathLike)):  # an int would be read as a file descriptor
        raise TypeError(f"a certificate is a path or a dict, not {type(certificate).__name__}")
    else:
        with open(certificate, "r", encoding="utf-8") as f:
            text = f.read(64 * 2**20 + 1)
    result = _frontier.check(text, threads)
    if not result["holds"]:
        raise CertificateError(result["reason"])
    if result["bracket"] is not None:
        return _bracket(result["bracket"])
    return _cutoff(result["cutoff"])


def bracket(
    k: int,
    atlas: Union[str, os.PathLike],
    known: Optional[Union[str, os.PathLike]] = None,
    seconds: float = 0,
    nodes: int = DEFAULT_NODES,
    threads: Optional[int] = None,
    progress: Progress = None,
) -> Bracket:
    """Each pattern's first end from the census's atlas, or the interval from its
    proven bound to its least witness (from `known`, and a search of `seconds`
    for each pattern still without one), and so the first cutoff's bracket.
    The atlas is confirmed first by running its census again (to 10^11 at
    most); ValueError for an atlas that does not hold or a bracket whose
    ends cross."""
    return _bracket(_frontier.bracket(k, atlas, known, seconds, nodes, threads, progress))


def _power_or_none(d: dict, key: str) -> dict:
    """A power of ten of 0 from the module means none: None here."""
    return dict(d, **{key: d.get(key) or None})


def _bracket(d: dict) -> Bracket:
    entries = [BracketEntry(**_power_or_none(_power_or_none(e, "at_least_power_of_ten"), "at_most_power_of_ten"))
               for e in d.pop("entries")]
    d = _power_or_none(_power_or_none(d, "cutoff_at_least_power_of_ten"), "cutoff_at_most_power_of_ten")
    return Bracket(entries=entries, **d)


def F(n: Number) -> FAt:
    """F(n) for any n (int, or text as 10^100, 1e60, 2^200+1, and numbers too
    large to write out as 10^(10^6), 3.2·10^200505154 or towers of tens such
    as 10^(1.5·10^20) and 10^(10^(10^3))), as far as the first cutoffs known
    and lemma 11 decide it: F(10**30).value == 4, F("10^(10^6)").value == 6,
    F("10^(10^(10^3))").at_most == 30.
    Its n is the int, or past 20000 digits the number exactly as read
    ("2·10^200505154-1" for "2*10^200505154-1"), compared exactly."""
    if isinstance(n, str):
        found = _frontier.f_at_text(n)
        value: Union[int, str] = found.pop("n")
        return FAt(value, **found)
    value = _frontier.number(n)
    return FAt(value, **_frontier.f_at(value))


def known_cutoffs() -> List[KnownCutoff]:
    """The first cutoffs known, by length, each with where it comes from."""
    return [KnownCutoff(**_power_or_none(_power_or_none(c, "at_least_power_of_ten"), "at_most_power_of_ten"))
            for c in _frontier.known_cutoffs()]


def number(text: Number) -> int:
    """A whole number as people write it ("10^100", "1e60", "2^200+1") as an int."""
    return _frontier.number(text)
