// The witness search: scan the classes of the designs (design.cpp) with the
// sieve of class_scan.cpp, certify the blocks that pass (certify.cpp), and
// keep the smallest. A first pass probes every class over 4096 values of t
// and estimates how often its blocks have the order (the product of the
// rates at which each two members of adjacent ranks pass the sieve); the
// passes after it scan the classes to 2^15, 2^18, 2^21, ... values of t, the
// class with the least expected first witness (residue + modulus / rate)
// first. A class stops at its first witness (the least in it) or at the
// best block found in any class. Memory: the designs (a few thousand
// residues) and a segment of the sieve for each thread.
#include "witness_search.hpp"

#include "anchored.hpp"
#include "class_scan.hpp"
#include "design.hpp"
#include "pari_session.hpp"
#include "thirds.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace frontier {

namespace {

constexpr std::uint32_t sieve_limit = 65536;
constexpr std::uint64_t piece = 1u << 16; // t values between looks at the clock
constexpr std::uint64_t probe = 1u << 12; // t values of the first pass

using Clock = std::chrono::steady_clock;

struct Shared {
  Shared(Ranks const& r, std::vector<Design> const& d, std::vector<std::uint32_t> const& s, Clock::time_point t)
      : ranks(r), designs(d), sieve_primes(s), deadline(t) {}
  Ranks const& ranks;
  std::vector<Design> const& designs;
  std::vector<std::uint32_t> const& sieve_primes;
  std::atomic<Clock::time_point> deadline; // of the phase under way (now, once stopped)
  Clock::time_point end{};                 // of the whole search
  std::optional<mpz_class> below{};
  std::atomic<bool> const* stop = nullptr; // set from outside: end the search now
  SearchProgress progress;
  std::mutex mutex;
  std::optional<Witness> best;           // under mutex
  mpz_class best_end;                    // under mutex: the end every later block must stay below (0: none)
  std::vector<std::uint64_t> scanned_to; // per design: t scanned so far
  std::vector<char> finished;            // per design: a witness was found in it, or it passed the bound
  std::vector<double> rate;              // per design: the estimated share of its blocks with the order
  std::vector<std::size_t> order;        // the designs in the order of the passes
  std::atomic<std::size_t> next{0};
  std::atomic<unsigned> workers_done{0};
  std::uint64_t pass_end{0};
};

// The first t whose block ends at or past `end`: residue + t·modulus + k ≥ end.
std::uint64_t first_t_reaching(Design const& design, std::size_t k, mpz_class const& end) {
  mpz_class need = end - design.residue - static_cast<unsigned long>(k);
  if (need <= 0) return 0;
  mpz_class t;
  mpz_cdiv_q(t.get_mpz_t(), need.get_mpz_t(), design.modulus.get_mpz_t());
  return t.fits_ulong_p() ? t.get_ui() : ~std::uint64_t{0};
}

void scan_design(Shared& shared, std::size_t d) {
  Design const& design = shared.designs[d];
  std::size_t const k = shared.ranks.size();
  std::uint64_t stop = shared.pass_end;
  auto limit_by = [&](mpz_class const& end) {
    if (end != 0) stop = std::min(stop, first_t_reaching(design, k, end));
  };
  {
    std::lock_guard lock(shared.mutex);
    limit_by(shared.best_end);
  }
  if (shared.below) limit_by(*shared.below);
  std::uint64_t t = shared.scanned_to[d];
  if (t >= stop) {
    shared.finished[d] = true;
    return;
  }
  ClassScan scan(design, shared.ranks, shared.sieve_primes);
  std::vector<std::uint64_t> passes, pair_passes(k - 1, 0);
  std::uint64_t const from = t;
  while (t < stop && Clock::now() < shared.deadline.load()) {
    std::uint64_t const until = std::min(stop, t + piece);
    std::vector<std::uint64_t> const candidates = scan.candidates(t, until, passes);
    if (from == 0) {
      for (std::size_t j = 0; j + 1 < k; ++j) pair_passes[j] += passes[j];
      double rate = 1;
      for (std::uint64_t count : pair_passes)
        rate *= (static_cast<double>(count) + 0.5) / static_cast<double>(until + 1);
      shared.rate[d] = rate;
    }
    for (std::uint64_t found : candidates) {
      shared.progress.blocks_factored.fetch_add(1, std::memory_order_relaxed);
      mpz_class const end = design.residue + design.modulus * found + static_cast<unsigned long>(k);
      std::optional<Witness> witness = certify_block(end, k);
      if (!witness || witness->ranks != shared.ranks) continue;
      std::lock_guard lock(shared.mutex);
      if (shared.best_end == 0 || end < shared.best_end) {
        shared.best = std::move(witness);
        shared.best_end = end;
      }
      shared.finished[d] = true;
      shared.scanned_to[d] = found + 1;
      shared.progress.blocks_scanned.fetch_add(found + 1 - t, std::memory_order_relaxed);
      return;
    }
    shared.progress.blocks_scanned.fetch_add(until - t, std::memory_order_relaxed);
    t = until;
    std::lock_guard lock(shared.mutex);
    limit_by(shared.best_end);
  }
  shared.scanned_to[d] = t;
  if (t >= stop && stop < shared.pass_end) shared.finished[d] = true;
}

// The designs by their expected first witness, residue + modulus / rate, least first.
void order_by_promise(Shared& shared) {
  std::vector<double> expected(shared.designs.size());
  for (std::size_t d = 0; d < expected.size(); ++d) {
    long exponent = 0;
    double const mantissa = mpz_get_d_2exp(&exponent, shared.designs[d].modulus.get_mpz_t());
    expected[d] = std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0) - std::log(shared.rate[d]);
  }
  std::stable_sort(shared.order.begin(), shared.order.end(),
                   [&](std::size_t a, std::size_t b) { return expected[a] < expected[b]; });
}

