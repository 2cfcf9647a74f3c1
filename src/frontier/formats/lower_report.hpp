#pragma once

#include "every_length.hpp"
#include "longer_lower.hpp"
#include "tower.hpp"

#include <string>
#include <vector>

namespace frontier {

// A lemma-8 bound's lower end as a tower: 10^E with E = mantissa·10^shift.
Tower tower_of(LogBound const& bound);

// One order's line: "[r0, ...] none below 10^E: m ≡ a (mod M): ... " as
// --bounds prints it, the end as a tower when E is long.
std::string lower_line(Ranks const& ranks, LogBound const& bound);

// The lengths' lines, each "[r0, ...] none below …: reason (the largest of n
// candidates)" then "the first cutoff of length k is at least …".
std::string lower_ends_text(std::vector<LongerLowerEnd> const& ends);

// As JSON: {"lengths": [{"length", "ranks", "at_least", "residue",
// "modulus", "group", "reason", "candidates", "round_groups"}, ...]}, the
// groups of every round and case for a second checker.
std::string lower_ends_json(std::vector<LongerLowerEnd> const& ends);

// Lemma 11's end of length k: "the first cutoff of length k is at least
// 10^(…): lemma 11, the increasing order's h odd members …", or why the
// lemma gives nothing there.
std::string every_length_text(EveryLengthEnd const& end);
std::string every_length_json(EveryLengthEnd const& end);

} // namespace frontier
