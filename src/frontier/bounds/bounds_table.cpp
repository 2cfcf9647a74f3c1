// The bounds of many patterns at once: each pattern's search is independent,
// so threads take the next pattern from a shared counter and write its bound
// into its own slot; nothing else is shared but the read-only list of primes
// and, from length 7 on, the read-only supply in logarithms.
// Cost: the sum of the patterns' searches, divided among the threads; the
// memory of one search per thread.
#include "bounds_table.hpp"

#include "inherited.hpp"
#include "log_bound.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <set>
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

std::map<Ranks, PatternBound> restriction_bounds(std::vector<Ranks> const& patterns,
                                                 std::vector<std::uint32_t> const& primes, unsigned threads,
                                                 std::uint64_t node_limit) {
  std::set<Ranks> parts;
  for (Ranks const& ranks : patterns)
    for (Ranks& part : restrictions(ranks)) parts.insert(std::move(part));
  BoundsTable const table = bounds_table(std::vector<Ranks>(parts.begin(), parts.end()), primes, threads, node_limit);
  std::map<Ranks, PatternBound> bounds;
  for (std::size_t i = 0; i < table.patterns.size(); ++i) bounds.emplace(table.patterns[i], table.bounds[i]);
  return bounds;
}

PatternBound unsearched_bound(std::size_t k, mpz_class const& reach) {
  PatternBound bound;
  bound.below = reach > 0 ? mpz_class(reach + 1) : mpz_class(k);
  bound.reason = reach > 0 ? "past the census's reach " + reach.get_str() + " (no search)" : "no search";
  bound.exact = true;
  return bound;
}

bool power_passes(PatternBound const& bound) {
  // below < 10^digits(below) ≤ 10^power_of_ten when power_of_ten ≥ digits(below)
  return bound.power_of_ten > 0 && static_cast<std::size_t>(bound.power_of_ten) >= bound.below.get_str().size();
}

void add_log_bound(Ranks const& ranks, PatternBound& bound, LogSupply const& supply) {
  LogBound const log = log_pattern_bound(ranks, supply, bound.below);
  PatternBound candidate = bound;
  candidate.power_of_ten = log.power_of_ten;
  candidate.power_reason = log.reason;
  if (power_passes(candidate)) bound = std::move(candidate);
}

void set_cutoff(BoundsTable& table) {
  if (table.bounds.empty()) return;
  // The largest bound: the largest exact one, unless a power of ten passes it.
  std::size_t exact = 0, power = 0;
  for (std::size_t i = 0; i < table.bounds.size(); ++i) {
    if (table.bounds[i].below > table.bounds[exact].below) exact = i;
    if (table.bounds[i].power_of_ten > table.bounds[power].power_of_ten) power = i;
  }
  table.cutoff_at_least = table.bounds[exact].below;
  PatternBound largest = table.bounds[power];
  largest.below = table.cutoff_at_least;
  bool const power_wins = power_passes(largest);
  table.cutoff_pattern = power_wins ? power : exact;
  table.cutoff_power_of_ten = power_wins ? largest.power_of_ten : 0;
}

BoundsTable bounds_table(std::vector<Ranks> patterns, std::vector<std::uint32_t> const& primes, unsigned threads,
                         std::uint64_t node_limit, BoundFound const& found, std::atomic<bool> const* stop,
                         std::vector<mpz_class> const& reaches, LogSupply const* supply,
                         std::map<Ranks, PatternBound> const* shorter) {
  BoundsTable table;
  table.patterns = std::move(patterns);
  table.bounds.resize(table.patterns.size());
  if (table.patterns.empty()) return table;
  std::atomic<std::size_t> next{0};
  std::mutex reporting;
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < table.patterns.size();) {
      if (stop && stop->load()) return;
      mpz_class const reach = i < reaches.size() ? reaches[i] : mpz_class(0);
      PatternBound bound = supply && node_limit == 0
                               ? unsearched_bound(table.patterns[i].size(), reach)
                               : pattern_bound(table.patterns[i], primes, node_limit, std::nullopt, stop, reach);
      if (supply && !(stop && stop->load())) add_log_bound(table.patterns[i], bound, *supply);
      if (shorter) inherit_bound(table.patterns[i], bound, *shorter);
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
  set_cutoff(table);
  return table;
}

} // namespace frontier
