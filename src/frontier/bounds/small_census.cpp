// A plain census for small bounds, so that the witness search knows which
// patterns need no search: φ(1..n) by the sieve φ(x) = x ∏(1 − 1/p), then the
// order of every block. Cost: O(n log log n) time, 4n bytes (4 MB at 10^6).
#include "small_census.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace frontier {

std::map<Ranks, std::uint64_t> first_ends(std::size_t k, std::uint32_t n) {
  std::vector<std::uint32_t> phi(n + 1); // 4(n + 1) bytes
  std::iota(phi.begin(), phi.end(), 0u);
  for (std::uint32_t p = 2; p <= n; ++p)
    if (phi[p] == p)
      for (std::uint32_t x = p; x <= n; x += p) phi[x] -= phi[x] / p;
  std::map<Ranks, std::uint64_t> first;
  std::vector<std::uint32_t> index(k);
  for (std::uint64_t end = k; end <= n; ++end) {
    std::iota(index.begin(), index.end(), 0u);
    std::uint64_t const start = end - k + 1;
    std::sort(index.begin(), index.end(),
              [&](std::uint32_t a, std::uint32_t b) { return phi[start + a] < phi[start + b]; });
    bool strict = true;
    Ranks ranks(k);
    for (std::size_t r = 0; r < k; ++r) {
      if (r > 0 && phi[start + index[r]] == phi[start + index[r - 1]]) strict = false;
      ranks[index[r]] = static_cast<unsigned>(r);
    }
    if (strict) first.emplace(ranks, end);
  }
  return first;
}

} // namespace frontier
