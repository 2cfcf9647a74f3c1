#pragma once

#include "known_cutoffs.hpp"

#include <gmpxx.h>

#include <string>
#include <vector>

namespace frontier {

// n as a line of text shows it: as typed when it is written out, else as
// read ("2·10^200505154-1" for 2*10^200505154-1; past most_digits_shown
// characters cut as short_number cuts).
std::string n_as_read(std::string const& typed, Tower const& n);

// "F(10^30) = 4", then "  c4 = 185910725: census" and "  c5 = ...:
// certificate cutoff-5.json", a line for each end of the two cutoffs it rests
// on; n as n_as_read shows it.
std::string f_at_text(std::string const& n, FAt const& f);

// {"n": "..." (exactly, as read), "f": f or null, "f_at_least": a, "f_at_most": b or null,
//  "cutoffs": [{"length": k, "at_least": "...", "at_most": "..." or null, "source": "..."}, ...]}
std::string f_at_json(Tower const& n, FAt const& f, std::vector<KnownCutoff> const& known);

// Where lemma 11's end of length k comes from, as the lines say it.
std::string every_length_source(std::uint64_t k);

} // namespace frontier
