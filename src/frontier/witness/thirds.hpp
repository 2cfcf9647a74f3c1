#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <vector>

namespace frontier {

// Every odd y prime to 3 with D·φ(y) < y + slack and y ≤ limit (D = 2 or 3,
// `denominator`), in increasing order (at most `most` of them; the list says
// whether it is complete).
struct Thirds {
  std::vector<mpz_class> values;
  bool complete = true;
};

Thirds thirds_up_to(mpz_class const& limit, unsigned slack, std::vector<std::uint32_t> const& primes, std::size_t most,
                    unsigned denominator = 3);

} // namespace frontier
