#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

// A strict pattern: entry i is the rank of block value i, 0 for the smallest.
using Pattern = std::vector<std::uint64_t>;

// The strict pattern of the block, or nothing when two of its values are equal.
std::optional<Pattern> strict_pattern(std::span<std::uint64_t const> block);

} // namespace orvane
