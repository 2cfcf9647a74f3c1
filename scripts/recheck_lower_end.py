#!/usr/bin/env python3
"""A second, weaker argument for a lower end of a length's first cutoff in
certified logarithms, written apart from orvane-frontier and sharing none of
its code: no sieve past 10^5, Rosser and Schoenfeld's bounds instead.

It reads the bounds of a length (`orvane-frontier --bounds K --json`) and
takes the order its last line names ("cutoff_pattern") and its claimed lower
end 10^E ("cutoff_at_least"), or they are given as --pattern P --power E.
For every case m ≡ a modulo the product of the primes up to k it bounds, in
Python's fractions, each member's φ(x)/x through the members ranked above it
(x_j / x_i ≤ (X + j)/(X + i) when j > i, X a proven least x_1), and for every
group of members that must lower theirs, the fewest primes above k whose
∏ (1 − 1/p) is low enough:

- below 10^5 from the primes themselves (a sieve, products and logarithms in
  decimals rounded down or up);
- past it from Rosser and Schoenfeld (Illinois J. Math. 6 (1962)): for
  x ≥ 285 (false below: at x = 5 the product is 0.2667, the bound 0.2815),
  ∏_{p ≤ x} (1 − 1/p) > e^(−γ) / log x · (1 − 1 / (2 log² x))   (3.26),
  and for x ≥ 41, θ(x) > x (1 − 1 / log x)                       (3.16);
  both are used only past 10^5.

While ∏_{k < p ≤ x} (1 − 1/p) is at least the group's need, the group holds
more primes than lie from k to x, so the product of its members is at least
(∏ of their primes up to k) · e^θ(x) / ∏_{p ≤ k} p · (a prime past x), and
its largest member at least the |G|-th root. A member whose bound through
a member ranked above it is exactly its residues' ρ (φ(x_i)/x_i is then
strictly below it) holds a prime above k: it may join a group with one
prime more. The least over the cases of the
best group bounds every block with the order; it is repeated from the new
least x_1 until it stops growing. Decimals carry 60 digits, every operation
rounded toward the side that keeps the bound a bound (a logarithm or
exponential, correctly rounded to nearest, is moved one unit outward).

The bounds of θ and of Mertens' product are weaker than a sieve's sums, so
the exponent it reaches is a few per cent below orvane-frontier's.

A file of lower ends (`orvane-frontier --lower 12 --json`, "lengths") names,
for each round of each order's bound, the group of every case; any group
gives a valid bound, so those rounds are replayed as named, without trying
every group (lengths 9 to 12: 2^12 groups in each of 2310 cases would take
hours here), each case's value from that group in the arithmetic above, the
least x_1 of the next round from the round's least (past 10^100 taken as
10^100). Past 2^32, θ(x) > x(1 − 1/log x) is stronger than the count of
primes orvane-frontier uses there, so the replay reaches past its claims.

Usage: recheck_lower_end.py BOUNDS.json
       recheck_lower_end.py LOWER.json
       recheck_lower_end.py --pattern "[0, 1, 3, 2, 4, 6, 5]" --power E
Exit status: 0 the claimed lower end confirmed ("confirmed: ..."); 3 a lower
end confirmed and the claimed one not reached, both named; 1 the file claims
what this argument refutes outright (an order it cannot read as claimed);
2 a usage error or a file it cannot use.
Cost: about 30 s for an order of length 7 (210 cases, 63 groups each), 70 s
for one of length 8; longer orders are refused there. A file's four lengths
replayed: 19 s.
"""

import itertools
import json
import os
import re
import sys
from decimal import ROUND_CEILING, ROUND_FLOOR, Context, Decimal
from fractions import Fraction

PRECISION = 60
DOWN = Context(prec=PRECISION, rounding=ROUND_FLOOR, Emax=10**9, Emin=-(10**9))
UP = Context(prec=PRECISION, rounding=ROUND_CEILING, Emax=10**9, Emin=-(10**9))
NEAR = Context(prec=PRECISION, Emax=10**9, Emin=-(10**9))
# Euler's constant to 50 places, so γ lies within 10^-50 of it.
GAMMA = Decimal("0.57721566490153286060651209008240243104215933593992")
SIEVED = 100000
MOST_BYTES = 64 << 20  # the largest bounds file read
MOST_DIGITS = 4000  # a least x_1 past 10^4000 is taken as 10^4000 in the slack
MOST_LENGTH = 8  # the longest order rechecked over every group
LONGEST_REPLAYED = 12  # the longest order replayed from a file's groups
REPLAY_DIGITS = 100  # the replay's least x_1 past 10^100 is taken as 10^100 (the slack is then 1 + 10^-100)


