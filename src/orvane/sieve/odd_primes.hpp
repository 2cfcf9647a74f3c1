// The odd primes up to a limit in ascending order, from a segmented sieve of
// Eratosthenes that keeps only the primes up to the limit's square root.
#pragma once

#include <cstdint>
#include <functional>

namespace orvane {

// Calls visit(p) for every odd prime p <= limit (limit < 2^64), in
// ascending order.
void for_each_odd_prime(std::uint64_t limit, std::function<void(std::uint64_t p)> const& visit);

// Bytes for_each_odd_prime(limit, ..) allocates at most.
std::uint64_t odd_primes_memory(std::uint64_t limit);

} // namespace orvane
