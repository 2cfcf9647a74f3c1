// The sieving primes of a sweep through last, found once by a sieve of
// Eratosthenes and shared by every sweep of a census: 24 bytes for each
// power of an odd prime up to 2^15 (its step, phi's factor and p^-1 modulo
// 2^64) and 4 for each larger prime up to sqrt(last), reserved at bounds on
// their number so the lists never grow by doubling.
#include "sieving_primes.hpp"

#include "modular.hpp"
#include "odd_primes.hpp"

#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

// The odd prime powers to sieve with one by one for the primes up to the
// threshold, and the primes above it up to sqrt(last), from the sieve of
// Eratosthenes (a sweep of this sieve through sqrt(last) would do, at about
// twice the cost: 0.09 to 0.13 s against 0.04 to 0.07 s near 10^15).
SievingPrimes sieving_primes(std::uint64_t last) {
  std::uint64_t const root = integer_sqrt(last);
  SievingPrimes primes;
  if (root < 3) return primes;
  // Reserved at their bounds, so the lists never grow by doubling.
  primes.small.reserve(static_cast<std::size_t>(small_power_bound(last)));
  primes.large.reserve(static_cast<std::size_t>(large_prime_bound(last)));
  for_each_odd_prime(root, [&](std::uint64_t p) {
    if (p > large_prime_threshold) {
      primes.large.push_back(static_cast<std::uint32_t>(p));
      return;
    }
    std::uint64_t const inverse = inverse_mod_2_64(p);
    // q <= last / p before each step keeps q * p below 2^64.
    for (std::uint64_t q = p, e = 1;; ++e) {
      if (e > 1 || !in_pattern(p)) primes.small.push_back({q, e == 1 ? p - 1 : p, inverse});
      if (q > last / p) break;
      q *= p;
    }
  });
  return primes;
}

} // namespace

SievingPowers find_sieving_powers(std::uint64_t last) {
  return std::make_shared<SievingPrimes const>(sieving_primes(last));
}

// pi(x) < 1.25506 x / ln x for x > 1 (Rosser and Schoenfeld).
std::uint64_t prime_count_bound(std::uint64_t x) {
  if (x < 2) return 0;
  if (x < 17) return 6;
  double const y = static_cast<double>(x);
  return static_cast<std::uint64_t>(1.25506 * y / std::log(y)) + 1;
}

// The largest r with r^e <= n.
std::uint64_t integer_root(std::uint64_t n, unsigned e) {
  auto r = static_cast<std::uint64_t>(std::pow(static_cast<double>(n), 1.0 / e));
  auto power_at_most = [&](std::uint64_t base) { // base^e <= n, without overflow
    std::uint64_t product = 1;
    for (unsigned i = 0; i < e; ++i)
      if (__builtin_mul_overflow(product, base, &product) || product > n) return false;
    return true;
  };
  while (r > 0 && !power_at_most(r)) --r;
  while (power_at_most(r + 1)) ++r;
  return r;
}

std::uint64_t small_power_bound(std::uint64_t n) {
  // For each e >= 1, the primes p <= the threshold with p^e <= n (and
  // p <= sqrt(n) for e = 1).
  std::uint64_t bound = 0;
  for (unsigned e = 1; e < 64; ++e) {
    std::uint64_t const r = std::min(integer_root(n, e == 1 ? 2 : e), large_prime_threshold);
    if (r < 3) break;
    bound += prime_count_bound(r);
  }
  return bound;
}

std::uint64_t large_prime_bound(std::uint64_t n) {
  std::uint64_t const root = integer_sqrt(n);
  return root > large_prime_threshold ? prime_count_bound(root) : 0;
}

std::uint64_t sieving_primes_memory(std::uint64_t n) {
  return small_power_bound(n) * sizeof(SievingPower) + large_prime_bound(n) * sizeof(std::uint32_t);
}

} // namespace orvane
