// The F(n) census: the block ends from..n cut into chunks, each swept into
// a record (sweep.cpp) by a scheduler, the records merged in order, and
// the merged record read out (read_out.cpp).
//
// Lengths. K starts at 5 (or the longest length the counting bound admits),
// which covers every F(n) + 1 within reach: F(10^10) = 4. Should length K
// complete while K + 1 is still within the counting bound, K grows by one and
// the prefix swept so far is swept again for it, a prefix that ends at a
// first cutoff, so far below n.
//
// Cost: that of the sweeps; memory: the records the scheduler holds, each
// 8 bytes per pattern of lengths 1..K (1.3 KB for K = 5), and the sweeps'.
#include "census.hpp"

#include "sieving_primes.hpp"

#include <algorithm>

namespace orvane {

// The fewest block ends in a chunk: each chunk places every large sieving
// prime at its first multiple, one division and one scattered write each,
// and starts, fills and merges a record, one pass over its words; so a chunk
// is at least 32 ends for each prime (8 at the end of a run, where chunks
// are cut in four; 8 throughout was 7% slower on one thread at 10^15) and 16
// for each word, as long as every worker still gets a chunk.
std::uint64_t chunk_floor(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_chunk,
                          std::uint64_t words) {
  std::uint64_t const share = (last - first) / std::max(workers, 1u) + 1;
  return std::max(min_chunk, std::min(std::max(32 * large_prime_bound(last), 16 * words), share));
}

ChunkPlan plan_census_chunks(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_chunk,
                             std::uint64_t words) {
  return plan_chunks(first, last, workers, chunk_floor(first, last, workers, min_chunk, words));
}

std::uint64_t starting_length(std::uint64_t from, std::uint64_t n, std::uint64_t first_length, std::uint64_t lengths) {
  std::uint64_t const first = std::max<std::uint64_t>(from, 1);
  std::uint64_t K = 1;
  while (K < first_length && within_counting_bound(K + 1, first, n)) ++K;
  return std::max(K, lengths);
}

Census census(std::uint64_t from, std::uint64_t n, CensusRun const& run) {
  std::uint64_t const first = std::max<std::uint64_t>(from, 1);
  std::uint64_t K = run.resume ? run.resume->lengths.size() : starting_length(first, n, run.first_length, run.lengths);
  // No block ends in range (n = 0, or from past n, or no values): every
  // length asked for is read from an empty record.
  std::uint64_t const last = std::min(n, run.values_last);
  if (first > last) return census_of_record(empty_record(first, first - 1, K, run.counts), first, n, run.lengths);
  TotientSource const source =
      run.source ? run.source : shared_sieve_source(first > longest_length ? first - longest_length : 0, n);
  ChunkScheduler const scheduler = run.scheduler.run ? run.scheduler : calling_thread_scheduler();
  bool resuming = run.resume != nullptr;
  for (;;) {
    // The record so far: where a checkpoint left off, or nothing.
    CensusRecord start = resuming ? *run.resume : empty_record(first, first - 1, K, run.counts);
    resuming = false;
    ChunkWork const work = [&](std::uint64_t first_end, std::uint64_t last_end, std::atomic<std::uint64_t>& swept,
                               std::atomic<bool> const* cancelled) {
      return record_blocks(source, first_end, last_end, K, run.counts, &swept, cancelled);
    };
    // The census grows a length when length K is complete while K + 1 is
    // admitted; the run's own watch (the checkpoints) sees every merged record.
    StopTest const grows = [&](CensusRecord const& merged) {
      LengthRecord const& top = merged.lengths.back();
      return top.seen == top.total && within_counting_bound(K + 1, first, n);
    };
    MergedChunks merged;
    if (start.last >= last) { // nothing left to sweep
      if (run.watch) run.watch(start);
      merged.stopped = scheduler.agree ? scheduler.agree(grows(start)) : grows(start);
      merged.record = std::move(start);
    } else {
      std::uint64_t const begin = start.last + 1;
      ChunkPlan const plan = run.chunk_size ? ChunkPlan{begin, last, run.chunk_size}
                                            : plan_census_chunks(begin, last, scheduler.workers, run.min_chunk,
                                                                 record_words(K, run.counts));
      // Progress counts the ends swept before too.
      ProgressFn progress;
      if (run.progress)
        progress = [&](std::uint64_t done, std::uint64_t) { run.progress(done + (begin - first), last - first + 1); };
      merged = scheduler.run(plan, std::move(start), work, grows, run.watch, progress);
    }
    if (!merged.stopped) return census_of_record(merged.record, first, n, run.lengths);
    ++K; // and sweep again from the start, so far only up to a first cutoff
  }
}

ChunkPlan census_chunk_plan(CensusTask const& task, unsigned workers) {
  std::uint64_t const first = std::max<std::uint64_t>(task.from, 1);
  std::uint64_t const K = starting_length(first, task.n, first_recorded_length, task.lengths);
  return plan_census_chunks(first, task.n, std::max(workers, 1u), CensusRun{}.min_chunk, record_words(K, task.counts));
}

std::uint64_t longest_recorded_length(CensusTask const& task) {
  // One more than the first recorded joins when a length completes
  // (F(n) + 1 <= 5 within reach), or those asked.
  return std::max(first_recorded_length + 1, task.lengths);
}

FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n) {
  CensusRun run;
  run.source = table_source(table);
  run.values_last = table.empty() ? 0 : table.size() - 1;
  return census(1, n, run).result;
}

} // namespace orvane
