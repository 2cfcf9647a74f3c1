// The sweep of a chunk of block ends into its record.
#pragma once

#include "census_record.hpp"
#include "sources.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvane {

// Blocks are at most this long: 21! > 2^64 > any n.
inline constexpr std::size_t longest_length = 20;

// The record of lengths 1..K of the blocks that end at first_end..last_end,
// with the values read from the source (from K - 1 before the first end);
// the values read are added to swept as the sweep goes.
CensusRecord record_blocks(TotientSource const& source, std::uint64_t first_end, std::uint64_t last_end,
                           std::uint64_t K, bool counts = false, std::atomic<std::uint64_t>* swept = nullptr,
                           std::atomic<bool> const* cancelled = nullptr);

// Bytes a sweep whose values run from first_value to last_end holds beside
// its record: its batch of values, in 64 and 32 bits, numbers and repeats.
std::uint64_t sweep_memory(std::uint64_t first_value, std::uint64_t last_end);

} // namespace orvane
