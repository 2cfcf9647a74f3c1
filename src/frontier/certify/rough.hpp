// Whether a number is B-rough: none of its prime factors is at most B.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace frontier {

// The largest B the test takes: 2^26, whose primorial is 12 MiB.
inline constexpr std::uint64_t max_rough_bound = std::uint64_t{1} << 26;

// True when n > 0 has no prime factor up to B (2 ≤ B ≤ max_rough_bound),
// that is when its gcd with the product of the primes up to B is 1.
// Thread-safe.
bool is_rough(mpz_class const& n, std::uint64_t B);

// The distinct primes up to B that divide n > 0, increasing, for the same B:
// each segment's share of n (its gcd with the segment's product) split by
// trial division by that segment's primes alone, and checked to be the
// product of the primes found. Nothing when it is not (a fault of the sieve).
// Thread-safe.
std::optional<std::vector<unsigned long>> small_primes_dividing(mpz_class const& n, std::uint64_t B);

// The same for each of several numbers (a block's members) at once: one gcd
// of the primorial of B with the product of them all, then of that gcd with
// each segment's product, and each number's share from that, so that the
// primorial is reduced once, not once a number or a segment. Nothing when a
// share does not split.
std::optional<std::vector<std::vector<unsigned long>>> small_primes_dividing_each(std::vector<mpz_class> const& numbers,
                                                                                  std::uint64_t B);

} // namespace frontier
