#pragma once

#include "known_cutoffs.hpp"

#include <gmpxx.h>

#include <string>
#include <vector>

namespace frontier {

// "F(10^30) = 4: the first cutoff of length 4 is 185910725 (census) and that
// of length 5 is ... (certificate cutoff-5.json)", n as typed.
std::string f_at_text(std::string const& typed, FAt const& f);

// {"n": "...", "f": f or null, "f_at_least": a, "f_at_most": b or null,
//  "cutoffs": [{"length": k, "at_least": "...", "at_most": "..." or null, "source": "..."}, ...]}
std::string f_at_json(ScaledNumber const& n, FAt const& f, std::vector<KnownCutoff> const& known);

} // namespace frontier
