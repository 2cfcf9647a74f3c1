// The F(n) census, over the whole range or a window of block ends: chunks
// of block ends swept into records, merged in order, and read out.
#pragma once

#include "census_record.hpp"
#include "chunk_plan.hpp"
#include "progress.hpp"
#include "read_out.hpp"
#include "sources.hpp"
#include "sweep.hpp"

#include <cstdint>
#include <functional>
#include <span>

namespace orvane {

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

// The driver behind census(task, hooks, threads) (<orvane/census.hpp>), with
// every choice a scheduler or a test makes: F, the next length, the first
// cutoffs and the first ends of every pattern, over the blocks that end at
// from..n (from >= 1), from the records of chunks of block ends merged in order.
Census census(std::uint64_t from, std::uint64_t n, CensusRun const& run);

// The fewest block ends of the chunks of first..last for workers, and the
// plan: each chunk places every large sieving prime once and starts, fills
// and merges a record of that many words.
std::uint64_t chunk_floor(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_chunk,
                          std::uint64_t words);
ChunkPlan plan_census_chunks(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_chunk,
                             std::uint64_t words);
// The chunks a census of the task (from <= n) starts with on that many workers.
ChunkPlan census_chunk_plan(CensusTask const& task, unsigned workers);
// The longest length a census of the task records, for its budget.
std::uint64_t longest_recorded_length(CensusTask const& task);

// F(n) from a totient table covering indices 0..n (entry 0 is never read),
// the census over one segment. A table shorter than that is never read past
// its end: blocks beyond it count as missing.
FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n);

} // namespace orvane
