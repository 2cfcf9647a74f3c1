#pragma once

#include "witness.hpp"

#include <gmpxx.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace frontier {

// The least block with the order `ranks` among the blocks that have one of
// the given numbers (increasing) as a member, certified; only blocks that
// end below `below` (when given), and only as far as the deadline allows.
// `blocks` and `factored` count the blocks looked at and factored.
std::optional<Witness> anchored_witness(Ranks const& ranks, std::vector<mpz_class> const& anchors,
                                        std::optional<mpz_class> const& below,
                                        std::vector<std::uint32_t> const& sieve_primes,
                                        std::atomic<std::chrono::steady_clock::time_point> const& deadline,
                                        std::atomic<std::uint64_t>& blocks, std::atomic<std::uint64_t>& factored);

// Whether the members' factors up to the largest sieving prime allow the order
// (each member's unsieved rest can only lower its ρ by a bounded factor).
bool sieve_allows(Ranks const& ranks, std::vector<mpz_class> const& members,
                  std::vector<std::uint32_t> const& sieve_primes);

} // namespace frontier
