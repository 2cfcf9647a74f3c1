#pragma once

#include "witness_search.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace frontier {

// The witness search for orders past factoring: designs whose members' ρ
// are a margin apart (sieved_shape), each class sieved to 2^24, and every
// block that passes certified from its partial factorisation (certify_sieved).
// It keeps the first block certified, not the least: the least of such an
// order lies thousands of digits out, where the design's modulus decides it.
SearchResult search_sieved(Ranks const& ranks, std::vector<std::uint32_t> const& primes, SearchLimits const& limits);

// The index of the next pattern to search, or none when no more are to be
// searched; called from each searching thread, so safe to call from several
// at once (it may wait for the next).
using PatternSource = std::function<std::optional<std::size_t>()>;

// Called as the search of patterns[i] ends with its result.
using PatternFound = std::function<void(std::size_t i, SearchResult const& result)>;

// search_sieved for the patterns `next` gives, on `limits.threads` threads
// (one search on each; a thread ends when `next` gives none); `found` is
// called under a lock.
void search_sieved_each(std::vector<Ranks> const& patterns, std::vector<std::uint32_t> const& primes,
                        SearchLimits const& limits, PatternSource const& next, PatternFound const& found);

} // namespace frontier
