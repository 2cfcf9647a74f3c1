// Chunk plans, and the chunks run one after another on the calling thread,
// each record merged into the start record in order, progress after each.
#include "chunk_plan.hpp"

#include <algorithm>

namespace orvane {
namespace {

MergedChunks run_here(ChunkPlan const& plan, CensusRecord start, ChunkWork const& work, StopTest const& stop,
                      MergeWatch const& watch, ProgressFn const& progress) {
  MergedChunks out{std::move(start)};
  std::atomic<std::uint64_t> swept{0};
  std::uint64_t const total = plan.last - plan.first + 1;
  for (std::uint64_t i = 0; i < plan.count(); ++i) {
    merge_into(out.record, work(plan.chunk_first(i), plan.chunk_last(i), swept, nullptr));
    if (progress) progress(plan.chunk_last(i) - plan.first + 1, total);
    if (watch) watch(out.record);
    if (stop(out.record)) {
      out.stopped = true;
      break;
    }
  }
  return out;
}

} // namespace

ChunkPlan plan_chunks(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_size) {
  std::uint64_t const width = last - first; // one less than the number of ends
  std::uint64_t size = width / (std::uint64_t{workers} * 64) + 1;
  size = std::clamp<std::uint64_t>(size, std::min<std::uint64_t>(min_size, std::uint64_t{1} << 32),
                                   std::uint64_t{1} << 32);
  ChunkPlan plan{first, last, size};
  std::uint64_t const count = plan.count();
  if (workers > 1 && size >= 4 && count > 2 * std::uint64_t{workers}) {
    plan.head_count = count - workers;
    plan.tail_size = size / 4;
  }
  return plan;
}

ChunkScheduler calling_thread_scheduler() { return ChunkScheduler{1, run_here, {}}; }

} // namespace orvane
