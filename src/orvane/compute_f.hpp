#pragma once

#include "progress.hpp"

#include <cstdint>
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

// F(n) from a totient table covering indices 0..n (entry 0 is never read).
// A table shorter than that is never read past its end: blocks beyond it
// count as missing.
FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n);

// compute_f with the first cutoffs, reporting how far the sweep got in n.
Census census(std::span<std::uint64_t const> table, std::uint64_t n, ProgressFn const& progress = {});

} // namespace orvane
