#pragma once

#include "failure.hpp"

#include <cstdint>
#include <variant>

namespace quorvel {

using Verdict = std::variant<Pass, Failure>;

// Decides by an exhaustive census whether cutoff is the first bound by which
// all total = k! strict patterns of length k have occurred.
// Requires 1 <= k <= 10, k <= cutoff <= 200000000 and total = k!.
Verdict verify_cutoff(std::uint64_t k, std::uint64_t cutoff, std::uint64_t total);

} // namespace quorvel
