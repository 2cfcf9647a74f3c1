// How a census's block ends are cut into chunks, whose records are computed
// apart and merged in the order of the chunks, and the contract a scheduler
// of those chunks meets (on the calling thread here; on threads or the ranks
// of an MPI job in schedule/).
#pragma once

#include "census_record.hpp"
#include "progress.hpp"

#include <atomic>
#include <cstdint>
#include <functional>

namespace orvane {

// Chunks of the block ends first..last: the first head_count of size ends,
// then the rest of tail_size (shorter, so the workers finish together), or
// all of size ends when head_count is the largest value.
struct ChunkPlan {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t size = 1;
  std::uint64_t head_count = UINT64_MAX;
  std::uint64_t tail_size = 1;

  bool in_tail(std::uint64_t i) const { return head_count != UINT64_MAX && i >= head_count; }
  std::uint64_t count() const {
    if (head_count == UINT64_MAX) return (last - first) / size + 1;
    return head_count + (last - chunk_first(head_count)) / tail_size + 1;
  }
  std::uint64_t chunk_first(std::uint64_t i) const {
    return in_tail(i) ? first + head_count * size + (i - head_count) * tail_size : first + i * size;
  }
  std::uint64_t chunk_last(std::uint64_t i) const {
    std::uint64_t const length = in_tail(i) ? tail_size : size;
    return last - chunk_first(i) < length ? last : chunk_first(i) + (length - 1);
  }
};

// Chunks for workers: enough of them for the workers to share out and for
// progress to move, each at least min_size ends and at most 2^32; with
// several workers, the last as many chunks as there are workers are cut in
// four, so that no worker is left with a whole chunk to sweep alone at the
// end.
ChunkPlan plan_chunks(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_size);

// The record of the block ends first_end..last_end; it adds the values it
// has swept to swept as it goes. Once *cancelled is set (when the run is
// given up, so the record will never be merged) it may stop early with a
// partial record.
using ChunkWork = std::function<CensusRecord(std::uint64_t first_end, std::uint64_t last_end,
                                             std::atomic<std::uint64_t>& swept, std::atomic<bool> const* cancelled)>;

// Whether the record merged so far (the start and the chunks merged in
// order from the first) ends the run: for the census, whether it grows a
// length. Called on the merging thread after each merge, and while it waits
// for the next chunk, a few times a second.
using StopTest = std::function<bool(CensusRecord const& merged)>;

// A look at the record merged so far, before each stop test (to write
// checkpoints, say). Empty: none.
using MergeWatch = std::function<void(CensusRecord const& merged)>;

struct MergedChunks {
  CensusRecord record; // the start and the chunks merged, from the first on
  bool stopped = false;
};

// Runs the chunks and merges their records in order into the start record
// (the record of the ends before the plan's first), until all are merged or
// stop holds for the merged prefix, which watch sees first. Progress counts
// the values swept.
struct ChunkScheduler {
  unsigned workers = 1;
  std::function<MergedChunks(ChunkPlan const&, CensusRecord start, ChunkWork const&, StopTest const&, MergeWatch const&,
                             ProgressFn const&)>
      run;
  // When there is nothing left to run: the stop test's answer for the
  // record as it is, as the process that merges gives it (every process of
  // a job must take the same next step). Empty: the test's own answer.
  std::function<bool(bool stopped)> agree;
};

// The chunks one after another on the calling thread, progress after each.
ChunkScheduler calling_thread_scheduler();

} // namespace orvane
