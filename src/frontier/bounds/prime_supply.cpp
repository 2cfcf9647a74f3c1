// The least products of primes that bring a member's ρ = φ(x)/x below a
// bound: the fewest least primes not yet taken, priced one at a time for
// short runs and from the prefix products of a supply of primes (a doubling
// then a halving of the run) for long ones; and the bound that members with
// disjoint sets of primes force on the largest of them, from the root of
// their shared product. All in GMP integers. Cost: O(log r) multiplications
// and exact divisions of numbers up to 2^(2·product_bits_followed) bits a
// price, r the primes the run needs; 2^(group size) prices for the shared
// bound.
#include "prime_supply.hpp"

#include <algorithm>
#include <bit>

namespace frontier {

Supply::Supply(std::vector<std::uint32_t> const& list, std::size_t from) : primes(list), first(from) {
  for (std::size_t i = first;
       i < primes.size() && mpz_sizeinbase(den.back().get_mpz_t(), 2) <= 2 * product_bits_followed; ++i) {
    num.push_back(num.back() * (primes[i] - 1));
    den.push_back(den.back() * primes[i]);
  }
}

namespace {

// The least integer at least the n-th root of x.
mpz_class ceiling_root(mpz_class const& x, unsigned long n) {
  mpz_class root;
  bool const exact = mpz_root(root.get_mpz_t(), x.get_mpz_t(), n) != 0;
  if (!exact) ++root;
  return root;
}

} // namespace

// The least product of primes from index `from` on, none of them taken, that
// can bring rho below bound, by a walk one prime at a time. Past the end of
// the list every prime is taken to be the list's last plus one, which keeps
// the product a lower bound (up to 256 such primes).
std::optional<mpz_class> least_product_walked(std::vector<std::uint32_t> const& primes, std::size_t from,
                                              std::vector<std::uint32_t> const& taken, Ratio const& rho,
                                              Ratio const& bound, std::size_t steps) {
  mpz_class product = 1;
  // rho · ∏(p − 1)/p < bound  ⇔  left · ∏(p − 1) < right · ∏p
  mpz_class left = rho.num * bound.den;
  mpz_class right = bound.num * rho.den;
  auto take = [&](unsigned long p) {
    left *= p - 1;
    right *= p;
    product *= p;
    return left < right || mpz_sizeinbase(product.get_mpz_t(), 2) > product_bits_followed;
  };
  auto skip = std::lower_bound(taken.begin(), taken.end(), from);
  for (std::size_t i = from; i < primes.size(); ++i) {
    while (skip != taken.end() && *skip < i) ++skip;
    if (skip != taken.end() && *skip == i) continue;
    if (take(primes[i])) return product;
    if (--steps == 0) return std::nullopt;
  }
  unsigned long const beyond = primes.back() + 1ul;
  for (int count = 0; count < 256; ++count)
    if (take(beyond)) break;
  return product;
}

// The least product of primes from index `from` on, none of them taken, that
// can bring rho below bound: the product of the fewest least such primes
// (any set that does has at least as many primes, each at least as large).
// Within the supply's products: the least end index i whose run from `from`
// (less the taken primes) does it, by doubling and then halving the run.
mpz_class least_product(Supply const& supply, std::size_t from, std::vector<std::uint32_t> const& taken,
                        Ratio const& rho, std::optional<Ratio> const& bound) {
  if (!bound || less(rho, *bound)) return 1;
  // Short runs are cheaper one prime at a time.
  if (std::optional<mpz_class> product = least_product_walked(supply.primes, from, taken, rho, *bound, 24))
    return *product;
  std::size_t const start = from - std::min(from, supply.first); // run [start, i) of the supply's indices
  if (from < supply.first || start + 1 >= supply.den.size())
    return *least_product_walked(supply.primes, from, taken, rho, *bound);
  mpz_class const left = rho.num * bound->den;
  mpz_class const right = bound->num * rho.den;
  // The run's ρ and product, the taken primes in it left out.
  auto run = [&](std::size_t i, mpz_class& run_num, mpz_class& run_den) {
    mpz_class taken_num = supply.num[start], taken_den = supply.den[start];
    for (std::uint32_t t : taken)
      if (t >= from && t < supply.first + i) {
        taken_num *= supply.primes[t] - 1;
        taken_den *= supply.primes[t];
      }
    mpz_divexact(run_num.get_mpz_t(), supply.num[i].get_mpz_t(), taken_num.get_mpz_t());
    mpz_divexact(run_den.get_mpz_t(), supply.den[i].get_mpz_t(), taken_den.get_mpz_t());
  };
  auto enough = [&](std::size_t i) {
    mpz_class run_num, run_den;
    run(i, run_num, run_den);
    return left * run_num < right * run_den || mpz_sizeinbase(run_den.get_mpz_t(), 2) > product_bits_followed;
  };
  std::size_t const last = supply.den.size() - 1;
  std::size_t low = start, high = start + 1; // enough(high) is unknown, low is not enough
  while (!enough(high)) {
    low = high;
    if (high == last) return *least_product_walked(supply.primes, from, taken, rho, *bound); // beyond the products
    high = std::min(last, start + 2 * (high - start));
  }
  while (high - low > 1) {
    std::size_t const middle = low + (high - low) / 2;
    (enough(middle) ? high : low) = middle;
  }
  mpz_class run_num, run_den;
  run(high, run_num, run_den);
  return run_den;
}

// Members whose sets are disjoint share one supply of primes: for any group
// of them, the union of their sets brings the product of their ρ below the
// product of their bounds, so the largest of their products is at least the
// |group|-th root of (their products so far times the least such union).
mpz_class shared_supply_bound(std::vector<Need> const& needs, Supply const& supply, std::size_t first,
                              std::vector<std::uint32_t> const& taken) {
  mpz_class best = 0;
  std::size_t const count = needs.size();
  for (std::uint32_t group = 1; group < (1u << count); ++group) {
    unsigned long const size = static_cast<unsigned long>(std::popcount(group));
    if (size < 2) continue;
    mpz_class product = 1;
    Ratio share; // the product of bound / ρ so far over the group
    for (std::size_t g = 0; g < count; ++g) {
      if ((group >> g & 1u) == 0) continue;
      product *= needs[g].product;
      share = times(share, Ratio{needs[g].bound.num * needs[g].rho.den, needs[g].bound.den * needs[g].rho.num});
    }
    product *= least_product(supply, first, taken, Ratio{}, share);
    mpz_class const bound = ceiling_root(product, size);
    if (bound > best) best = bound;
  }
  return best;
}

} // namespace frontier
