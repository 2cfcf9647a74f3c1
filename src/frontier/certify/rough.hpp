// Whether a number is B-rough: none of its prime factors is at most B.
#pragma once

#include <gmpxx.h>

#include <cstdint>

namespace frontier {

// The largest B the test takes: 2^26, whose primorial is 12 MiB.
inline constexpr std::uint64_t max_rough_bound = std::uint64_t{1} << 26;

// True when n > 0 has no prime factor up to B (2 ≤ B ≤ max_rough_bound),
// that is when its gcd with the product of the primes up to B is 1.
// Thread-safe.
bool is_rough(mpz_class const& n, std::uint64_t B);

// The product of the distinct primes up to B that divide n (its gcd with the
// primorial of B), for the same B. Thread-safe.
mpz_class small_radical(mpz_class const& n, std::uint64_t B);

} // namespace frontier
