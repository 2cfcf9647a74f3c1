#pragma once

#include "log_bound.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace frontier {

// The lengths whose lower ends come from chosen orders (every order of
// length 8 and less is bounded; 9! and more are too many).
inline constexpr std::size_t longer_from = 9;
inline constexpr std::size_t longer_to = 12;

// One length's lower end: the order among its candidates whose lemma-8
// bound is largest, that bound, and how many candidates were bounded.
struct LongerLowerEnd {
  std::size_t length = 0;
  Ranks order;
  LogBound bound;
  std::size_t candidates = 0;
};

// The candidates of length k + 1 built from an order of length k: the order
// with one member added after its last, or before its first, at each of the
// k + 1 ranks (the order's own ranks shifted to make room), the increasing
// order of length k + 1 and the same with its last two members swapped.
// Every block of a candidate built from the order holds a block of it, so
// its first block ends no earlier than the order's.
std::vector<Ranks> longer_candidates(Ranks const& order);

// Called after each candidate is bounded (from any thread, one at a time).
using LongerWatch = std::function<void()>;

struct LongerJob {
  Ranks seed;         // an order of length longer_from − 1 (length 8's dearest by lemma 8)
  std::size_t to = 0; // the last length, at most longer_to
  unsigned threads = 1;
  LongerWatch watch;                       // may be empty
  std::atomic<bool> const* stop = nullptr; // when set, the lengths done so far are returned
};

// The lower ends of the lengths after the seed's up to `to`: each length's
// candidates are those of the best order of the length below, and the best
// of them is that length's order. Cost: one sieve of the supply for each
// set of primes above k (about 10 s on two cores; lengths 9 and 10 share
// one, 11 and 12 another) and 2k + 4 bounds of lemma 8 a length, each
// M cases × 2^k groups (0.06 s at k = 9, 4 s at k = 11 and 10 s at k = 12
// on one core), on `threads` threads.
std::vector<LongerLowerEnd> longer_lower_ends(LongerJob const& job);

// The number of candidates longer_lower_ends bounds from the seed's length
// to `to`.
std::size_t longer_candidate_count(std::size_t seed_length, std::size_t to);

} // namespace frontier
