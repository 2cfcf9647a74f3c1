// Euler's totient phi(0..n) in 64-bit entries by the sieve of Eratosthenes.
// Entry i starts as i. A prime p is recognised by its entry still equal to p
// when it is reached; each multiple j then loses the share 1/p of its entry,
// entry_j -= entry_j / p, which is exact because p still divides entry_j.
// Cost: about n log log n updates and 8(n + 1) bytes, nothing besides.
#include "totients_through.hpp"

#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace orvane {

std::vector<std::uint64_t> totients_through(std::uint64_t n) { return totients_through(n, ProgressFn{}); }

std::vector<std::uint64_t> totients_through(std::uint64_t n, ProgressFn const& progress) {
  if (n == UINT64_MAX) throw std::length_error("a totient table through 2^64 - 1 has 2^64 entries");
  std::vector<std::uint64_t> phi(n + 1);
  std::iota(phi.begin(), phi.end(), std::uint64_t{0});
  for (std::uint64_t p = 2; p <= n; ++p) {
    if (progress && p % progress_interval == 0) progress(p, n);
    if (phi[p] != p) continue;
    // j <= n - p before each step keeps j + p from wrapping when n is near 2^64.
    for (std::uint64_t j = p;; j += p) {
      phi[j] -= phi[j] / p;
      if (j > n - p) break;
    }
  }
  if (progress) progress(n, n);
  return phi;
}

} // namespace orvane
