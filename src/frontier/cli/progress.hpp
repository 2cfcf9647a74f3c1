#pragma once

#include "witness_search.hpp"

#include <gmpxx.h>

#include <chrono>
#include <cstddef>

namespace frontier {

// A witness search's progress on a terminal, one line redrawn in place.
void show_progress(SearchProgress const& progress, mpz_class const& best, double seconds_left);

// On a terminal, "patterns done D of T, R a minute, about M min left" on
// standard error, redrawn as each bound is found and erased at the end.
class BoundsProgress {
public:
  explicit BoundsProgress(std::size_t total);
  ~BoundsProgress();
  BoundsProgress(BoundsProgress const&) = delete;
  BoundsProgress& operator=(BoundsProgress const&) = delete;
  void step();
  // Clears the line before other output.
  void clear() const;

private:
  std::size_t total_, done_ = 0;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
};

} // namespace frontier