def ln_down(x):
    return NEAR.ln(Decimal(x)).next_minus(DOWN)


def ln_up(x):
    return NEAR.ln(Decimal(x)).next_plus(UP)


def exp_down(x):
    return NEAR.exp(x).next_minus(DOWN)


def exp_up(x):
    return NEAR.exp(x).next_plus(UP)


def dec_down(q):
    """A Fraction rounded down to a decimal."""
    return DOWN.divide(Decimal(q.numerator), Decimal(q.denominator))


def dec_up(q):
    return UP.divide(Decimal(q.numerator), Decimal(q.denominator))


def primes_to(n):
    sieve = bytearray([1]) * (n + 1)
    sieve[0:2] = b"\x00\x00"
    for p in range(2, int(n**0.5) + 1):
        if sieve[p]:
            sieve[p * p :: p] = bytearray(len(range(p * p, n + 1, p)))
    return [p for p in range(n + 1) if sieve[p]]


class Supply:
    """The primes above k: below SIEVED their own sums, past it the bounds."""

    def __init__(self, k):
        self.k = k
        self.small = [p for p in primes_to(k)]
        self.primes = [p for p in primes_to(SIEVED) if p > k]
        # rho_low[i]: a lower bound of ∏_{k < p ≤ primes[i-1]} (1 − 1/p); theta_low[i] of Σ log p.
        self.rho_low = [Decimal(1)]
        self.theta_low = [Decimal(0)]
        for p in self.primes:
            self.rho_low.append(DOWN.multiply(self.rho_low[-1], dec_down(Fraction(p - 1, p))))
            self.theta_low.append(DOWN.add(self.theta_low[-1], ln_down(p)))
        small_rho = Fraction(1)
        small_product = 1
        for p in self.small:
            small_rho *= Fraction(p - 1, p)
            small_product *= p
        self.small_rho = small_rho
        self.ln_small_product_up = ln_up(small_product)
        gamma_up = GAMMA + Decimal("1e-50")
        self.e_minus_gamma_low = exp_down(-gamma_up)

    def mertens_low(self, ln_x):
        """A lower bound of ∏_{p ≤ x} (1 − 1/p) for log x ≤ ln_x (it decreases in x)."""
        twice_square = DOWN.multiply(Decimal(2), DOWN.multiply(ln_x, ln_x))
        correction = DOWN.subtract(Decimal(1), UP.divide(Decimal(1), twice_square))
        return DOWN.multiply(DOWN.divide(self.e_minus_gamma_low, ln_x), correction)

    def least_product(self, need, more=0):
        """(a lower bound of log of the least product of primes above k that
        hold a set whose ∏ (1 − 1/p) is below `need` and `more` primes
        besides, the x it counts to)."""
        target = dec_up(need)
        if self.rho_low[-1] < target:  # the sieved primes suffice: the last prefix still at least need
            low, high = 0, len(self.primes)  # rho_low[low] ≥ target > rho_low[high]
            while high - low > 1:
                middle = (low + high) // 2
                if self.rho_low[middle] >= target:
                    low = middle
                else:
                    high = middle
            x = self.primes[low - 1] if low > 0 else self.k
            if low + more < len(self.primes):  # the next 1 + more primes themselves
                return self.theta_low[low + more + 1], x
            return DOWN.add(self.theta_low[low], DOWN.multiply(Decimal(1 + more), ln_down(x + 1))), x
        # Past the sieve: the largest L with Mertens' bound at e^L still at
        # least need · ∏_{p ≤ k}(1 − 1/p); then x = ⌊e^L⌋ has log x ≤ L.
        whole = dec_up(need * self.small_rho)
        low, high = ln_down(SIEVED), Decimal(10**6)
        if self.mertens_low(low) < whole:
            x = self.primes[-1]
            return DOWN.add(self.theta_low[-1], DOWN.multiply(Decimal(1 + more), ln_down(x + 1))), x
        for _ in range(100):
            middle = NEAR.divide(NEAR.add(low, high), 2)
            if self.mertens_low(middle) >= whole:
                low = middle
            else:
                high = middle
        x = int(exp_down(low).to_integral_value(rounding=ROUND_FLOOR))
        ln_x = ln_down(x)
        theta = DOWN.multiply(Decimal(x), DOWN.subtract(Decimal(1), UP.divide(Decimal(1), ln_x)))  # x ≥ 41
        product = DOWN.subtract(theta, self.ln_small_product_up)
        return DOWN.add(product, DOWN.multiply(Decimal(1 + more), ln_down(x + 1))), x