void work(Shared& shared) {
  for (std::size_t at;
       (at = shared.next.fetch_add(1)) < shared.order.size() && Clock::now() < shared.deadline.load();) {
    std::size_t const d = shared.order[at];
    if (shared.finished[d]) continue;
    scan_design(shared, d);
    shared.progress.designs_scanned.fetch_add(1, std::memory_order_relaxed);
    shared.progress.pass_scanned.fetch_add(1, std::memory_order_relaxed);
  }
}

using Watch = std::function<void(SearchProgress const&, mpz_class const&, double)>;

// Runs job(worker) on `threads` threads, calling `watch` about twice a second meanwhile.
template <typename Job>
void on_threads(Shared& shared, PariStacks& stacks, unsigned threads, Watch const& watch, Job const& job) {
  shared.workers_done = 0;
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      stacks.enter(w);
      job(w);
      PariStacks::leave();
      shared.workers_done.fetch_add(1);
    });
  Clock::time_point shown{};
  while (shared.workers_done.load() < threads) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (shared.stop && shared.stop->load()) shared.deadline = Clock::now(); // every worker ends its piece
    if (watch && Clock::now() - shown > std::chrono::milliseconds(500)) {
      std::lock_guard lock(shared.mutex);
      shown = Clock::now();
      watch(shared.progress, shared.best_end, std::chrono::duration<double>(shared.end - Clock::now()).count());
    }
  }
  for (std::thread& worker : workers) worker.join();
}

// Scan passes until the deadline, each further than the one before.
void scan_passes(Shared& shared, PariStacks& stacks, unsigned threads, Watch const& watch) {
  while (Clock::now() < shared.deadline.load() && shared.pass_end <= (std::uint64_t{1} << 40)) {
    if (std::all_of(shared.finished.begin(), shared.finished.end(), [](char done) { return done != 0; })) return;
    shared.next = 0;
    shared.progress.pass.fetch_add(1);
    shared.progress.pass_scanned = 0;
    on_threads(shared, stacks, threads, watch, [&](unsigned) { work(shared); });
    if (Clock::now() >= shared.deadline.load()) return; // the pass was cut short: go on with it later
    if (shared.pass_end == probe) order_by_promise(shared);
    shared.pass_end = shared.pass_end == probe ? std::uint64_t{1} << 15 : shared.pass_end << 3;
  }
}

