#pragma once

#include "real.hpp"

#include <cstdint>

namespace frontier {

// A lower end of the first cutoff c_k for every length k, from the
// increasing order alone (docs/frontier.md, lemma 11): its h = ⌊(k − 1)/2⌋
// odd members below an even one each have ρ < 1/2, primes up to 2h divide
// few of them, so the rest need primes above 2h with ∏ (1 − 1/p) below
//   c = 2^(−h) / ∏_{3 ≤ p ≤ 2h} (1 − 1/p)^⌈h/p⌉,
// and their product passes e^(e^λ (1 − 1/λ)(1 − 2 log λ / λ)) for the λ of
// lemma 10 (with 2h in place of k). The largest odd member is at least its
// h-th root, so
//   log log c_k ≥ μ = λ + log(1 − 1/λ) + log(1 − 2 log λ / λ) − log h,
// every quantity rounded the way that keeps it a bound.
struct EveryLengthEnd {
  std::uint64_t length = 0;
  std::uint64_t odd_members = 0; // h
  Real log_need;                 // ≥ log c (negative when the lemma applies)
  Real lambda;                   // log y, rounded down
  Real log_log_end;              // μ: c_k ≥ e^(e^μ); 0 when the lemma gives nothing
  bool applies = false;          // c < 1 and y past 2h, y/λ² and 285
};

// The lemma for length k (3 ≤ k ≤ every_length_most). ∏_{p ≤ 2h} is exact
// while 2h ≤ 2^20 (primes to 2^20, about 0.1 s); past it, ⌈h/p⌉ ≤ h/p + 1
// and the sums of −log(1 − 1/p)/p and −log(1 − 1/p) are bounded from the
// primes to 2^20 and, past them, by 1/2^20 and (3.26).
EveryLengthEnd every_length_end(std::uint64_t k);

// The longest length the lemma is evaluated for (h up to 2^61: λ, about
// e^(0.46 h), stays within MPFR's exponents). Past it the corollary of
// lemma 11 holds: log log log c_k > k/5 for every k ≥ 15.
inline constexpr std::uint64_t every_length_most = std::uint64_t{1} << 62;

} // namespace frontier
