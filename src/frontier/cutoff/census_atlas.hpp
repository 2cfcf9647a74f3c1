#pragma once

#include "pattern_bound.hpp"

#include <gmpxx.h>

#include <map>
#include <optional>

namespace frontier {

// What a census of the blocks ending by n saw of the patterns of one length.
struct CensusAtlas {
  mpz_class n;
  std::map<Ranks, std::optional<mpz_class>> first; // every pattern of the length, with its first end if seen
};

} // namespace frontier
