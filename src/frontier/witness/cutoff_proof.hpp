#pragma once

#include "first_cutoff.hpp"
#include "witness.hpp"

#include <gmpxx.h>

#include <cstdint>
#include <map>
#include <vector>

namespace frontier {

// The orders of length k that force an anchor in every block, and the
// denominator that does it: 3 (an anchor below an even multiple of 3) when
// any order of the length needs one, else 2 (below an even member).
struct CostlyOrders {
  unsigned denominator = 3;
  std::map<Ranks, std::vector<ForcedPair>> orders;
};
CostlyOrders costly_orders(std::size_t k);

// Every anchor up to the limit, increasing: with denominator 3 the odd y prime
// to 3 with 3φ(y) < y + k − 1; with 2, the y = 3^a·y' with y' odd, prime to 3
// and 2φ(y') < y' + k − 1. Nothing when there are too many to list.
std::optional<std::vector<mpz_class>> anchors_up_to(mpz_class const& limit, std::size_t k, unsigned denominator,
                                                    std::vector<std::uint32_t> const& primes);

// Every block that ends by `reach` and has an anchor as a member, decided exactly: ruled out for every
// costly order by exact bounds of φ, or factored completely.
struct FirstBlocks {
  mpz_class reach;
  std::vector<mpz_class> anchors; // every anchor up to reach
  std::vector<Witness> factored;  // the blocks the bounds left open, with their orders
  std::map<Ranks, Witness> first; // the first block of each costly order, where one ends by reach
  std::uint64_t blocks = 0;       // blocks looked at
  bool complete = true;           // the anchors were all listed
};
FirstBlocks first_blocks(std::size_t k, CostlyOrders const& costly, mpz_class const& reach,
                         std::vector<std::uint32_t> const& primes, std::vector<std::uint32_t> const& sieve_primes);

// The blocks the exact bounds leave open for the costly orders, among those
// that end by reach with an anchor: the ends that must be factored.
std::vector<mpz_class> open_blocks(std::size_t k, CostlyOrders const& costly, std::vector<mpz_class> const& anchors,
                                   mpz_class const& reach, std::vector<std::uint32_t> const& sieve_primes,
                                   std::uint64_t& blocks);

} // namespace frontier
