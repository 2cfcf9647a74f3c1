// orvane's census as a library: the census of a range of block ends of
// Euler's totient, and the record it reads F(n), the first cutoffs and the
// first block of every pattern from.
//
//   #include <orvane/census.hpp>
//   orvane::Census const c = orvane::census({.from = 1, .n = 1000000});
//   // c.result.f == 3, c.cutoffs == {1, 6, 315}
//
// With CMake: find_package(orvane) and link orvane::census.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane {

// How far a census got: done out of total units. An empty function reports nothing.
using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Lengths with more patterns than this are kept in a hash map, not an array.
inline constexpr std::uint64_t dense_pattern_limit = std::uint64_t{1} << 22;

// The first ends of the patterns of one length, by number; 0 for a pattern
// not seen (no block ends at 0).
struct LengthRecord {
  std::uint64_t length = 0;
  std::uint64_t total = 0;                                 // length!
  std::uint64_t seen = 0;                                  // patterns with a first end
  std::vector<std::uint64_t> first_end;                    // when total <= dense_pattern_limit
  std::unordered_map<std::uint64_t, std::uint64_t> sparse; // beyond it
  // In a record that counts: the blocks whose strict length, up to the
  // record's longest length K, is this length (at least it, for length K),
  // by number, beside first_end or in the map beside sparse.
  std::vector<std::uint64_t> exact_blocks;
  std::unordered_map<std::uint64_t, std::uint64_t> sparse_exact_blocks;
  friend bool operator==(LengthRecord const&, LengthRecord const&) = default;
};

// The record of the blocks that end at first..last, for every length 1..K.
struct CensusRecord {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::vector<LengthRecord> lengths; // lengths[k - 1] for length k
  bool counts = false;               // the blocks of each pattern are counted
  friend bool operator==(CensusRecord const&, CensusRecord const&) = default;
};

struct FCensusResult {
  // F(n): the largest k such that all k! strict patterns of length k occur
  // among the blocks of length k that end at or before n.
  std::uint64_t f = 0;
  // When length f + 1 was swept to n without completing: how many of its
  // strict patterns occurred, and (f + 1)!. Otherwise 0 and nothing.
  std::uint64_t next_seen = 0;
  std::optional<std::uint64_t> next_total;
  friend bool operator==(FCensusResult const&, FCensusResult const&) = default;
};

// The census with what it found on the way, over the blocks that end at
// from..n (a block of length k counts when max(from, k) <= e <= n).
struct Census {
  FCensusResult result;
  // cutoffs[k - 1]: the end of the block at which the last of the k!
  // patterns of length k first occurred, for k = 1..f.
  std::vector<std::uint64_t> cutoffs;
  // For each length swept, 1..f and then f + 1 when it was swept:
  // first_ends[k - 1][i] is the end of the first block with the i-th pattern
  // of length k in lexicographic order of its ranks, or 0 when none has it.
  // And then each longer length asked for, through CensusTask::lengths.
  std::vector<std::vector<std::uint64_t>> first_ends;
  // When the blocks were counted, for each length of first_ends: how many
  // strict blocks have each pattern (in the same order), and how many blocks
  // of that length have a tie.
  std::vector<std::vector<std::uint64_t>> blocks;
  std::vector<std::uint64_t> tie_blocks;
  friend bool operator==(Census const&, Census const&) = default;
};

// What a census is asked: the blocks that end at from..n; every length
// 1..lengths swept over all of them (beyond F + 1 and the counting bound);
// and whether the blocks of each pattern are counted.
struct CensusTask {
  std::uint64_t from = 1;
  std::uint64_t n = 0;
  std::uint64_t lengths = 0;
  bool counts = false;
};

// How a run follows and continues its census: progress, where an earlier
// run left off, and a look at each merged record .
struct CensusHooks {
  ProgressFn progress;
  CensusRecord const* resume = nullptr; // not owned
  std::function<void(CensusRecord const& merged)> watch;
};

// The census of a task on that many worker threads (0: the calling thread):
// F, the next length, the first cutoffs and the first ends (and counts) of
// every pattern, over the blocks that end at from..n. Memory stays bounded
// for any n, and a window costs its width and the sieving primes up to
// sqrt(n), never the values below it. Throws std::bad_alloc when memory
// runs out, and ThreadStartFailure (a std::runtime_error) when a worker
// thread cannot start.
Census census(CensusTask const& task, CensusHooks const& hooks = {}, unsigned threads = 0);

} // namespace orvane
