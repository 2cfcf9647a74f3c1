#pragma once

#include "bounds_table.hpp"

#include <string>

namespace frontier {

// One line per pattern, "[r0, ...] none below L: reason", and with a whole
// length the line "the first cutoff of length K is at least L".
std::string bounds_text(BoundsTable const& table, bool whole_length);

// {"length": K, "patterns": [{"ranks": [...], "below": "L", "reason": "..."}, ...],
//  "cutoff_at_least": "L"} (null for a single pattern).
std::string bounds_json(BoundsTable const& table, bool whole_length);

} // namespace frontier
