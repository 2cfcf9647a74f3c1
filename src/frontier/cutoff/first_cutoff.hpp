#pragma once

#include "witness.hpp"

#include <gmpxx.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace frontier {

// In a block m + 1, ..., m + k with m ≡ alignment (mod 6): member `low`, odd,
// has its totient below that of member `high`, whose residue caps φ(x)/x.
// With denominator 3: low is prime to 3 and high a multiple of 6, so
// 3φ(low) < 3φ(high) ≤ high ≤ low + k − 1. With denominator 2: low is prime
// to 3 and high even, or low an odd multiple of 3 and high a multiple of 6;
// either way the part y' of low prime to 6 has 2φ(y') < y' + k − 1. Such a
// low member is an anchor.
struct ForcedPair {
  unsigned alignment;
  std::size_t low, high;
};

// For each residue of m mod 6, the first pair of members (in member order)
// that forces an anchor in every block with the order and that residue, if any.
std::vector<std::optional<ForcedPair>> forced_pairs(Ranks const& ranks, unsigned denominator);

// Exact bounds of φ(x) from the primes of x up to the sieve's largest prime B:
// x·∏(1 − 1/q) over them, times what the unsieved rest r > 1 can give, from
// (B/(B+1))^j·r (j the most primes above B that r can hold) up to r − 1.
struct TotientBounds {
  mpz_class low_num, low_den, high_num, high_den; // low ≤ φ(x) ≤ high, as fractions
  bool exact = false;                             // low = high = φ(x)
};
TotientBounds totient_bounds(mpz_class const& x, std::vector<std::uint32_t> const& sieve_primes);

// Whether the bounds rule out the order: some member must have a totient
// below the member of the next rank, yet its least possible totient is at
// least that member's greatest.
bool bounds_exclude(std::vector<TotientBounds> const& members, Ranks const& ranks);

} // namespace frontier
