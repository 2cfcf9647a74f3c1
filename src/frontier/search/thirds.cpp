// The odd numbers prime to 3 whose totient is below a third (or a half) of
// them, up to a slack: such a y lies below an even multiple of 3 (or an even
// number) nearby only if 3φ(y) < y + d (or 2φ(y) < y + d), d its distance.
// Their radicals are sets S of primes from 5 on with D·∏(p − 1) < ∏p·(1 +
// slack/y), so a depth-first search over S in increasing order of primes
// lists them all: a branch ends where even the least primes that still fit
// below the limit cannot bring ρ low enough (exact rationals: the n least
// larger primes have the least product of any n of them and the lowest ρ).
// Each set then gives y = ∏S·c, c made of the primes of S. Past the list of
// primes (its last L), a branch is bounded without them: at most j more
// primes fit, j the largest with ∏S·(L + 1)^j ≤ limit, each lowering ρ by a
// factor of at least L/(L + 1); a branch that could still qualify so makes
// the list incomplete, never silently shorter. Cost: the number of sets near
// the limit, times the primes a branch looks ahead (at most `thirds_node_budget`
// sets are tried).
#include "thirds.hpp"

#include <algorithm>

namespace frontier {

namespace {

struct Search {
  mpz_class const& limit;
  unsigned slack;
  std::vector<std::uint32_t> const& primes;
  std::size_t most;
  unsigned denominator;
  Thirds out;
  std::vector<std::uint32_t> set;
  std::uint64_t nodes = 0;

  // D·φ(y) = D·y·φ(rad)/rad < y + slack.
  bool qualifies(mpz_class const& y, mpz_class const& phi_of_rad, mpz_class const& rad) const {
    return denominator * y * phi_of_rad < (y + slack) * rad;
  }

  // Whether primes past the list, as many as fit below the limit, could bring
  // ρ = f/p below the bound for some y ≥ least.
  bool reachable_past_list(mpz_class const& p, mpz_class const& f, mpz_class const& least) const {
    if (primes.empty()) return true;
    unsigned long const next = primes.back() + 1ul; // every prime past the list is at least this
    mpz_class room = p * next, low = 1, high = 1;   // ρ falls at most by (next − 1)/next a prime
    while (room <= limit) {
      low *= next - 1;
      high *= next;
      room *= next;
    }
    if (high == 1) return false; // not even one more prime fits
    return denominator * f * low * least < p * high * (least + slack);
  }

  // Whether primes after index j, within the room left, can bring ρ below the bound for some y ≤ limit.
  bool reachable(std::size_t j, mpz_class const& product, mpz_class const& phi) const {
    mpz_class p = product, f = phi;
    // bound: D·f/p < 1 + slack/product (the least y in the branch is at least product)
    for (std::size_t i = j; i < primes.size(); ++i) {
      if (denominator * f * product < p * (product + slack)) return true;
      p *= primes[i];
      f *= primes[i] - 1;
      if (p > limit) return false;
    }
    return denominator * f * product < p * (product + slack) || reachable_past_list(p, f, product);
  }

  void multiples(mpz_class const& y, std::size_t from, mpz_class const& phi, mpz_class const& rad) {
    if (out.values.size() >= most) {
      out.complete = false;
      return;
    }
    if (qualifies(y, phi, rad)) out.values.push_back(y);
    for (std::size_t i = from; i < set.size(); ++i)
      if (y * set[i] <= limit) multiples(y * set[i], i, phi, rad);
  }

  void descend(std::size_t j, mpz_class const& product, mpz_class const& phi) {
    if (!out.complete) return;
    if (++nodes > thirds_node_budget) {
      out.complete = false;
      return;
    }
    if (product > 1 && denominator * phi < product + slack) {
      // ρ(S) is low enough for some y; every larger set with the same start is also listed below.
      multiples(product, 0, phi, product);
    }
    std::size_t i = j;
    for (; i < primes.size() && out.complete; ++i) {
      mpz_class const next = product * primes[i];
      if (next > limit) break;
      mpz_class const next_phi = phi * (primes[i] - 1);
      // A larger prime in its place leaves a larger product, a higher ρ and fewer primes after it.
      if (!reachable(i + 1, next, next_phi)) break;
      set.push_back(primes[i]);
      descend(i + 1, next, next_phi);
      set.pop_back();
    }
    // Every prime of the list was tried: a prime past it may still extend S.
    if (i == primes.size() && reachable_past_list(product, phi, product)) out.complete = false;
  }
};

} // namespace

Thirds thirds_up_to(mpz_class const& limit, unsigned slack, std::vector<std::uint32_t> const& primes, std::size_t most,
                    unsigned denominator) {
  std::vector<std::uint32_t> from_five;
  for (std::uint32_t p : primes)
    if (p >= 5) from_five.push_back(p);
  Search search{limit, slack, from_five, most, denominator, {}, {}, 0};
  search.descend(0, 1, 1);
  std::sort(search.out.values.begin(), search.out.values.end());
  search.out.values.erase(std::unique(search.out.values.begin(), search.out.values.end()), search.out.values.end());
  return std::move(search.out);
}

} // namespace frontier
