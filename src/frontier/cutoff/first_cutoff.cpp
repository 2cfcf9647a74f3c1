// The pieces of the exact first cutoff: which orders force an anchor (a
// member whose totient is below a third, or a half, of it) in every block,
// residue by residue modulo 6, and exact bounds of φ from a partial
// factorisation, which rule a block out without factoring it completely.
// Cost: π(B) reductions of a member for its bounds, k·6 for the pairs.
#include "first_cutoff.hpp"

namespace frontier {

namespace {

// The most primes above B that r can hold: the largest j with (B + 1)^j ≤ r.
unsigned most_large_primes(mpz_class const& rest, unsigned long B) {
  unsigned j = 0;
  mpz_class power = B + 1;
  while (power <= rest) {
    ++j;
    power *= B + 1;
  }
  return j;
}

bool less_or_equal(mpz_class const& a_num, mpz_class const& a_den, mpz_class const& b_num, mpz_class const& b_den) {
  return a_num * b_den <= b_num * a_den;
}

} // namespace

std::vector<std::optional<ForcedPair>> forced_pairs(Ranks const& ranks, unsigned denominator) {
  std::size_t const k = ranks.size();
  std::vector<std::optional<ForcedPair>> pairs;
  for (unsigned a = 0; a < 6; ++a) {
    std::optional<ForcedPair> found;
    for (std::size_t low = 0; low < k && !found; ++low) {
      unsigned const x = static_cast<unsigned>((a + 1 + low) % 6);
      if (x % 2 == 0 || (denominator == 3 && x % 3 == 0)) continue;
      for (std::size_t high = 0; high < k && !found; ++high) {
        unsigned const z = static_cast<unsigned>((a + 1 + high) % 6);
        bool const capped = denominator == 3 || x % 3 == 0 ? z == 0 : z % 2 == 0;
        if (capped && ranks[low] < ranks[high]) found = ForcedPair{a, low, high};
      }
    }
    pairs.push_back(found);
  }
  return pairs;
}

TotientBounds totient_bounds(mpz_class const& x, std::vector<std::uint32_t> const& sieve_primes) {
  TotientBounds bounds;
  mpz_class rest = x, smooth_phi = 1;
  for (std::uint32_t q : sieve_primes) {
    if (mpz_divisible_ui_p(rest.get_mpz_t(), q) == 0) continue;
    smooth_phi *= q - 1;
    mpz_divexact_ui(rest.get_mpz_t(), rest.get_mpz_t(), q);
    while (mpz_divisible_ui_p(rest.get_mpz_t(), q) != 0) {
      smooth_phi *= q;
      mpz_divexact_ui(rest.get_mpz_t(), rest.get_mpz_t(), q);
    }
  }
  if (rest == 1) {
    bounds.low_num = bounds.high_num = smooth_phi;
    bounds.low_den = bounds.high_den = 1;
    bounds.exact = true;
    return bounds;
  }
  unsigned long const B = sieve_primes.empty() ? 1 : sieve_primes.back();
  unsigned const j = most_large_primes(rest, B);
  mpz_class power_num = 1, power_den = 1;
  for (unsigned i = 0; i < j; ++i) {
    power_num *= B;
    power_den *= B + 1;
  }
  bounds.low_num = smooth_phi * rest * power_num;
  bounds.low_den = power_den;
  bounds.high_num = smooth_phi * (rest - 1);
  bounds.high_den = 1;
  return bounds;
}

bool bounds_exclude(std::vector<TotientBounds> const& members, Ranks const& ranks) {
  std::size_t const k = ranks.size();
  std::vector<std::size_t> by_rank(k);
  for (std::size_t i = 0; i < k; ++i) by_rank[ranks[i]] = i;
  for (std::size_t r = 0; r + 1 < k; ++r) {
    TotientBounds const& a = members[by_rank[r]];     // must lie below
    TotientBounds const& b = members[by_rank[r + 1]]; // this one
    if (less_or_equal(b.high_num, b.high_den, a.low_num, a.low_den)) return true;
  }
  return false;
}

} // namespace frontier
