// Arithmetic the sieve's parts share: square roots, inverses modulo 2^64,
// first multiples, the pattern primes, and one power's visit of a segment.
#pragma once

#include "segments.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace orvane {

inline constexpr std::array<std::uint64_t, 5> pattern_primes = {3, 5, 7, 11, 13};
inline constexpr std::uint64_t pattern_period = 3 * 5 * 7 * 11 * 13;

inline std::uint64_t integer_sqrt(std::uint64_t n) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r > n / r) --r;
  while (r + 1 <= n / (r + 1)) ++r;
  return r;
}

// Newton's iteration for x * y = 1 modulo 2^64, x odd: 3x xor 2 is the
// inverse to 5 bits, and each step doubles the bits that are right.
inline std::uint64_t inverse_mod_2_64(std::uint64_t x) {
  std::uint64_t y = (3 * x) ^ 2;
  for (int i = 0; i < 4; ++i) y *= 2 - x * y;
  return y;
}

inline bool in_pattern(std::uint64_t p) {
  return std::find(pattern_primes.begin(), pattern_primes.end(), p) != pattern_primes.end();
}

// The first multiple of q at or after first, and above 0; 0 when there is
// none below 2^64.
inline std::uint64_t first_multiple(std::uint64_t q, std::uint64_t first) {
  if (first <= q) return q;
  std::uint64_t const past = first % q;
  if (past == 0) return first;
  return first > UINT64_MAX - (q - past) ? 0 : first + (q - past);
}

// Visits the multiples of the power from its next one through hi, the last
// index of the segment that starts at low. The step is taken only while it
// stays within the segment, hi - j >= q, so j never passes 2^64 - 1 (q
// reaches 2^63 and more far out, 3^40 for one).
[[gnu::always_inline]] inline void sieve_power(SievingPower const& power, std::uint64_t& next_multiple,
                                               std::uint64_t low, std::uint64_t hi, PartialTotient* partial) {
  std::uint64_t const q = power.q;
  std::uint64_t const phi_factor = power.phi_factor;
  std::uint64_t const inverse_p = power.inverse_p;
  std::uint64_t j = next_multiple;
  if (j < low || j > hi) return; // below low only when marked 0: none is left
  for (;;) {
    PartialTotient& entry = partial[j - low];
    entry.phi *= phi_factor;
    entry.cofactor *= inverse_p;
    if (hi - j < q) break;
    j += q;
  }
  next_multiple = j > UINT64_MAX - q ? 0 : j + q;
}

} // namespace orvane
