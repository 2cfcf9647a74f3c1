#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// A strict pattern: byte i is the rank of value i in its block.
using Pattern = std::vector<std::uint8_t>;

// The strict pattern of the values, or nothing when two of them are equal.
std::optional<Pattern> rank_pattern(std::span<std::uint32_t const> values);

} // namespace quorvel
