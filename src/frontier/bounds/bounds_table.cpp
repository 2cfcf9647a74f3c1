// The bounds of many patterns at once: each pattern's search is independent,
// so threads take the next pattern from a shared counter and write its bound
// into its own slot; nothing else is shared but the read-only list of primes.
// Cost: the sum of the patterns' searches, divided among the threads; the
// memory of one search per thread.
#include "bounds_table.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <thread>

namespace frontier {

std::vector<Ranks> patterns_of_length(std::size_t k) {
  std::vector<Ranks> patterns;
  Ranks ranks(k);
  std::iota(ranks.begin(), ranks.end(), 0u);
  do patterns.push_back(ranks);
  while (std::next_permutation(ranks.begin(), ranks.end()));
  return patterns;
}

BoundsTable bounds_table(std::vector<Ranks> patterns, std::vector<std::uint32_t> const& primes, unsigned threads,
                         std::uint64_t node_limit, BoundFound const& found, std::atomic<bool> const* stop,
                         std::vector<mpz_class> const& reaches) {
  BoundsTable table;
  table.patterns = std::move(patterns);
  table.bounds.resize(table.patterns.size());
  if (table.patterns.empty()) return table;
  std::atomic<std::size_t> next{0};
  std::mutex reporting;
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < table.patterns.size();) {
      if (stop && stop->load()) return;
      PatternBound bound = pattern_bound(table.patterns[i], primes, node_limit, std::nullopt, stop,
                                         i < reaches.size() ? reaches[i] : mpz_class(0));
      std::lock_guard const lock(reporting);
      table.bounds[i] = std::move(bound);
      if (found) found(i, table);
    }
  };
  std::vector<std::jthread> workers;
  std::size_t const helpers = std::min<std::size_t>(std::max(threads, 1u), table.patterns.size()) - 1;

  for (std::size_t t = 0; t < helpers; ++t) workers.emplace_back(work);
  work();
  workers.clear(); // joins
  for (PatternBound const& bound : table.bounds)
    if (bound.below > table.cutoff_at_least) table.cutoff_at_least = bound.below;
  return table;
}

} // namespace frontier
