#pragma once

#include "pattern_bound.hpp"

#include <cstdint>
#include <map>

namespace frontier {

// The first end of each strict pattern of length k among the blocks that end
// by n (a plain totient sieve; n of a few million at most).
std::map<Ranks, std::uint64_t> first_ends(std::size_t k, std::uint32_t n);

// The reach of the census that starts a bound's rounds when they stall
// below it, and the first end of the order among the blocks that end by
// it (0 when none does).
inline constexpr std::uint32_t census_reach = 1000000;
std::uint64_t first_end_to_census_reach(Ranks const& ranks);

} // namespace frontier
