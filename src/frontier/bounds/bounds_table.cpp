// The bounds of many patterns at once: each pattern's search is independent,
// so workers take the next pattern from a scheduler (a shared counter, or
// rank 0 of an MPI job) and hand back its bound, which goes into its own
// slot; nothing else is shared but the read-only list of primes and, from
// length 7 on, the read-only supply in logarithms.
// Cost: the sum of the patterns' searches, divided among the threads; the
// memory of one search per thread.
#include "bounds_table.hpp"

#include "inherited.hpp"
#include "log_bound.hpp"
#include "prime_supply.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <optional>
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
                                                 std::vector<std::uint32_t> const& primes, std::uint64_t node_limit,
                                                 BoundsRun const& run) {
  std::set<Ranks> parts;
  for (Ranks const& ranks : patterns)
    for (Ranks& part : restrictions(ranks)) parts.insert(std::move(part));
  // At no nodes, restrictions of length 7 and more are bounded as their own
  // length is at no nodes (in logarithms, from their restrictions), not by
  // the search's root keys in GMP products (20 minutes at length 7).
  bool const in_logarithms = node_limit == 0 && !parts.empty() && parts.begin()->size() >= log_bounds_from;
  BoundsJob job;
  job.patterns.assign(parts.begin(), parts.end());
  job.node_limit = node_limit;
  BoundsTable const table =
      in_logarithms ? proven_bounds(std::move(job), primes, run) : bounds_table(std::move(job), primes, run);
  std::map<Ranks, PatternBound> bounds;
  for (std::size_t i = 0; i < table.patterns.size(); ++i) bounds.emplace(table.patterns[i], table.bounds[i]);
  return bounds;
}

BoundsTable proven_bounds(BoundsJob job, std::vector<std::uint32_t> const& primes, BoundsRun const& run,
                          BoundFound const& restriction_found) {
  job.shorter = nullptr;
  if (job.patterns.empty() || job.patterns.front().size() < log_bounds_from)
    return bounds_table(std::move(job), primes, run);
  LogSupply const supply = make_log_supply(job.patterns.front().size(), log_supply_to, run.threads);
  BoundsRun restricting = run;
  restricting.found = restriction_found;
  std::map<Ranks, PatternBound> const shorter = restriction_bounds(job.patterns, primes, job.node_limit, restricting);
  job.shorter = &shorter;
  return bounds_table(std::move(job), primes, run, &supply);
}

PatternBound unsearched_bound(std::size_t k, mpz_class const& reach) {
  PatternBound bound;
  bound.below = reach > 0 ? mpz_class(reach + 1) : mpz_class(k);
  bound.reason = reach > 0 ? "past the census's reach " + reach.get_str() + " (no search)" : "no search";
  bound.exact = true;
  return bound;
}

bool lower_end_exceeds(mpz_class const& exact_a, long power_a, mpz_class const& exact_b, long power_b) {
  auto const digits = [](mpz_class const& n) { return n.get_str().size(); };
  if (power_a > 0 && power_b > 0) return power_a > power_b;
  if (power_a > 0) return digits(exact_b) <= static_cast<std::size_t>(power_a); // 10^E > n: n has at most E digits
  if (power_b == 0) return exact_a > exact_b;
  // exact_a > 10^power_b: more than power_b + 1 digits, or that many and not 10^power_b itself
  std::size_t const d = digits(exact_a);
  if (d != static_cast<std::size_t>(power_b) + 1) return d > static_cast<std::size_t>(power_b) + 1;
  mpz_class ten;
  mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(power_b));
  return exact_a > ten;
}

bool power_passes(PatternBound const& bound) {
  return bound.power_of_ten > 0 && lower_end_exceeds(0, bound.power_of_ten, bound.below, 0);
}

bool beyond_the_search(PatternBound const& bound) {
  mpz_class walked;
  mpz_ui_pow_ui(walked.get_mpz_t(), 2, product_bits_followed);
  return bound.power_of_ten > 0 && lower_end_exceeds(0, bound.power_of_ten, walked, 0);
}

std::string beyond_the_search_reason(mpz_class const& reach) {
  std::string const why = "not searched: its bound in logarithms passes 2^" + std::to_string(product_bits_followed) +
                          ", the largest product a walk of the search follows";
  return reach > 0 ? "past the census's reach " + reach.get_str() + " (" + why + ")" : why;
}

void add_log_bound(Ranks const& ranks, PatternBound& bound, LogSupply const& supply, std::string const& from) {
  LogBound const log = log_pattern_bound(ranks, supply, bound.below);
  PatternBound candidate = bound;
  candidate.power_of_ten = log.power_of_ten;
  candidate.power_reason = log.reason + from;
  if (power_passes(candidate)) bound = std::move(candidate);
}

