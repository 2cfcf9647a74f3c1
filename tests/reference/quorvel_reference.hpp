// The verifier's census in its plainest form, kept as the oracle of the fast
// one: a whole 32-bit table by the dividing sieve, a fresh rank vector for
// every block, and a hash set of patterns sized for k!.
#pragma once

#include "verify_cutoff.hpp"

#include <cstdint>
#include <vector>

namespace quorvel_reference {

// phi(0..n), each multiple j of a prime p replaced by j / p * (p - 1).
std::vector<std::uint32_t> totient_sieve(std::uint64_t n);

// Same contract and texts as quorvel::verify_cutoff.
quorvel::Verdict verify_cutoff(std::uint64_t k, std::uint64_t cutoff, std::uint64_t total);

} // namespace quorvel_reference
