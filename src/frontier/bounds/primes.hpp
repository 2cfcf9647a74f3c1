#pragma once

#include <cstdint>
#include <vector>

namespace frontier {

// Every prime up to limit, in increasing order (Eratosthenes over odd numbers).
std::vector<std::uint32_t> primes_up_to(std::uint32_t limit);

// The least prime above n (n small: each candidate tried by trial division).
std::uint32_t least_prime_above(std::uint32_t n);

} // namespace frontier
