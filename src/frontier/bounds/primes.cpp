// The primes up to a limit, by the sieve of Eratosthenes over the odd numbers:
// O(limit log log limit) time, limit / 2 bytes of flags (500 KB for the
// frontier's default of 10^6, beside 78498 primes of 4 bytes).
#include "primes.hpp"

namespace frontier {

std::vector<std::uint32_t> primes_up_to(std::uint32_t limit) {
  std::vector<std::uint32_t> primes;
  if (limit < 2) return primes;
  primes.push_back(2);
  // composite[i] says whether 2i + 1 is composite: limit / 2 bytes.
  std::vector<bool> composite(limit / 2 + 1, false);
  for (std::uint64_t i = 1; 2 * i + 1 <= limit; ++i) {
    if (composite[i]) continue;
    std::uint64_t const p = 2 * i + 1;
    primes.push_back(static_cast<std::uint32_t>(p));
    for (std::uint64_t multiple = p * p; multiple <= limit; multiple += 2 * p) composite[multiple / 2] = true;
  }
  return primes;
}

std::uint32_t least_prime_above(std::uint32_t n) {
  for (std::uint32_t p = n + 1;; ++p) {
    bool prime = p >= 2;
    for (std::uint32_t d = 2; prime && d * d <= p; ++d) prime = p % d != 0;
    if (prime) return p;
  }
}

} // namespace frontier
