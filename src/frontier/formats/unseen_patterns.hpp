#pragma once

#include "pattern_bound.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace frontier {

// The patterns of length k that the census did not see: those without a
// first end in the atlas at `atlas_path`, or without an atlas those a plain
// census to 10^6 does not see; or why the atlas cannot be used.
std::variant<std::vector<Ranks>, std::string> unseen_patterns(std::optional<std::string> const& atlas_path,
                                                              std::size_t k);

} // namespace frontier