def slack(i, j, least):
    """An upper bound of x_{j+1}/x_{i+1} = (x_1 + j)/(x_1 + i), j > i, x_1 ≥ least."""
    return Fraction(least + j, least + i)


def member_bounds(ranks, residue, supply, least):
    """For each member, ρ of its primes up to k and their product, the upper
    bound of its ρ through the members ranked above it, and whether that
    bound comes through one of them (then ρ(x_i) < ρ(x_j) x_j/x_i ≤ the
    bound, strictly: a member whose bound is its residues' ρ so still has a
    prime above k)."""
    k = len(ranks)
    order = sorted(range(k), key=lambda i: -ranks[i])
    rho, product = [], []
    for i in range(k):
        r, q = Fraction(1), 1
        for p in supply.small:
            if (residue + i + 1) % p == 0:
                r *= Fraction(p - 1, p)
                q *= p
        rho.append(r)
        product.append(q)
    bound, strict = [None] * k, [False] * k
    for s, i in enumerate(order):
        b = rho[i]
        for j in order[:s]:
            through = bound[j] * slack(i, j, least) if j > i else bound[j]
            strict[i] = strict[i] or through <= rho[i]
            b = min(b, through)
        bound[i] = b
    return rho, product, bound, strict


def group_of(members, product, supply, more):
    """log of the least largest member of a group: the members with a need
    below 1 as (position, need), the strict others (positions, dearest
    first) of which the first `more` join; and the x its point counts to."""
    need, ln_residues = Fraction(1), Decimal(0)
    for i, n in members:
        need *= n
        ln_residues = DOWN.add(ln_residues, ln_down(product[i]))
    for i in more:
        ln_residues = DOWN.add(ln_residues, ln_down(product[i]))
    if members:
        ln_primes, x = supply.least_product(need, len(more))
    else:  # only strict members: one prime above k each
        ln_primes, x = supply.least_product(Fraction(1), len(more) - 1)
    return DOWN.divide(DOWN.add(ln_residues, ln_primes), Decimal(len(members) + len(more))), x


def case_value(ranks, residue, modulus, supply, least, ln_least):
    rho, product, bound, strict = member_bounds(ranks, residue, supply, least)
    by_rank = sorted(range(len(ranks)), key=lambda i: -ranks[i])
    needs = [(i, bound[i] / rho[i]) for i in by_rank if bound[i] < rho[i]]
    others = sorted((i for i in by_rank if strict[i] and bound[i] == rho[i]), key=lambda i: -product[i])
    best, best_group = ln_least, ()
    for size in range(0, len(needs) + 1):
        for group in itertools.combinations(needs, size):
            for more in range(0 if group else 1, len(others) + 1):  # the dearest strict members first
                value, x = group_of(group, product, supply, others[:more])
                if value > best:
                    best, best_group = value, (tuple(i for i, _ in group) + tuple(others[:more]), x)
    return best, best_group


def order_bound(ranks):
    """log of a bound no block with the order ends below, and the case and group."""
    k = len(ranks)
    supply = Supply(k)
    modulus = 1
    for p in supply.small:
        modulus *= p
    least, ln_least = 1, Decimal(0)
    result = None
    for _ in range(64):
        cases = [(case_value(ranks, a, modulus, supply, least, ln_least), a) for a in range(modulus)]
        (value, group), residue = min(cases, key=lambda c: c[0][0])
        if result is not None and value <= result[0]:
            break
        result = (value, residue, group)
        # every block ends at or after e^value: x_1 ≥ ⌈e^value⌉ − (k − 1)
        if value < 200:
            next_least = int(exp_down(value).to_integral_value(rounding=ROUND_CEILING)) - (k - 1)
        else:  # x_1 ≥ e^value / 2 ≥ 10^D
            digits = int(DOWN.divide(DOWN.subtract(value, ln_up(2)), ln_up(10)).to_integral_value(rounding=ROUND_FLOOR))
            next_least = 10 ** min(digits, MOST_DIGITS)
        if next_least <= least:
            break
        least, ln_least = next_least, ln_down(next_least)
    return result


