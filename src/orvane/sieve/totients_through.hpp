// Euler's totient in 64-bit entries: segment by segment from any index
// (segments.hpp), or as one whole table.
#pragma once

#include "segments.hpp"

#include <cstdint>
#include <vector>

namespace orvane {

// phi(0..n): entry i holds phi(i) for i >= 1, entry 0 holds 0.
std::vector<std::uint64_t> totients_through(std::uint64_t n);

} // namespace orvane
