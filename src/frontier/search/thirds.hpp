#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <vector>

namespace frontier {

// Every odd y prime to 3 with D·φ(y) < y + slack and y ≤ limit (D = 2 or 3,
// `denominator`), in increasing order. The list says whether it is complete:
// it is not when more than `most` are found, when more than `thirds_node_budget`
// sets of primes are tried, or when a y might have a prime past `primes`.
struct Thirds {
  std::vector<mpz_class> values;
  bool complete = true;
};

inline constexpr std::uint64_t thirds_node_budget = std::uint64_t{1} << 26;

Thirds thirds_up_to(mpz_class const& limit, unsigned slack, std::vector<std::uint32_t> const& primes, std::size_t most,
                    unsigned denominator = 3);

} // namespace frontier