def group_value(ranks, residue, modulus, supply, least, positions):
    """The value of one case for the members in `positions` (those whose need
    here is below 1, and the strict others; the rest are left out, which
    leaves a smaller group and a weaker, still valid bound), and the x its
    supply point counts to."""
    rho, product, bound, strict = member_bounds(ranks, residue, supply, least)
    members = [(i, bound[i] / rho[i]) for i in positions if bound[i] < rho[i]]
    more = [i for i in positions if bound[i] == rho[i] and strict[i]]
    if not members and not more:
        return None, None
    return group_of(members, product, supply, more)


def replay(ranks, rounds):
    """The rounds of an order's bound with the groups a file names for each
    case, in this argument's own arithmetic: log of the largest round's
    bound (every round's holds)."""
    k = len(ranks)
    supply = Supply(k)
    modulus = 1
    for p in supply.small:
        modulus *= p
    least, best = 1, None
    for masks in rounds:
        value = None
        for a in range(modulus):
            positions = [i for i in range(k) if masks[a] >> i & 1]
            v, _ = group_value(ranks, a, modulus, supply, least, positions)
            v = Decimal(0) if v is None else v  # a case with no group: only that the block ends after x_1
            value = v if value is None or v < value else value
        best = value if best is None or value > best else best
        if best < 200:
            next_least = int(exp_down(best).to_integral_value(rounding=ROUND_CEILING)) - (k - 1)
        else:
            digits = int(DOWN.divide(DOWN.subtract(best, ln_up(2)), ln_up(10)).to_integral_value(rounding=ROUND_FLOOR))
            next_least = 10 ** min(digits, REPLAY_DIGITS)
        least = max(least, next_least)
    return best


def exponent_text(e):
    """10^e as the tools print it: the digits of e up to 30, else M·10^E cut."""
    digits = str(e)
    if len(digits) <= 30:
        return "10^" + digits
    return "10^(%s.%s·10^%d)" % (digits[0], digits[1:4], len(digits) - 1)


def read_power(text):
    """The exponent E of "10^E" or "10^(M·10^E)" (M with a decimal point), as an int, or None."""
    whole = re.fullmatch(r"10\^(\d{1,40})", text)
    if whole:
        return int(whole.group(1))
    tower = re.fullmatch(r"10\^\((\d)(?:\.(\d{1,40}))?\u00b710\^(\d{1,4})\)", text)
    if not tower:
        return None
    mantissa, fraction, shift = tower.group(1), tower.group(2) or "", int(tower.group(3))
    if len(fraction) > shift:
        return None
    return int(mantissa + fraction) * 10 ** (shift - len(fraction))


def recheck_lengths(path, lengths):
    """Each length's lower end replayed from the file's groups; 0 when every
    claimed end is reached, 3 when one is not (both named)."""
    status = 0
    # As orvane-frontier --check reads it: lengths increasing, so at most one
    # replay a length (a replay of length 12 takes about 10 s).
    found = [entry.get("length") if isinstance(entry, dict) else None for entry in lengths]
    if (len(found) > LONGEST_REPLAYED or any(not isinstance(k, int) for k in found)
            or any(a >= b for a, b in zip(found, found[1:]))):
        fail("error: '%s': the lower ends' lengths are not increasing whole numbers (at most %d of them)"
             % (path, LONGEST_REPLAYED), 2)
    for entry in lengths:
        if not isinstance(entry, dict) or not isinstance(entry.get("ranks"), list):
            fail("error: '%s' has a lower end that is not an object with \"ranks\"" % path, 2)
        ranks = read_ranks(json.dumps(entry["ranks"]), LONGEST_REPLAYED)
        k = len(ranks)
        claimed = read_power(entry.get("at_least")) if isinstance(entry.get("at_least"), str) else None
        rounds = entry.get("round_groups")
        modulus = 1
        for p in primes_to(k):
            modulus *= p
        if (claimed is None or entry.get("length") != k or not isinstance(rounds, list) or not rounds
                or len(rounds) > 64 or any(not isinstance(r, list) or len(r) != modulus
                                           or any(not isinstance(m, int) or not 0 <= m < 1 << k for m in r)
                                           for r in rounds)):
            fail("error: '%s': the lower end of %s is not \"at_least\": \"10^E\" with \"round_groups\" of %d "
                 "masks a round" % (path, json.dumps(ranks), modulus), 2)
        value = replay(ranks, rounds)
        reached = int(DOWN.divide(value, ln_up(10)).to_integral_value(rounding=ROUND_FLOOR))
        name = "[" + ", ".join(map(str, ranks)) + "]"
        if reached >= claimed:
            print("confirmed: the first cutoff of length %d is at least %s: no block of %s ends below %s (the "
                  "file's groups, %d rounds)" % (k, exponent_text(claimed), name, exponent_text(reached), len(rounds)))
        else:
            print("not confirmed: the first cutoff of length %d is at least %s (%s): this argument reaches %s"
                  % (k, exponent_text(claimed), name, exponent_text(reached)))
            status = 3
    return status


