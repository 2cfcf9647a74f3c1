#pragma once

#include "pattern_bound.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace frontier {

// Every strict pattern of length k in lexicographic order.
std::vector<Ranks> patterns_of_length(std::size_t k);

struct BoundsTable {
  std::vector<Ranks> patterns; // in lexicographic order
  std::vector<PatternBound> bounds;
  mpz_class cutoff_at_least; // the largest bound: the length's first cutoff is at least this
};

// Called as each pattern's bound is found, one call at a time, with the
// pattern's index and the table so far.
using BoundFound = std::function<void(std::size_t index, BoundsTable const& table)>;

// The bound of each of the given patterns, on `threads` threads; the table is
// the same for any number of threads. When *stop is set (from another
// thread), the searches under way end within a node and no other starts:
// the table is then incomplete, to be thrown away. With reaches (one for
// each pattern, 0 for none), each search starts past its pattern's reach
// (see pattern_bound).
BoundsTable bounds_table(std::vector<Ranks> patterns, std::vector<std::uint32_t> const& primes, unsigned threads,
                         std::uint64_t node_limit, BoundFound const& found = {},
                         std::atomic<bool> const* stop = nullptr, std::vector<mpz_class> const& reaches = {});

} // namespace frontier
