#pragma once

#include "design.hpp"

#include <cstdint>
#include <vector>

namespace frontier {

// The sieve of one design's class m = residue + t·modulus over t: for each
// prime q up to the sieve's limit that the design leaves free, the t at
// which q divides each member.
class ClassScan {
public:
  ClassScan(Design const& design, Ranks const& ranks, std::vector<std::uint32_t> const& sieve_primes);

  // The t in [begin, end) at which the factors up to the limit allow the
  // order (the rest of each member, all of whose primes are larger, can
  // only lower its ρ by a bounded factor), in increasing order.
  // Also counts, for each rank r below the top, the t at which the members
  // of ranks r and r + 1 alone may lie in the order (`pair_passes`, k − 1 counts).
  std::vector<std::uint64_t> candidates(std::uint64_t begin, std::uint64_t end,
                                        std::vector<std::uint64_t>& pair_passes);

  std::uint32_t limit() const { return limit_; }

private:
  Design const& design_;
  std::size_t k_;
  std::vector<std::size_t> by_rank_;
  std::vector<std::uint32_t> primes_;  // the free sieving primes
  std::vector<std::uint32_t> inverse_; // modulus^-1 mod q
  std::vector<std::uint32_t> first_;   // (residue + 1) mod q
  std::vector<double> log_designed_;   // each member's log of its designed primes
  double log_modulus_, log_residue_;
  std::uint32_t limit_;
  // log ρ and log of the primes found, member by member, over one segment:
  // 2 · k · segment floats (160 KiB for k = 5).
  std::vector<float> log_rho_, log_found_;
};

} // namespace frontier
