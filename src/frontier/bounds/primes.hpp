#pragma once

#include <cstdint>
#include <vector>

namespace frontier {

// Every prime up to limit, in increasing order (Eratosthenes over odd numbers).
std::vector<std::uint32_t> primes_up_to(std::uint32_t limit);

} // namespace frontier
