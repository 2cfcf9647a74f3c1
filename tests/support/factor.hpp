// Euler's totient of one number from its factorisation, the plain way:
// trial division by small primes, a Miller-Rabin test that is exact below
// 2^64, and Pollard's rho with Brent's cycle finding for what is left.
#pragma once

#include <cstdint>

namespace test_support {

std::uint64_t totient_by_factoring(std::uint64_t n);

} // namespace test_support
