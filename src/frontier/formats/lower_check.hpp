#pragma once

#include "json_value.hpp"
#include "tower.hpp"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace frontier {

// What a file of lower ends (--lower K --json) proves once checked: for each
// length, c_k is at least its end.
struct LowerCheck {
  std::vector<std::size_t> lengths;
  std::vector<Tower> ends;
};

// Whether a JSON file is such a file rather than another the check reads.
bool is_lower_table(JsonValue const& json);

// Every claim checked again: each order's lemma-8 bound derived from
// scratch (the supply sieved again), its end at least the one claimed, its
// case, group and every round's groups the ones derived. Cost: one supply
// for each set of primes above k (about 3 s on eight threads) and one bound
// an order (10 s at length 12 on one core).
std::variant<LowerCheck, std::string> check_lower_table(JsonValue const& json, unsigned threads);

} // namespace frontier
