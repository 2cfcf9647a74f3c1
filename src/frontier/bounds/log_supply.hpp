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
  std::uint64_t x = 0;      // the primes counted are those above k up to x
  std::uint64_t primes = 0; // at least their number (exact up to the sieve's end)
  Real log_product;         // ≤ Σ log p
  Real log_rho;             // ≤ Σ log(1 − 1/p) (negative)
  Real log_beyond;          // ≤ Σ log p + log(x + 1): with one more prime, which exceeds x
  Real log_each_more;       // ≤ log of every prime past those log_beyond counts (log(x + 1) on the sieve)
  // A point past 2^62, from the tail's inequalities: x is then 0, log_x is
  // log y rounded down, and log_beyond bounds the product of more primes
  // than lie in (k, y] (see tail_point).
  bool past_the_points = false;
  Real log_x;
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

  bool tail = false; // a need past the last point goes to tail_point (set by extend_past_sieve)
  Real small_rho_up; // log ∏_{p ≤ k} (1 − 1/p), rounded up (for the tail)

  std::size_t sieved = 0;          // points[0 .. sieved) are the sieve's own (exact counts)
  std::vector<std::uint32_t> base; // the primes up to √to, to sieve a segment again

  // The exact crossing from `point`, a sieved point enough_for gave for
  // e^log_c: the primes of the segment after it, one by one while the
  // certified lower bound of ρ over (k, p] stays at least e^log_c. The
  // point returned counts them too (x is the last prime counted), and its
  // log_beyond adds the first prime not counted itself instead of x + 1.
  // The same point when it is the last sieved one. Cost: the segment's
  // sieve (at most 2^19 integers) and three MPFR products per prime.
  LogSupplyPoint crossing(LogSupplyPoint const& point, Real const& log_c) const;
};

// The tail past the points, for a need e^log_c that the last point does not
// meet (docs/frontier.md, lemma 10): with λ_0 = e^(−γ − log c − log ∏_{p ≤ k}
// (1 − 1/p)) and λ = λ_0 (1 − 1/(2·42²)), both rounded down, y = e^λ has
//   ∏_{k < p ≤ y} (1 − 1/p) ≥ c        by (3.26) (y ≥ 285),
// and more primes than lie in (k, y] have a product of at least
//   e^λ (1 − 1/λ)(1 − 2 log λ / λ) · y  by π(y) > y / log y ((3.5)) for the
//                                        primes in (y/λ², y], each above y/λ².
// Returns a point with past_the_points set, or none (x = 0, log_x 0) when λ
// does not pass 62 log 2 (the points reach that far).
LogSupplyPoint tail_point(Real const& log_c, Real const& small_rho_up);

// e^λ (1 − 1/λ)(1 − 2 log λ / λ), rounded down: for y = e^λ ≥ 17 with
// λ > 2 log λ, at most (π(y) − π(y/λ²)) log(y/λ²), a lower bound of the
// log of the product of the primes in (y/λ², y].
Real tail_log_product(Real const& lambda);

// The length from which the bounds of a length are also computed in
// logarithms: below it, the search's products never reach its cap.
inline constexpr std::size_t log_bounds_from = 7;

// The sieve to 2^32 (about 2·10^8 primes), in about 27000 segments.
inline constexpr std::uint64_t log_supply_to = std::uint64_t{1} << 32;

// From this length on the supply goes on past the sieve, to 2^62, with
// points about 1/1024 apart bounded by Rosser and Schoenfeld's
// inequalities (1962) instead of sums: with n = the sieve's count of primes
// above k up to its end E (so every prime counted past it exceeds E),
//   π(x) > x / log x for x ≥ 17                       ((3.5)),
//   ∏_{p ≤ x} (1 − 1/p) > e^−γ/log x · (1 − 1/(2 log² x)) for x ≥ 285   ((3.26)),
// a point x counts at least ⌈x/log x⌉ − π(k) primes above k, the least
// product of that many is at least the sieve's θ times E for each one past
// n, and ρ over (k, x] is at least (3.26)'s bound over ∏_{p ≤ k} (1 − 1/p).
// Shorter lengths need no prime past the sieve (their bounds are shipped
// as the sieve gives them).
inline constexpr std::size_t log_supply_past_sieve_from = 8;

// Appends those points to a supply whose last point is the sieve's end (at
// least 285), up to 2^62.
void extend_past_sieve(LogSupply& supply);

// The supply of the primes above k up to `to` (at most 2^32), on
// `threads` threads. Cost: the sieve of Eratosthenes over odd numbers with
// the primes to √to, and three 128-bit products rounded down or up per pair
// of primes (about 10 s to 2^32 on two cores); memory: a 256 KiB segment per
// thread and three 128-bit reals per segment (5 MB to 2^32).
LogSupply make_log_supply(std::size_t k, std::uint64_t to = log_supply_to, unsigned threads = 1);

} // namespace frontier
