#pragma once

#include "pattern_bound.hpp"

#include <map>

namespace frontier {

// The order of the members i .. i + count − 1 of a block with order `ranks`
// (ranks renumbered from 0).
Ranks restriction(Ranks const& ranks, std::size_t from, std::size_t count);

// Both restrictions of length k − 1 of an order of length k: its first and
// its last k − 1 members.
std::vector<Ranks> restrictions(Ranks const& ranks);

// A block with order P ends one after a block with P's first k − 1 members'
// order, and with a block of its last k − 1 members' order: so P's bound is
// at least L(first) + 1 and L(last). Where the larger of these passes the
// pattern's own bound (exact or a power of ten), it becomes the bound, and
// the reason says which restriction it comes from. `shorter` holds the
// bounds of both restrictions.
void inherit_bound(Ranks const& ranks, PatternBound& bound, std::map<Ranks, PatternBound> const& shorter);

} // namespace frontier
