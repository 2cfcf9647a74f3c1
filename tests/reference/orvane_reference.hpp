// The census program's plain census, the oracle of the fast one.
#pragma once

#include "census_task.hpp"
#include "progress.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane_reference {

// phi(0..n) by the dividing sieve: each multiple j of a prime p loses
// entry_j / p. Throws std::length_error for n = 2^64 - 1.
std::vector<std::uint64_t> totients_through(std::uint64_t n);
std::vector<std::uint64_t> totients_through(std::uint64_t n, orvane::ProgressFn const& progress);

// The census one length at a time over a whole table, with the first cutoffs
// and the first end of every pattern of each length swept; over the blocks
// that end at from..n (those of length k at max(from, k)..n). Every length
// through `lengths` is swept too, and with counts the blocks of each
// pattern and those with a tie are counted for each length swept.
orvane::Census census(std::span<std::uint64_t const> table, std::uint64_t n, orvane::ProgressFn const& progress = {});
orvane::Census census(std::span<std::uint64_t const> table, std::uint64_t from, std::uint64_t n,
                      orvane::ProgressFn const& progress = {}, std::uint64_t lengths = 0, bool counts = false);
// The same over values[i] = phi(offset + i), which must reach back to every
// block's start: offset <= max(from, k) - k + 1 for each length swept.
orvane::Census census_of_values(std::span<std::uint64_t const> values, std::uint64_t offset, std::uint64_t from,
                                std::uint64_t n, orvane::ProgressFn const& progress = {}, std::uint64_t lengths = 0,
                                bool counts = false);
orvane::FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n);

// The table through n, then the census of from..n; progress counts both halves.
orvane::Census run_census(orvane::CensusTask const& task, orvane::ProgressFn const& progress);

} // namespace orvane_reference
