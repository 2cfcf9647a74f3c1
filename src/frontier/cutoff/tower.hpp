#pragma once

#include "real.hpp"
#include "scaled_number.hpp"

namespace frontier {

// A whole number written as a tower of tens: 10^(10^(…^(top))) with
// `height` tens over a whole number top ("10^(10^(1.234·10^40))" has height
// 2 and top 1.234·10^40). Height 0 is the top itself. The numbers the
// frontier prints and reads past 10^(10^15): the lower ends of lengths 9 and
// beyond, and N for F(N).
struct Tower {
  unsigned height = 0;
  ScaledNumber top;
};

// −1, 0 or 1 as a is less than, equal to or greater than b, exactly (the
// tops are whole and not negative). Cost: a comparison of scaled numbers a
// level, at most height(a) + height(b) levels.
int compare(Tower const& a, Tower const& b);

// The whole number 10^^j(top) for a lower bound, from a real: the largest
// tower of the form 10^(M·10^E) that e^value passes, M of 30 digits at most
// (M·10^E is then ⌊value / log 10⌋ rounded down to 30 digits); one level more
// when E passes a long's range. value is rounded down by its caller.
Tower tower_below_exp(Real const& value);

// The same for e^(e^value).
Tower tower_below_exp_exp(Real const& value);

// The whole number M·10^E ≤ x for a real x ≥ 0 below 10^(2^62), M of 30
// digits at most (x itself, rounded down, below 10^30).
ScaledNumber whole_below(Real const& x);

} // namespace frontier
