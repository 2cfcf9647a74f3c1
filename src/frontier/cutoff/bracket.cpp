// The bracket of a length's first cutoff. The first cutoff is the largest
// first end over the patterns; a pattern the census saw has its first end,
// one it did not see has its first end above the census's reach N and at
// least its proven bound, and at most its smallest witness. So the cutoff is
// at least the largest of these lower ends and at most the largest of the
// upper ends (unknown while a pattern lacks a witness).
#include "bracket.hpp"

#include <algorithm>

namespace frontier {

Bracket make_bracket(CensusAtlas const& atlas, BoundsTable const& bounds, std::map<Ranks, Witness> const& witnesses,
                     std::uint64_t nodes) {
  Bracket bracket;
  bracket.nodes = nodes;
  bracket.length = bounds.patterns.empty() ? 0 : bounds.patterns.front().size();
  bracket.census_to = atlas.n;
  bracket.cutoff_at_least = 0;
  bracket.cutoff_at_most = mpz_class(0);
  for (std::size_t i = 0; i < bounds.patterns.size(); ++i) {
    Bracket::Entry entry{bounds.patterns[i], std::nullopt, 0, std::nullopt};
    auto const seen = atlas.first.find(entry.ranks);
    if (seen != atlas.first.end() && seen->second) {
      entry.first = *seen->second;
      entry.at_least = *entry.first;
      entry.at_most = *entry.first;
    } else {
      entry.at_least = std::max<mpz_class>(bounds.bounds[i].below, atlas.n + 1);
      auto const witness = witnesses.find(entry.ranks);
      if (witness != witnesses.end()) {
        entry.at_most = witness->second.end;
        bracket.witnesses.push_back(witness->second);
      }
    }
    if (entry.at_least > bracket.cutoff_at_least) {
      bool const by_bound = !entry.first && bounds.bounds[i].below > atlas.n;
      bracket.bound_order = by_bound ? std::optional<Ranks>(entry.ranks) : std::nullopt;
    }
    bracket.cutoff_at_least = std::max(bracket.cutoff_at_least, entry.at_least);
    if (!entry.at_most)
      bracket.cutoff_at_most.reset();
    else if (bracket.cutoff_at_most)
      bracket.cutoff_at_most = std::max(*bracket.cutoff_at_most, *entry.at_most);
    bracket.entries.push_back(std::move(entry));
  }
  return bracket;
}

std::optional<std::string> crossed(Bracket const& bracket) {
  for (Bracket::Entry const& entry : bracket.entries)
    if (entry.at_most && *entry.at_most < entry.at_least)
      return "the bracket's ends cross: an order whose first end is at least " + entry.at_least.get_str() +
             " has a block ending at " + entry.at_most->get_str();
  if (bracket.cutoff_at_most && *bracket.cutoff_at_most < bracket.cutoff_at_least)
    return "the bracket's ends cross: at least " + bracket.cutoff_at_least.get_str() + " and at most " +
           bracket.cutoff_at_most->get_str();
  return std::nullopt;
}

} // namespace frontier