// Blocks around the odd y prime to 3 with 3φ(y) < y + k − 1: the members that
// some orders need (docs/frontier.md), far beyond the designs' reach. The
// list grows by half its limit at a time while no witness below it is known.
void anchored_passes(Shared& shared, PariStacks& stacks, unsigned threads, Watch const& watch,
                     std::vector<std::uint32_t> const& primes) {
  std::size_t const k = shared.ranks.size();
  shared.progress.anchoring = true;
  mpz_class limit = mpz_class(1) << 64;
  mpz_class done = 0; // anchors up to here are looked at
  while (Clock::now() < shared.deadline.load()) {
    mpz_class reach;
    {
      std::lock_guard lock(shared.mutex);
      reach = shared.best_end != 0 ? shared.best_end : shared.below ? *shared.below : mpz_class(0);
    }
    if (reach != 0 && done >= reach) break;
    Thirds const thirds = thirds_up_to(limit, static_cast<unsigned>(k - 1), primes, 1u << 20);
    if (!thirds.complete) break;
    std::vector<std::vector<mpz_class>> shares(threads);
    std::size_t count = 0;
    for (mpz_class const& y : thirds.values)
      if (y > done) shares[count++ % threads].push_back(y);
    std::vector<std::optional<Witness>> found(threads);
    on_threads(shared, stacks, threads, watch, [&](unsigned w) {
      found[w] = anchored_witness(shared.ranks, shares[w], reach != 0 ? std::optional<mpz_class>(reach) : std::nullopt,
                                  shared.sieve_primes, shared.deadline, shared.progress.blocks_scanned,
                                  shared.progress.blocks_factored);
    });
    std::lock_guard lock(shared.mutex);
    for (std::optional<Witness>& witness : found)
      if (witness && (shared.best_end == 0 || witness->end < shared.best_end)) {
        shared.best_end = witness->end;
        shared.best = std::move(witness);
      }
    if (Clock::now() >= shared.deadline.load()) break;
    done = limit;
    limit = thirds.values.empty() ? mpz_class(limit << 8) : mpz_class(limit + limit / 2);
  }
  shared.progress.anchoring = false;
}

} // namespace

SearchResult search_witness(Ranks const& ranks, std::vector<std::uint32_t> const& primes, SearchLimits const& limits,
                            Watch const& watch) {
  PariSession session;
  std::vector<Design> const designs = designs_for(ranks, primes);
  std::vector<std::uint32_t> sieve_primes;
  for (std::uint32_t p : primes)
    if (p <= sieve_limit) sieve_primes.push_back(p);
  Clock::time_point const start = Clock::now();
  auto at = [&](double share) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds * share));
  };
  Shared shared(ranks, designs, sieve_primes, at(0.4));
  shared.end = at(1.0);
  shared.below = limits.below;
  shared.scanned_to.assign(designs.size(), 0);
  shared.finished.assign(designs.size(), 0);
  shared.rate.assign(designs.size(), 1.0);
  for (std::size_t d = 0; d < designs.size(); ++d) shared.order.push_back(d);
  shared.progress.designs = designs.size();
  shared.pass_end = probe;
  unsigned const threads = std::max(1u, limits.threads);
  PariStacks stacks(threads);
  shared.stop = limits.stop;
  auto stopped = [&] { return limits.stop && limits.stop->load(); };
  scan_passes(shared, stacks, threads, watch);
  if (!stopped()) {
    shared.deadline = at(0.8);
    anchored_passes(shared, stacks, threads, watch, primes);
  }
  if (!stopped()) {
    shared.deadline = at(1.0);
    scan_passes(shared, stacks, threads, watch);
  }
  SearchResult result;
  result.witness = std::move(shared.best);
  result.designs = designs.size();
  result.designs_scanned = shared.progress.designs_scanned;
  result.blocks_scanned = shared.progress.blocks_scanned;
  result.blocks_factored = shared.progress.blocks_factored;
  result.timed_out = Clock::now() >= shared.deadline.load();
  result.interrupted = stopped();
  return result;
}

} // namespace frontier
