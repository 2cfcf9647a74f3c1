#pragma once

#include "log_supply.hpp"
#include "pattern_bound.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace frontier {

// Every strict pattern of length k in lexicographic order.
std::vector<Ranks> patterns_of_length(std::size_t k);

struct BoundsTable {
  std::vector<Ranks> patterns; // in lexicographic order
  std::vector<PatternBound> bounds;
  mpz_class cutoff_at_least; // the largest bound: the length's first cutoff is at least this
  // ... or 10^cutoff_power_of_ten, when a bound in logarithms passes it
  long cutoff_power_of_ten = 0;
  std::size_t cutoff_pattern = 0; // the pattern whose bound it is
};

// Called as each pattern's bound is found, one call at a time, with the
// pattern's index and the table so far.
using BoundFound = std::function<void(std::size_t index, BoundsTable const& table)>;

// What bounds a list of patterns: everything another process needs to
// bound any of them as this one would.
struct BoundsJob {
  std::vector<Ranks> patterns = {};
  std::vector<mpz_class> reaches = {}; // one for each pattern (0 for none), or empty
  std::uint64_t node_limit = 0;
  bool in_logarithms = false; // each bound also in certified logarithms (add_log_bound)
  // The restrictions' bounds, when known to this process: a bound inherited
  // from them that passes the order's own starts its rounds in logarithms
  // again (the taker inherits too, for bounds made elsewhere).
  std::map<Ranks, PatternBound> const* shorter = nullptr;
};

// The next pattern to bound, by its index in the job, or none when no more.
using IndexSource = std::function<std::optional<std::size_t>()>;
// Takes a pattern's bound, by its index; one call at a time.
using BoundTaker = std::function<void(std::size_t index, PatternBound bound)>;

// The bounds of a job's patterns on this process's threads: each thread
// takes the next index until `next` gives none and hands the bound to
// `take`. A job in logarithms uses the given supply, or one made when its
// first pattern needs it and kept (10 s, 11 MB). When *stop is set, no pattern
// starts and the searches under way end within a node.
class BoundWorkers {
public:
  BoundWorkers(std::vector<std::uint32_t> const& primes, unsigned threads, std::atomic<bool> const* stop = nullptr,
               LogSupply const* supply = nullptr);
  unsigned threads() const { return threads_; }
  void run(BoundsJob const& job, IndexSource const& next, BoundTaker const& take);

private:
  std::vector<std::uint32_t> const& primes_;
  unsigned threads_;
  std::atomic<bool> const* stop_;
  LogSupply const* supply_;
  std::optional<LogSupply> own_supply_;
  std::once_flag supply_made_;
};

// Hands a job's patterns out to workers (this process's threads, or the
// ranks of an MPI job, each with workers of its own) until every one is
// bounded or the workers stop.
using BoundsScheduler = std::function<void(BoundsJob const& job, BoundWorkers& workers, BoundTaker const& take)>;

// The patterns handed out in order to this process's workers alone.
BoundsScheduler thread_bounds();

// How a table is made on this process: on `threads` threads, the patterns
// handed out by `scheduler` (to the ranks of an MPI job, say), `found` told
// as each bound comes in, and stopped when *stop is set (from another
// thread): the searches under way then end within a node and no other
// starts, and the table is incomplete, to be thrown away.
struct BoundsRun {
  unsigned threads = 1;
  BoundFound found = {};
  std::atomic<bool> const* stop = nullptr;
  BoundsScheduler scheduler = thread_bounds();
};

// The bound of each of the job's patterns; the table is the same for any
// number of threads and any scheduler. With reaches (one for each pattern,
// 0 for none), each search starts past its pattern's reach (see
// pattern_bound). With a supply of primes in logarithms, each pattern's
// bound in logarithms is computed as well, from its search's bound on
// (log_pattern_bound), and kept when it passes it; with a node limit of 0
// there is then no search, each bound starting from the census's reach (or
// from k, the least end of any block). With the bounds of the patterns'
// restrictions of length k − 1 (`shorter`), each bound is at least what it
// inherits from them (inherited.hpp). The job's in_logarithms is set here,
// from the supply.
BoundsTable bounds_table(BoundsJob job, std::vector<std::uint32_t> const& primes, BoundsRun const& run = {},
                         LogSupply const* supply = nullptr);

// The bounds of the patterns as --bounds proves them: bounds_table, and
// from length 7 on (log_bounds_from) also in certified logarithms from one
// supply of primes to 2^32 (made here: 10 s, 11 MB) and each at least what
// it inherits from its two restrictions of length k − 1, bounded first at
// the same node budget (each told to `restriction_found`). The job's
// patterns, reaches and node limit are read. When *stop is set, as
// bounds_table (the supply is made whole first: 10 s).
BoundsTable proven_bounds(BoundsJob job, std::vector<std::uint32_t> const& primes, BoundsRun const& run = {},
                          BoundFound const& restriction_found = {});

// The bound of a pattern without a search: past the census's reach, or k.
PatternBound unsearched_bound(std::size_t k, mpz_class const& reach);

// The bounds of every restriction of length k − 1 of the patterns (their
// first and last k − 1 members), searched as bounds_table does.
std::map<Ranks, PatternBound> restriction_bounds(std::vector<Ranks> const& patterns,
                                                 std::vector<std::uint32_t> const& primes, std::uint64_t node_limit,
                                                 BoundsRun const& run = {});

// The table's largest bound (cutoff_at_least, cutoff_power_of_ten and
// cutoff_pattern) from its bounds.
void set_cutoff(BoundsTable& table);

// Whether 10^power_of_ten passes the pattern's exact bound.
bool power_passes(PatternBound const& bound);

// Whether the lower end a (10^power_a when power_a > 0, else exact_a) is
// larger than the lower end b; exact where the powers are too large to
// write out (compared by the digits of the exact one).
bool lower_end_exceeds(mpz_class const& exact_a, long power_a, mpz_class const& exact_b, long power_b);

// The pattern's bound with its search's bound, when a bound in logarithms
// from `supply` passes it (its reason then ends with `from`).
void add_log_bound(Ranks const& ranks, PatternBound& bound, LogSupply const& supply, std::string const& from = "");

// Whether a bound in logarithms passes 2^product_bits_followed, the largest
// product a walk of the search follows. At length 7 the search's bounds at
// the default budget plateau at 10^4934 (about 2^16384) at most, and cost up
// to two minutes an order; past this, the search is not run, and lemma 8's
// bound stands, with the reason beyond_the_search_reason gives.
bool beyond_the_search(PatternBound const& bound);
std::string beyond_the_search_reason(mpz_class const& reach);

} // namespace frontier
