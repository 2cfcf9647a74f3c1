#pragma once

#include "witness_search.hpp"

#include <optional>
#include <string>

namespace frontier {

// "[r0, ...] at e", then one line a member: "  x = p^a · q · ..., φ = y".
std::string witness_text(Witness const& witness);

// {"ranks": [...], "end": "e", "members": [{"value": "x", "factors": [["p", a], ...], "phi": "y"}, ...]}
std::string witness_json(Witness const& witness);

// The same object for a pattern without a witness: "end": null, "members": [].
std::string no_witness_json(Ranks const& ranks);

// What a search that found nothing tried.
std::string search_summary(Ranks const& ranks, SearchResult const& result, double seconds,
                           std::optional<std::string> const& below);

} // namespace frontier
