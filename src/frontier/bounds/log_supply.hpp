#pragma once

#include "real.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontier {

// Every prime from the first above k to `to`, summarised at the end of each
// segment of the sieve by certified lower bounds of
//   θ(x) − θ(k) = Σ_{k < p ≤ x} log p   and   log ∏_{k < p ≤ x} (1 − 1/p).
struct LogSupplyPoint {
  std::uint64_t x = 0; // the primes counted are those above k up to x
  Real log_product;    // ≤ Σ log p
  Real log_rho;        // ≤ Σ log(1 − 1/p) (negative)
  Real log_beyond;     // ≤ Σ log p + log(x + 1): with one more prime, which exceeds x
};

struct LogSupply {
  std::size_t k = 0;
  std::uint64_t to = 0;
  std::vector<LogSupplyPoint> points; // points[0] is x = k, with empty sums

  // The last point whose ρ is certainly at least e^log_c: every set of
  // primes above k with ρ below e^log_c has more primes than that point
  // counts, so its product is at least the point's times a prime above x
  // (log_beyond). The last point of all when the supply ends first (the
  // same holds of it).
  LogSupplyPoint const& enough_for(Real const& log_c) const;
};

// The length from which the bounds of a length are also computed in
// logarithms: below it, the search's products never reach its cap.
inline constexpr std::size_t log_bounds_from = 7;

// The sieve to 2^32 (about 2·10^8 primes), in about 27000 segments.
inline constexpr std::uint64_t log_supply_to = std::uint64_t{1} << 32;

// The supply of the primes above k up to `to` (at most 2^32), on
// `threads` threads. Cost: the sieve of Eratosthenes over odd numbers with
// the primes to √to, and three 128-bit products rounded down or up per pair
// of primes (about 10 s to 2^32 on two cores); memory: a 256 KiB segment per
// thread and three 128-bit reals per segment (5 MB to 2^32).
LogSupply make_log_supply(std::size_t k, std::uint64_t to = log_supply_to, unsigned threads = 1);

} // namespace frontier
