// The strict pattern of a block by counting: the rank of each value is the
// number of values below it, and an equal pair anywhere means no pattern.
// Cost: k * k comparisons and one allocation of k bytes.
#include "rank_pattern.hpp"

namespace quorvel {

std::optional<Pattern> rank_pattern(std::span<std::uint32_t const> values) {
  Pattern pattern;
  pattern.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint8_t rank = 0;
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (j != i && values[j] == values[i]) return std::nullopt;
      if (values[j] < values[i]) ++rank;
    }
    pattern.push_back(rank);
  }
  return pattern;
}

} // namespace quorvel
