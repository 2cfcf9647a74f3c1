// The orders of a length that need a witness: those an atlas of the census
// did not see, or without one those a plain census to 10^6 does not see.
// Cost: the atlas's reading, or a sieve of 4 MB and 10^6 sorts of k values.
#include "unseen_patterns.hpp"

#include "bounds_table.hpp"
#include "inputs.hpp"
#include "small_census.hpp"

namespace frontier {

std::variant<std::vector<Ranks>, std::string> unseen_patterns(std::optional<std::string> const& atlas_path,
                                                              std::size_t k) {
  std::vector<Ranks> unseen;
  if (atlas_path) {
    auto atlas = read_atlas(*atlas_path, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return *why;
    for (auto const& [ranks, first] : std::get<CensusAtlas>(atlas).first)
      if (!first) unseen.push_back(ranks);
    return unseen;
  }
  std::map<Ranks, std::uint64_t> const seen = first_ends(k, 1000000);
  for (Ranks const& ranks : patterns_of_length(k))
    if (!seen.count(ranks)) unseen.push_back(ranks);
  return unseen;
}

} // namespace frontier
