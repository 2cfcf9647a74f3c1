// The sieving primes of a narrow window far out, found as they are used.
#pragma once

#include <cstdint>

namespace orvane {

struct PartialTotient;

// The powers of the odd primes up to sqrt(last), placed in the segment
// low..hi as they come from the prime sieve, nothing kept.
void sieve_streamed_primes(std::uint64_t low, std::uint64_t hi, std::uint64_t last, PartialTotient* partial);

} // namespace orvane
