// The F(n) census.
#pragma once

#include "progress.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

struct FCensusResult {
  // F(n): the largest k such that all k! strict patterns of length k occur
  // among the blocks of length k that end at or before n.
  std::uint64_t f = 0;
  // When length f + 1 was swept to n without completing: how many of its
  // strict patterns occurred, and (f + 1)!. Otherwise 0 and nothing.
  std::uint64_t next_seen = 0;
  std::optional<std::uint64_t> next_total;
  friend bool operator==(FCensusResult const&, FCensusResult const&) = default;
};

// The census with the first cutoffs it found on the way: cutoffs[k - 1] is
// the end of the block at which the last of the k! patterns of length k
// first occurred, for k = 1..f.
struct Census {
  FCensusResult result;
  std::vector<std::uint64_t> cutoffs;
  friend bool operator==(Census const&, Census const&) = default;
};

// Takes the totients phi(low .. low + values.size() - 1), segment after
// segment; returns false when it wants no more.
using SegmentConsumer = std::function<bool(std::span<std::uint64_t const> values, std::uint64_t low)>;

// Hands phi(0..last) to the consumer in ascending segments, starting at 0,
// and may stop early only when the values run out. May be called again.
using TotientSource = std::function<void(std::uint64_t last, SegmentConsumer const& consume)>;

// F(n), its next length and the first cutoffs, in one pass over the totients
// from the source.
Census census(std::uint64_t n, TotientSource const& source, ProgressFn const& progress = {});

// The census over the segmented sieve: bounded memory for any n.
Census census_through(std::uint64_t n, ProgressFn const& progress = {});

// F(n) from a totient table covering indices 0..n (entry 0 is never read),
// the census over one segment. A table shorter than that is never read past
// its end: blocks beyond it count as missing.
FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n);

} // namespace orvane