// A bound inherited from the restrictions that passes the order's own: the
// rounds in logarithms start again from it (x_1 ≥ its bound − (k − 1)),
// which the rounds from the census's reach alone may never reach. Done where
// the bound is made when the restrictions are known there (threads), and
// again where it is taken (a bound made by another MPI rank): the second
// finds nothing more to inherit after the first, so both give one bound.
void inherit_and_restart(Ranks const& ranks, PatternBound& bound, std::map<Ranks, PatternBound> const& shorter,
                         LogSupply const* supply) {
  mpz_class const own = bound.below;
  inherit_bound(ranks, bound, shorter);
  if (supply != nullptr && bound.below > own)
    add_log_bound(ranks, bound, *supply, " (its rounds started from the bound inherited from its restrictions)");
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

BoundWorkers::BoundWorkers(std::vector<std::uint32_t> const& primes, unsigned threads, std::atomic<bool> const* stop,
                           LogSupply const* supply)
    : primes_(primes), threads_(std::max(threads, 1u)), stop_(stop), supply_(supply) {}

void BoundWorkers::run(BoundsJob const& job, IndexSource const& next, BoundTaker const& take) {
  if (job.patterns.empty()) return;
  auto const supply = [&] { // made when first needed: a rank handed no pattern makes none
    std::call_once(supply_made_, [&] {
      if (supply_ == nullptr)
        supply_ = &own_supply_.emplace(make_log_supply(job.patterns.front().size(), log_supply_to,
                                                       threads_)); // 11 MB, kept
    });
    return supply_;
  };
  auto const stopped = [&] { return stop_ != nullptr && stop_->load(); };
  auto work = [&] {
    while (!stopped()) {
      std::optional<std::size_t> const i = next();
      if (!i) return;
      Ranks const& ranks = job.patterns[*i];
      mpz_class const reach = *i < job.reaches.size() ? job.reaches[*i] : mpz_class(0);
      PatternBound bound = unsearched_bound(ranks.size(), reach);
      bool search = !job.in_logarithms || job.node_limit > 0; // at no nodes, the roots' keys; from 7 on, none
      if (job.in_logarithms) { // lemma 8 first: a few milliseconds, and it may make the search moot
        add_log_bound(ranks, bound, *supply());
        if (search && beyond_the_search(bound)) {
          search = false;
          bound.reason = beyond_the_search_reason(reach);
        }
      }
      if (search) {
        bound = pattern_bound(ranks, primes_, job.node_limit, std::nullopt, stop_, reach);
        if (job.in_logarithms && !stopped()) add_log_bound(ranks, bound, *supply());
      }
      if (job.shorter && !stopped())
        inherit_and_restart(ranks, bound, *job.shorter, job.in_logarithms ? supply() : nullptr);
      if (stopped()) return; // a bound cut short is thrown away with the table
      take(*i, std::move(bound));
    }
  };
  std::vector<std::jthread> helpers;
  for (unsigned t = 1; t < std::min<std::size_t>(threads_, job.patterns.size()); ++t) helpers.emplace_back(work);
  work();
}

BoundsScheduler thread_bounds() {
  return [](BoundsJob const& job, BoundWorkers& workers, BoundTaker const& take) {
    std::atomic<std::size_t> next{0};
    std::mutex taking;
    workers.run(
        job,
        [&]() -> std::optional<std::size_t> {
          std::size_t const i = next.fetch_add(1);
          return i < job.patterns.size() ? std::optional(i) : std::nullopt;
        },
        [&](std::size_t i, PatternBound bound) {
          std::lock_guard const lock(taking);
          take(i, std::move(bound));
        });
  };
}

BoundsTable bounds_table(BoundsJob job, std::vector<std::uint32_t> const& primes, BoundsRun const& run,
                         LogSupply const* supply) {
  job.in_logarithms = supply != nullptr;
  BoundsTable table;
  table.patterns = job.patterns;
  table.bounds.resize(table.patterns.size());
  BoundWorkers workers(primes, run.threads, run.stop, supply);
  std::map<Ranks, PatternBound> const* const shorter = job.shorter;
  run.scheduler(job, workers, [&](std::size_t i, PatternBound bound) {
    if (shorter) inherit_and_restart(table.patterns[i], bound, *shorter, supply);
    table.bounds[i] = std::move(bound);
    if (run.found) run.found(i, table);
  });
  set_cutoff(table);
  return table;
}

} // namespace frontier
