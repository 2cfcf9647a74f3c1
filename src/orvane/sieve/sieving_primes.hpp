// The sieving primes of a sweep that ends by some last: the powers of the
// odd primes up to 2^15, and the larger primes up to sqrt(last).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

// An odd prime power q = p^e <= last, with p <= sqrt(last), sieved one
// multiple at a time: each multiple's phi gains the factor p - 1 (e = 1) or
// p (e > 1), and its cofactor loses one factor p.
struct SievingPower {
  std::uint64_t q;
  std::uint64_t phi_factor;
  std::uint64_t inverse_p; // p * inverse_p = 1 modulo 2^64
};

// Primes above this are large: a segment holds at most one multiple of each
// (segments are at most this long when there are large primes), so they
// wait in buckets for the segment that holds their next multiple instead of
// visiting every segment; their higher powers are found at each multiple.
inline constexpr std::uint64_t large_prime_threshold = std::uint64_t{1} << 15;

// The sieving primes of every sweep that ends by some last, found once and
// read by many sweeps at a time: the chunks of a census on its threads.
struct SievingPrimes {
  std::vector<SievingPower> small;  // the powers of the primes up to the threshold
  std::vector<std::uint32_t> large; // the primes above it, up to sqrt(last) < 2^32
};
using SievingPowers = std::shared_ptr<SievingPrimes const>;
SievingPowers find_sieving_powers(std::uint64_t last);

// Bounds on the number of small powers and of large primes a sweep through n
// sieves with.
std::uint64_t small_power_bound(std::uint64_t n);
std::uint64_t large_prime_bound(std::uint64_t n);

// pi(x) < this bound for x > 1 (Rosser and Schoenfeld), and the largest r
// with r^e <= n, for the bounds and the memory figures.
std::uint64_t prime_count_bound(std::uint64_t x);
std::uint64_t integer_root(std::uint64_t n, unsigned e);

// Bytes the shared primes of a sweep through n take: their lists, reserved
// at their bounds.
std::uint64_t sieving_primes_memory(std::uint64_t n);

} // namespace orvane
