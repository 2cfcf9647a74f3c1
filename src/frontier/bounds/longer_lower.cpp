// Lower ends of the first cutoffs of lengths 9 to 12 by lemma 8 of
// docs/frontier.md over chosen orders. c_k is at least the bound of any one
// order of length k, so a length needs only one good order, not all k! of
// them. The orders come from the needs model: length 8's dearest order, then
// at each length the best order of the length below with one member added at
// either end at each rank, the increasing order (every odd member below an
// even one needs primes) and the same with its last two members swapped. The
// supply goes past 2^62 by lemma 10. Cost: 2k + 4 bounds a length, on
// `threads` threads, and one supply for each set of primes above k.
#include "longer_lower.hpp"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace frontier {

std::vector<Ranks> longer_candidates(Ranks const& order) {
  std::size_t const k = order.size();
  std::vector<Ranks> candidates;
  for (unsigned r = 0; r <= k; ++r) {
    Ranks shifted = order;
    for (unsigned& rank : shifted)
      if (rank >= r) ++rank;
    Ranks after = shifted;
    after.push_back(r);
    Ranks before{r};
    before.insert(before.end(), shifted.begin(), shifted.end());
    candidates.push_back(std::move(after));
    candidates.push_back(std::move(before));
  }
  Ranks increasing(k + 1);
  std::iota(increasing.begin(), increasing.end(), 0u);
  Ranks swapped = increasing; // and with its last two members swapped (length 8's dearest once)
  std::swap(swapped[k], swapped[k - 1]);
  candidates.push_back(std::move(increasing));
  candidates.push_back(std::move(swapped));
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  return candidates;
}

std::size_t longer_candidate_count(std::size_t seed_length, std::size_t to) {
  std::size_t count = 0;
  for (std::size_t k = seed_length; k < to; ++k) count += 2 * (k + 1) + 2; // at most: duplicates are bounded once
  return count;
}

namespace {

// The bounds of the candidates, on `threads` threads.
std::vector<LogBound> bound_all(std::vector<Ranks> const& candidates, LogSupply const& supply, LongerJob const& job) {
  std::vector<LogBound> bounds(candidates.size());
  std::atomic<std::size_t> next{0};
  std::mutex watching;
  auto work = [&] {
    for (std::size_t c; (c = next.fetch_add(1)) < candidates.size();) {
      if (job.stop != nullptr && job.stop->load()) break;
      bounds[c] = log_pattern_bound(candidates[c], supply, 0, true);
      if (job.watch) {
        std::lock_guard const lock(watching);
        job.watch();
      }
    }
    free_thread_caches();
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < std::min<std::size_t>(std::max(job.threads, 1u), candidates.size()); ++t)
      helpers.emplace_back(work);
    work();
  }
  return bounds;
}

unsigned long least_prime_above(std::size_t k) {
  unsigned long p = k + 1;
  while (primes_through(p).back() != p) ++p;
  return p;
}

} // namespace

std::vector<LongerLowerEnd> longer_lower_ends(LongerJob const& job) {
  std::vector<LongerLowerEnd> ends;
  Ranks best = job.seed;
  std::optional<LogSupply> supply;
  for (std::size_t k = job.seed.size() + 1; k <= std::min(job.to, longer_to); ++k) {
    // One supply serves every k with the same primes above k.
    if (!supply || least_prime_above(supply->k) != least_prime_above(k))
      supply = make_log_supply(k, log_supply_to, job.threads);
    std::vector<Ranks> const candidates = longer_candidates(best);
    std::vector<LogBound> const bounds = bound_all(candidates, *supply, job);
    if (job.stop != nullptr && job.stop->load()) break;
    std::size_t chosen = 0; // the first (in lexicographic order) of the largest
    for (std::size_t c = 1; c < candidates.size(); ++c)
      if (bounds[chosen].log_end < bounds[c].log_end) chosen = c;
    best = candidates[chosen];
    ends.push_back(LongerLowerEnd{k, best, bounds[chosen], candidates.size()});
  }
  return ends;
}

} // namespace frontier
