// The F(n) census, over the whole range or a window of block ends.
#pragma once

#include "census_record.hpp"
#include "chunk_schedule.hpp"
#include "progress.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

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

// Takes the totients phi(low .. low + values.size() - 1), segment after
// segment; returns false when it wants no more.
using SegmentConsumer = std::function<bool(std::span<std::uint64_t const> values, std::uint64_t low)>;

// Hands phi(first..last) to the consumer in ascending segments, and may stop
// early only when the values run out. May be called again.
using TotientSource = std::function<void(std::uint64_t first, std::uint64_t last, SegmentConsumer const& consume)>;

// The totients of the segmented sieve, from any index.
TotientSource sieve_source();

// The same for the sweeps of one census of first..last, on any threads:
// the sieving powers are found once and shared.
TotientSource shared_sieve_source(std::uint64_t first, std::uint64_t last);

// The record of lengths 1..K of the blocks that end at first_end..last_end,
// with the values read from the source.
CensusRecord record_blocks(TotientSource const& source, std::uint64_t first_end, std::uint64_t last_end,
                           std::uint64_t K, bool counts = false);

// The length recorded from the start: F(n) + 1 <= 5 for every n within
// reach (F(10^10) = 4). A longer one joins when it completes.
inline constexpr std::uint64_t first_recorded_length = 5;

// How a census runs: where its values come from (the sieve by default), how
// its chunks are scheduled (on the calling thread by default), and the
// fewest block ends in a chunk.
struct CensusRun {
  TotientSource source;
  ProgressFn progress;
  std::uint64_t first_length = first_recorded_length;
  ChunkScheduler scheduler;
  std::uint64_t min_chunk = std::uint64_t{1} << 20;
  std::uint64_t chunk_size = 0; // block ends in a chunk; 0: planned for the workers
  // The source has no values past this index: later blocks count as missing.
  std::uint64_t values_last = UINT64_MAX;
  std::uint64_t lengths = 0; // every length 1..lengths swept in full
  bool counts = false;       // the blocks of each pattern counted
  // Where an earlier run of the same census left off: the record of the
  // ends first..r.last, with the lengths it had grown to (not owned; the
  // census starts from a copy of it).
  CensusRecord const* resume = nullptr;
  // Sees the record merged so far, on the merging thread, after each merge
  // and a few times a second between merges (to write checkpoints).
  std::function<void(CensusRecord const& merged)> watch;
};

// The longest length a census of from..n records from its start: the
// first length, or fewer under the counting bound, or lengths when more.
std::uint64_t starting_length(std::uint64_t from, std::uint64_t n, std::uint64_t first_length = first_recorded_length,
                              std::uint64_t lengths = 0);

// F, the next length, the first cutoffs and the first ends of every pattern,
// over the blocks that end at from..n (from >= 1): the records of chunks of
// block ends, merged in order.
Census census(std::uint64_t from, std::uint64_t n, CensusRun const& run);
Census census(std::uint64_t from, std::uint64_t n, TotientSource const& source, ProgressFn const& progress = {},
              std::uint64_t first_length = first_recorded_length);

// The census over the segmented sieve: bounded memory for any n, and a
// window's cost is its width and the sieving primes, never the values below it.
Census census_through(std::uint64_t n, ProgressFn const& progress = {});
// On that many worker threads; 0: on the calling thread.
Census census_window(std::uint64_t from, std::uint64_t n, ProgressFn const& progress = {}, unsigned threads = 0);

// How a run follows and continues its census: progress, where an earlier
// run left off, and a look at each merged record (as in CensusRun).
struct CensusHooks {
  ProgressFn progress;
  CensusRecord const* resume = nullptr; // not owned
  std::function<void(CensusRecord const& merged)> watch;
};

// The census of a task on that many worker threads (0: the calling thread).
Census census_task(CensusTask const& task, CensusHooks const& hooks = {}, unsigned threads = 0);

// What census_task(task, .., threads) takes at its peak, beyond what the
// process holds when it starts: the bytes it allocates (composed of what
// each allocating part says it allocates), the worker threads it starts,
// and the chunks they share.
struct CensusBudget {
  std::uint64_t bytes = 0;
  std::uint64_t workers = 0;
  std::uint64_t chunks = 0;
};
CensusBudget census_budget(CensusTask const& task, unsigned threads = 1);
// The chunks a census of the task (from <= n) starts with on that many workers.
ChunkPlan census_chunk_plan(CensusTask const& task, unsigned workers);
// The longest length a census of the task records, for its budget.
std::uint64_t longest_recorded_length(CensusTask const& task);
std::uint64_t census_memory(CensusTask const& task, unsigned threads = 1);
std::uint64_t census_memory(std::uint64_t from, std::uint64_t n, unsigned threads = 1);

// F(n) from a totient table covering indices 0..n (entry 0 is never read),
// the census over one segment. A table shorter than that is never read past
// its end: blocks beyond it count as missing.
FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n);

} // namespace orvane
