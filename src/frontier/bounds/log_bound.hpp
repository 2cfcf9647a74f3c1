#pragma once

#include "log_supply.hpp"
#include "pattern_bound.hpp"

#include <string>

namespace frontier {

struct LogBound {
  Real log_end;              // every block with the order ends at or after e^log_end
  long power_of_ten = 0;     // and so at or after 10^power_of_ten
  std::string reason;        // the case of residues that gives it, and the primes its group needs
  bool supply_ended = false; // that group needs primes past the supply: the bound is the supply's, not the case's
  unsigned rounds = 0;
  // The case and group that give it: m ≡ residue modulo the product of the
  // primes up to k, the members' positions (0 for x_1), and the supply's
  // point whose primes they need. e^log_end is at most the |group|-th root
  // of the product of those members' primes up to k, every prime from the
  // first above k to primes_to, and primes_to + 1.
  unsigned long residue = 0;
  std::vector<std::size_t> group;
  // The members of the group whose ρ is below their residues' through a
  // strict relation but not by a need below 1: each adds one prime more
  // than the others' need, and its residues' product.
  std::vector<std::size_t> one_more;
  std::uint64_t primes_to = 0;
  // Past the supply's points (lengths 9 and more): the point is e^log_primes_to
  // (primes_to is 0), from the tail's inequalities (lemma 10).
  bool past_the_points = false;
  Real log_primes_to;
  // 10^(power_mantissa · 10^power_shift) ≤ every end: the exponent in full
  // while it has at most 30 digits (shift 0, and power_of_ten is it when it
  // fits), else its first 30 digits, rounded down.
  mpz_class power_mantissa;
  long power_shift = 0;
  // When asked for: for each round, each case's best group as a mask of
  // positions (bit 0 for x_1), residue by residue: what a second checker
  // needs to replay the rounds without searching every group.
  std::vector<std::vector<std::uint32_t>> round_groups;
};

// The bound of the blocks with the given order from the shared supply alone,
// in certified logarithms (see docs/frontier.md, lemma 8): for each case of
// residues modulo the primes up to k, the members that must lower their ρ
// form groups whose primes are disjoint; the least product such a group can
// have is read off the supply, and the largest member is at least its
// |G|-th root. Repeated while the least block grows. With a known bound
// (from the search), the first round starts from it.
LogBound log_pattern_bound(Ranks const& ranks, LogSupply const& supply, mpz_class const& known = 0,
                           bool record_groups = false);

} // namespace frontier
