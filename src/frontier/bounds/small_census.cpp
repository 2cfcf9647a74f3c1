// A plain census for small bounds, so that the witness search knows which
// patterns need no search: φ(1..n) by the sieve φ(x) = x ∏(1 − 1/p), then the
// order of every block. Cost: O(n log log n) time, 4n bytes (4 MB at 10^6).
// One order's first end to 10^6 reads a table of φ made once: about two
// comparisons a block, as most blocks leave the order at its first pair.
#include "small_census.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace frontier {

namespace {

std::vector<std::uint32_t> totients_to(std::uint32_t n) {
  std::vector<std::uint32_t> phi(n + 1); // 4(n + 1) bytes
  std::iota(phi.begin(), phi.end(), 0u);
  for (std::uint32_t p = 2; p <= n; ++p)
    if (phi[p] == p)
      for (std::uint32_t x = p; x <= n; x += p) phi[x] -= phi[x] / p;
  return phi;
}

} // namespace

std::uint64_t first_end_to_census_reach(Ranks const& ranks) {
  static std::vector<std::uint32_t> const phi = totients_to(census_reach);
  std::size_t const k = ranks.size();
  std::vector<std::size_t> by_rank(k); // the positions in increasing rank
  for (std::size_t i = 0; i < k; ++i) by_rank[ranks[i]] = i;
  for (std::uint64_t start = 1; start + k - 1 <= census_reach; ++start) {
    std::size_t r = 1;
    while (r < k && phi[start + by_rank[r - 1]] < phi[start + by_rank[r]]) ++r;
    if (r == k) return start + k - 1;
  }
  return 0;
}

std::map<Ranks, std::uint64_t> first_ends(std::size_t k, std::uint32_t n) {
  std::vector<std::uint32_t> const phi = totients_to(n);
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
