#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

// Entry i holds phi(i) for 1 <= i <= n, entry 0 holds 0. Requires n < 2^32.
std::vector<std::uint32_t> totient_sieve(std::uint64_t n);

} // namespace quorvel
