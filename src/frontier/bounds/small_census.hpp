#pragma once

#include "pattern_bound.hpp"

#include <cstdint>
#include <map>

namespace frontier {

// The first end of each strict pattern of length k among the blocks that end
// by n (a plain totient sieve; n of a few million at most).
std::map<Ranks, std::uint64_t> first_ends(std::size_t k, std::uint32_t n);

} // namespace frontier