def fail(message, status):
    print("recheck: " + message, file=sys.stderr)
    sys.exit(status)


def read_ranks(text, longest=None):
    if not re.fullmatch(r"\[\s*\d+(\s*,\s*\d+)*\s*\]", text):
        fail("error: not an order: " + text, 2)
    ranks = [int(r) for r in re.findall(r"\d+", text)]
    if sorted(ranks) != list(range(len(ranks))):
        fail("error: not an order: " + text, 2)
    if longest is not None:
        if not 2 <= len(ranks) <= longest:
            fail("error: %s has length %d; the groups a file names are replayed for lengths 2 to %d"
                 % (text, len(ranks), longest), 2)
        return ranks
    if not 2 <= len(ranks) <= MOST_LENGTH:  # each case has 2^k − 1 groups of members
        fail("error: %s has length %d; this argument rechecks lengths 2 to %d (an order of length 7 takes about "
             "30 s, of length 8 about 70 s, and each length more doubles the groups of every case)"
             % (text, len(ranks), MOST_LENGTH), 2)
    return ranks


def main(arguments):
    if len(arguments) == 1:
        try:
            if os.path.getsize(arguments[0]) > MOST_BYTES:  # the bounds of length 7 are 2 MB
                fail("error: '%s' is larger than %d MiB" % (arguments[0], MOST_BYTES >> 20), 2)
            with open(arguments[0], encoding="utf-8") as file:
                bounds = json.load(file)
        except (OSError, ValueError) as error:
            fail("error: cannot read '%s': %s" % (arguments[0], error), 2)
        if isinstance(bounds, dict) and isinstance(bounds.get("lengths"), list):
            return recheck_lengths(arguments[0], bounds["lengths"])
        claimed = bounds.get("cutoff_at_least") if isinstance(bounds, dict) else None
        pattern = bounds.get("cutoff_pattern") if isinstance(bounds, dict) else None
        if not isinstance(claimed, str) or not re.fullmatch(r"10\^\d{1,20}", claimed) or not isinstance(pattern, list):
            fail("error: '%s' has no lower end in logarithms (\"cutoff_at_least\": \"10^E\", \"cutoff_pattern\")"
                 % arguments[0], 2)
        ranks = read_ranks(json.dumps(pattern))
        if bounds.get("length") != len(ranks):
            fail("error: '%s' is the bounds of length %s, but its lower end's order %s has length %d"
                 % (arguments[0], bounds.get("length"), json.dumps(pattern), len(ranks)), 2)
        power = int(claimed[3:])
    elif len(arguments) == 4 and arguments[0] == "--pattern" and arguments[2] == "--power":
        ranks = read_ranks(arguments[1])
        if not re.fullmatch(r"\d{1,20}", arguments[3]):
            fail("error: --power needs a whole number of at most 20 digits", 2)
        power = int(arguments[3])
    else:
        fail("error: usage: recheck_lower_end.py BOUNDS.json | LOWER.json | --pattern P --power E", 2)
    k = len(ranks)
    value, residue, found = order_bound(ranks)
    reached = int(DOWN.divide(value, ln_up(10)).to_integral_value(rounding=ROUND_FLOOR))
    name = "[" + ", ".join(map(str, ranks)) + "]"
    if found:
        group, x = found
        first = next(p for p in range(k + 1, 100) if all(p % d for d in range(2, p)))
        members = ", x".join(str(i + 1) for i in sorted(group))
        where = "m ≡ %d: x%s %s more primes than lie from %d to %d" % (
            residue, members, "needs" if len(group) == 1 else "together need", first, x)
    else:
        where = "m ≡ %d: the residues alone allow it" % residue
    if reached >= power:
        print("confirmed: the first cutoff of length %d is at least 10^%d: no block of %s ends below 10^%d (%s)"
              % (k, power, name, reached, where))
        return 0
    print("confirmed: the first cutoff of length %d is at least 10^%d: no block of %s ends below it (%s)"
          % (k, reached, name, where))
    print("not confirmed: 10^%d: Rosser and Schoenfeld's bounds on θ(x) and on Mertens' product reach 10^%d"
          % (power, reached))
    return 3


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
