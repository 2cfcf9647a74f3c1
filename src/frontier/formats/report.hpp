#pragma once

#include "bounds_table.hpp"

#include <string>

namespace frontier {

// "[r0, ...] none below L: reason\n".
std::string bound_line(Ranks const& ranks, PatternBound const& bound);

// "the first cutoff of length K is at least L\n" (empty for no patterns).
std::string cutoff_bound_line(BoundsTable const& table);

// One line per pattern, "[r0, ...] none below L: reason", and with a whole
// length the line "the first cutoff of length K is at least L".
std::string bounds_text(BoundsTable const& table, bool whole_length);

// {"length": K, "patterns": [{"ranks": [...], "below": "L", "reason": "..."}, ...],
//  "cutoff_at_least": "L"} (null for a single pattern).
// One pattern's bound as a JSON object, as bounds_json lists it.
std::string bound_json(Ranks const& ranks, PatternBound const& bound);

std::string bounds_json(BoundsTable const& table, bool whole_length);

} // namespace frontier
