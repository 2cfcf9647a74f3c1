#!/usr/bin/env python3
"""A heuristic (not a proof) of where an order of Euler's totient first occurs.

Model: m is random; m mod 30 fixes which members 2, 3 and 5 divide; each
prime p >= 7 divides member i (i = 1..k) with probability 1/p and at most one
member, independently of the other primes. A member's rho = phi(x)/x is its
base (from 2, 3, 5) times prod (1 - 1/p) over its primes p >= 7. In the
cheapest case of a residue, going down the ranks, each member must get below
the one ranked just above it, which keeps its base: member i needs
X_i = sum of w_p = -log(1 - 1/p) over its primes >= 7 to reach a_i.

P(X >= a) for the vector X is estimated by the saddle point (Chernoff's bound
with the Gaussian correction) of Lambda(s) = sum_p log(1 - k/p + sum_i
e^{s_i w_p}/p), and the first block by 30 / sum over residues of P. Floating
point throughout: an estimate to quote as such, beside the proven bracket.

  python3 scripts/heuristic_first_block.py "[0, 2, 5, 3, 1, 4]" [--primes 100000]

Needs numpy (Debian: python3-numpy), which the programs themselves do not.
"""
import argparse
import math
import sys

try:
    import numpy
except ImportError:
    sys.exit("heuristic_first_block.py needs numpy (Debian: apt-get install python3-numpy; or pip install numpy)")


def primes_up_to(n):
    sieve = bytearray([1]) * (n + 1)
    sieve[0:2] = b"\0\0"
    for p in range(2, int(n**0.5) + 1):
        if sieve[p]:
            sieve[p * p :: p] = bytearray(len(sieve[p * p :: p]))
    return [p for p in range(2, n + 1) if sieve[p]]


def needs(ranks, m):
    """Each member's need a_i in the cheapest case of m mod 30, or None past reach."""
    k = len(ranks)
    base = []
    for i in range(k):
        x = m + 1 + i
        b = 0.0
        for p in (2, 3, 5):
            if x % p == 0:
                b += math.log1p(-1.0 / p)
        base.append(b)
    by_rank = sorted(range(k), key=lambda i: ranks[i])
    log_rho = list(base)
    for r in range(k - 2, -1, -1):
        i, above = by_rank[r], by_rank[r + 1]
        log_rho[i] = min(base[i], log_rho[above])
    return [base[i] - log_rho[i] for i in range(k)]


def log_probability(a, primes):
    """log P(X_i >= a_i for all i) by the saddle point, over the active members."""
    k = len(a)
    active = [i for i in range(k) if a[i] > 1e-12]
    if not active:
        return 0.0
    p = numpy.array(primes, dtype=float)
    w = -numpy.log1p(-1.0 / p)
    # The primes that divide none of the active members: probability 1 - len(active)/p.
    log_rest = numpy.log1p(-len(active) / p)

    def shares(s):
        """log Lambda's terms and each member's tilted share of each prime."""
        e = numpy.outer(s, w) - numpy.log(p)  # log(e^{s_i w_p} / p)
        top = numpy.maximum(log_rest, e.max(axis=0))
        z = numpy.exp(log_rest - top) + numpy.exp(e - top).sum(axis=0)
        return top + numpy.log(z), numpy.exp(e - top) / z

    target = numpy.array([a[i] for i in active])

    def convex(s):
        """Lambda(s) - s.a (convex; its minimum over s >= 0 is the saddle point), gradient, Hessian."""
        terms, share = shares(s)
        gradient = (share * w).sum(axis=1) - target
        hessian = numpy.diag((share * w**2).sum(axis=1)) - (share * w) @ (share * w).T
        return terms.sum() - (s * target).sum(), gradient, hessian, terms.sum()

    s = numpy.full(len(active), 1.0)
    value, gradient, hessian, lam = convex(s)
    for _ in range(500):  # Newton's method with backtracking
        step = numpy.linalg.lstsq(hessian + 1e-15 * numpy.eye(len(s)), gradient, rcond=None)[0]
        t = 1.0
        while True:
            trial = numpy.maximum(s - t * step, s / 8)
            trial_value, trial_gradient, trial_hessian, trial_lam = convex(trial)
            if trial_value <= value or t < 1e-12:
                break
            t /= 2
        done = abs(value - trial_value) < 1e-10 * max(1.0, abs(value))
        s, value, gradient, hessian, lam = trial, trial_value, trial_gradient, trial_hessian, trial_lam
        if done and numpy.abs(gradient).max() < 1e-9:
            break
        if s.max() > 1e9:  # the needs exceed what the primes up to --primes can give
            return -math.inf
    exponent = lam - (s * target).sum()
    _, log_det = numpy.linalg.slogdet(hessian)
    correction = -0.5 * (len(active) * math.log(2 * math.pi) + log_det) - numpy.log(s).sum()
    return exponent + correction


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("order", help='the order, as "[0, 2, 5, 3, 1, 4]"')
    parser.add_argument("--primes", type=int, default=100000, help="primes up to this in Lambda")
    args = parser.parse_args()
    ranks = [int(r) for r in args.order.strip("[] ").split(",")]
    primes = [p for p in primes_up_to(args.primes) if p >= 7]
    logs = {}
    for m in range(30):
        lp = log_probability(needs(ranks, m), primes)
        if math.isfinite(lp):  # else the needs exceed what the primes up to --primes can give
            logs[m] = min(lp, 0.0)
    top = max(logs.values())
    total = top + math.log(sum(math.exp(lp - top) for lp in logs.values()))
    likeliest = max(logs, key=logs.get)
    log10_first = (math.log(30) - total) / math.log(10)
    print(f"{args.order}: first block near 10^{log10_first:.0f} "
          f"(heuristic; likeliest residue m = {likeliest} mod 30, primes up to {args.primes})")


if __name__ == "__main__":
    main()
