// Bounds inherited from shorter orders: the first block with an order of
// length k contains a block of each of its two restrictions of length k − 1
// (its first k − 1 members, ending one earlier, and its last k − 1), so
// no block with the order ends before L(first) + 1 or L(last). Cost: two
// lookups and a comparison of bounds per order.
#include "inherited.hpp"

#include "bounds_table.hpp"

#include <algorithm>
#include <numeric>

namespace frontier {

Ranks restriction(Ranks const& ranks, std::size_t from, std::size_t count) {
  Ranks part(ranks.begin() + static_cast<std::ptrdiff_t>(from),
             ranks.begin() + static_cast<std::ptrdiff_t>(from + count));
  Ranks sorted = part;
  std::sort(sorted.begin(), sorted.end());
  for (unsigned& r : part)
    r = static_cast<unsigned>(std::lower_bound(sorted.begin(), sorted.end(), r) - sorted.begin());
  return part;
}

std::vector<Ranks> restrictions(Ranks const& ranks) {
  std::size_t const k = ranks.size();
  return {restriction(ranks, 0, k - 1), restriction(ranks, 1, k - 1)};
}

namespace {

// Whether bound a is larger than bound b, each the larger of its exact
// bound and its power of ten.
bool larger(PatternBound const& a, PatternBound const& b) {
  return lower_end_exceeds(a.below, power_passes(a) ? a.power_of_ten : 0, b.below,
                           power_passes(b) ? b.power_of_ten : 0);
}

std::string ranks_text(Ranks const& ranks) {
  std::string text = "[";
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(ranks[i]);
  }
  return text + "]";
}

} // namespace

void inherit_bound(Ranks const& ranks, PatternBound& bound, std::map<Ranks, PatternBound> const& shorter) {
  std::size_t const k = ranks.size();
  std::vector<Ranks> const parts = restrictions(ranks);
  char const* const which[] = {"first", "last"};
  for (std::size_t side = 0; side < 2; ++side) {
    auto const found = shorter.find(parts[side]);
    if (found == shorter.end()) continue;
    PatternBound candidate = found->second;
    if (side == 0) candidate.below += 1; // its block ends one before ours
    if (!larger(candidate, bound)) continue;
    std::string const from = "inherited from its " + std::string(which[side]) + " " + std::to_string(k - 1) +
                             " members' order " + ranks_text(parts[side]) + (side == 0 ? " (its bound + 1): " : ": ");
    candidate.reason = from + candidate.reason;
    if (!candidate.power_reason.empty()) candidate.power_reason = from + candidate.power_reason;
    bound = std::move(candidate);
  }
}

} // namespace frontier
