#pragma once

#include "progress.hpp"

#include <cstdint>
#include <vector>

namespace orvane {

// phi(0..n): entry i holds phi(i) for i >= 1, entry 0 holds 0.
std::vector<std::uint64_t> totients_through(std::uint64_t n);

// The same table, reporting the sieve's progress as primes up to n are handled.
std::vector<std::uint64_t> totients_through(std::uint64_t n, ProgressFn const& progress);

} // namespace orvane
