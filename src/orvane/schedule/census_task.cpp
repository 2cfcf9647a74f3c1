// The census of a task on worker threads, and its budget: the bytes it
// allocates, composed of what each allocating part says it allocates (the
// sieve's primes and segments, each worker's sweep, the records the
// scheduler holds, the read-out), and the workers it starts.
#include "census_task.hpp"

#include "totients_through.hpp"

#include <algorithm>

namespace orvane {

Census census(CensusTask const& task, CensusHooks const& hooks, unsigned threads) {
  CensusRun run;
  run.progress = hooks.progress;
  run.resume = hooks.resume;
  run.watch = hooks.watch;
  run.lengths = task.lengths;
  run.counts = task.counts;
  if (threads > 0) run.scheduler = thread_scheduler(threads);
  return census(task.from, task.n, run);
}

std::uint64_t census_memory(std::uint64_t from, std::uint64_t n, unsigned threads) {
  return census_budget(CensusTask{from, n}, threads).bytes;
}

std::uint64_t census_memory(CensusTask const& task, unsigned threads) { return census_budget(task, threads).bytes; }

CensusBudget census_budget(CensusTask const& task, unsigned threads) {
  std::uint64_t const K = longest_recorded_length(task);
  std::uint64_t const first = std::max<std::uint64_t>(task.from, 1);
  if (first > task.n) return {read_out_memory(K, task.counts) + 2 * record_memory(K, task.counts), 0, 0};
  threads = std::max(threads, 1u);
  ChunkPlan const plan = census_chunk_plan(task, threads);
  std::uint64_t const chunks = plan.count();
  auto const workers = static_cast<unsigned>(workers_started(threads, chunks));
  std::uint64_t const first_value = first > longest_length ? first - longest_length : 0;
  // Each worker sweeps a chunk at a time, with its segments; the first
  // sweep finds the sieving primes that all share.
  std::uint64_t const sweep = sweep_memory(0, plan.size + K - 2);
  std::uint64_t sieves = sieving_memory(first_value, task.n, census_segment_size);
  if (!streams_sieving_primes(first_value, task.n))
    sieves += (workers - 1) * shared_sieving_memory(first_value, task.n, census_segment_size);
  // The records the scheduler holds, and one read from a checkpoint.
  std::uint64_t const records = (records_held(workers, chunks) + 1) * record_memory(K, task.counts);
  // The code, stacks and allocator arenas a census touches beyond a run
  // that sweeps nothing: measured at about 300 KiB, and some a worker.
  std::uint64_t const touched = (512u << 10) + workers * (128u << 10);
  return {sieves + workers * sweep + records + read_out_memory(K, task.counts) + touched, workers, chunks};
}

} // namespace orvane
