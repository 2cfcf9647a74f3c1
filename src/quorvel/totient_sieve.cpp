// Euler's totient phi(0..n) in 32-bit entries by the sieve of Eratosthenes:
// every entry starts as its index; a prime p is an entry still equal to its
// index when it is reached, and each multiple j of p becomes j/p*(p-1), an
// exact division because no earlier step removed the factor p.
// Cost: about n log log n updates, 4(n + 1) bytes, no other memory.
#include "totient_sieve.hpp"

#include <numeric>

namespace quorvel {

std::vector<std::uint32_t> totient_sieve(std::uint64_t n) {
  std::vector<std::uint32_t> phi(n + 1);
  std::iota(phi.begin(), phi.end(), std::uint32_t{0});
  for (std::uint64_t p = 2; p <= n; ++p) {
    if (phi[p] != p) continue;
    auto prime = static_cast<std::uint32_t>(p);
    for (std::uint64_t j = p; j <= n; j += p) phi[j] = phi[j] / prime * (prime - 1);
  }
  return phi;
}

} // namespace quorvel
