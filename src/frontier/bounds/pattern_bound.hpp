#pragma once

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frontier {

// A strict pattern: entry i is the rank of φ(m + 1 + i) in its block, 0 the least.
using Ranks = std::vector<unsigned>;

struct PatternBound {
  mpz_class below;    // no block that ends below this has the pattern
  std::string reason; // the cheapest case of residues and what it needs
  bool exact = false; // the last search found its cheapest family (not cut short, nor stalled)
  std::uint64_t nodes = 0;
  unsigned rounds = 0; // searches, each with a larger least block
  // A bound past `below` from certified logarithms (log_bound.hpp), when one
  // was computed and passes it: no block with the order ends below
  // 10^power_of_ten either (0: none).
  long power_of_ten = 0;
  std::string power_reason;
};

// The proven lower bound of the blocks with the given order (see docs/frontier.md):
// the least end over every case of residues modulo the primes up to k, as a
// cheapest family of prime sets makes it, re-searched while the least block
// the bound allows grows.
// With an alignment (k ≥ 3), only the cases with m ≡ alignment (mod 6): a
// bound of the blocks with the order and that residue of m.
// When *stop is set (from another thread), the search ends within a node
// with the bound it has (a bound still, but not the method's best).
// With a reach N > 0, known (from a census) to pass every block with the
// order that ends by N, the search starts from x_1 ≥ N + 2 − k instead of 1.
PatternBound pattern_bound(Ranks const& ranks, std::vector<std::uint32_t> const& primes, std::uint64_t node_limit,
                           std::optional<unsigned> alignment = std::nullopt, std::atomic<bool> const* stop = nullptr,
                           mpz_class const& reach = 0);

// The product of the primes up to k: the modulus of the cases.
unsigned long case_modulus(std::size_t k);

// The primes up to k, in increasing order.
std::vector<unsigned long> primes_through(std::size_t k);

// The positions of the members in decreasing order of rank: the order in
// which the members are bounded.
std::vector<std::size_t> search_order(Ranks const& ranks);

} // namespace frontier
