// A narrow window far out (near 2^64 the primes to 2^32 would take
// gigabytes as a list) is one segment, and its sieving primes come from a
// sieve of Eratosthenes as they are used, each power placed by one
// division, nothing kept. Memory: that of the sieve of Eratosthenes
// (odd_primes_memory).
#include "streamed_primes.hpp"

#include "modular.hpp"
#include "odd_primes.hpp"

namespace orvane {

// The powers of the odd primes up to sqrt(last), placed in the segment
// low..hi as they come from the prime sieve, nothing kept.
void sieve_streamed_primes(std::uint64_t low, std::uint64_t hi, std::uint64_t last, PartialTotient* partial) {
  for_each_odd_prime(integer_sqrt(last), [&](std::uint64_t p) {
    std::uint64_t inverse = 0;
    for (std::uint64_t q = p, e = 1;; ++e) {
      if (e > 1 || !in_pattern(p)) {
        std::uint64_t const j = first_multiple(q, low);
        if (j != 0 && j <= hi) {
          if (inverse == 0) inverse = inverse_mod_2_64(p);
          std::uint64_t next = j;
          sieve_power(SievingPower{q, e == 1 ? p - 1 : p, inverse}, next, low, hi, partial);
        }
      }
      if (q > last / p) break;
      q *= p;
    }
  });
}

} // namespace orvane
