// The strict pattern of a block by sorting: sort the positions by their
// values, find ties as equal neighbours in sorted order, and give each
// position its place in that order as its rank.
// Cost: one sort of k indices and two arrays of k words.
#include "strict_pattern.hpp"

#include <algorithm>
#include <numeric>

namespace orvane {

std::optional<Pattern> strict_pattern(std::span<std::uint64_t const> block) {
  std::size_t const k = block.size();
  std::vector<std::uint64_t> order(k);
  std::iota(order.begin(), order.end(), std::uint64_t{0});
  std::sort(order.begin(), order.end(), [&](std::uint64_t a, std::uint64_t b) { return block[a] < block[b]; });
  for (std::size_t j = 1; j < k; ++j)
    if (block[order[j - 1]] == block[order[j]]) return std::nullopt;
  Pattern ranks(k, 0);
  for (std::size_t j = 0; j < k; ++j) ranks[order[j]] = j;
  return ranks;
}

} // namespace orvane
