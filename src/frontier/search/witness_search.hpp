#pragma once

#include "witness.hpp"

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace frontier {

struct SearchLimits {
  double seconds = 60;
  std::optional<mpz_class> below; // only blocks that end below this
  unsigned threads = 1;
  std::atomic<bool> const* stop = nullptr; // when set (by a signal handler, say), the search ends within 20 ms
};

// What a search has done so far; read by a watcher while it runs.
struct SearchProgress {
  std::atomic<std::uint64_t> designs_scanned{0}; // in all passes
  std::atomic<unsigned> pass{0};                 // the scan pass under way
  std::atomic<bool> anchoring{false};            // or the blocks around anchors
  std::atomic<std::uint64_t> pass_scanned{0};    // classes scanned in it
  std::atomic<std::uint64_t> blocks_scanned{0};
  std::atomic<std::uint64_t> blocks_factored{0};
  std::size_t designs = 0;
};

struct SearchResult {
  std::optional<Witness> witness; // the smallest block found, certified
  std::size_t designs = 0;        // the designs there were to scan
  std::uint64_t designs_scanned = 0, blocks_scanned = 0, blocks_factored = 0;
  bool timed_out = false;   // the time ran out (else every class was scanned as far as the bound allows)
  bool interrupted = false; // stopped from outside: the witness is the best found so far
};

// The smallest block with the order `ranks` that the scan of the designs'
// classes finds in the time given: passes over every design, each pass
// scanning each class further (but never past the best block found), on
// `threads` threads. `watch` is called about twice a second on the calling
// thread with the best end so far (0 when none).
SearchResult search_witness(Ranks const& ranks, std::vector<std::uint32_t> const& primes, SearchLimits const& limits,
                            std::function<void(SearchProgress const&, mpz_class const&, double)> const& watch);

} // namespace frontier
