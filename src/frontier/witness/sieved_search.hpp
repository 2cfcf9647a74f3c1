#pragma once

#include "witness_search.hpp"

#include <functional>
#include <vector>

namespace frontier {

// The witness search for orders past factoring: designs whose members' ρ
// are a margin apart (sieved_shape), each class sieved to 2^24, and every
// block that passes certified from its partial factorisation (certify_sieved).
// It keeps the first block certified, not the least: the least of such an
// order lies thousands of digits out, where the design's modulus decides it.
SearchResult search_sieved(Ranks const& ranks, std::vector<std::uint32_t> const& primes, SearchLimits const& limits);

// search_sieved for each pattern, the patterns shared among `limits.threads`
// threads (one search on each); `found(i, result)` is called, under a lock,
// as the search of patterns[i] ends.
void search_sieved_each(std::vector<Ranks> const& patterns, std::vector<std::uint32_t> const& primes,
                        SearchLimits const& limits, std::function<void(std::size_t, SearchResult const&)> const& found);

} // namespace frontier
