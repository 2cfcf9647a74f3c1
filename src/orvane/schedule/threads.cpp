// Threads as a scheduler of chunks. Each worker takes the next chunk in
// turn and computes its record alone, at most chunks_ahead(threads) past the
// first chunk not merged yet, so that records in flight stay few (a record
// of length 10 is 29 MiB). The calling thread, which does no sweeping of its
// own (so one worker is one busy core), merges the records into the start
// record in chunk order as they arrive, tests the merged prefix after each
// merge and while it waits, and shows progress a few times a second from a
// shared count of values swept. Merging is exact, so the result is the same
// for any number of threads.
#include "threads.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// The worker threads of one run, joined when it ends by any path: a merge,
// a progress or stop hook that throws, or a thread that cannot start.
class WorkerPool {
public:
  explicit WorkerPool(std::function<void()> const& cancel) : cancel_(cancel) {}
  WorkerPool(WorkerPool const&) = delete;
  WorkerPool& operator=(WorkerPool const&) = delete;
  ~WorkerPool() { join(); }

  // Starts count workers; when one cannot start, those started are
  // cancelled and joined, and ThreadStartFailure is thrown.
  template <typename Worker> void start(std::uint64_t count, Worker const& worker) {
    threads_.reserve(static_cast<std::size_t>(count)); // one std::thread a worker
    for (std::uint64_t t = 0; t < count; ++t) {
      try {
        threads_.emplace_back(worker);
      } catch (std::system_error const& failure) {
        join();
        throw ThreadStartFailure(failure.code());
      }
    }
  }

  void join() {
    if (threads_.empty()) return;
    cancel_();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

private:
  std::function<void()> cancel_;
  std::vector<std::thread> threads_;
};

MergedChunks run_on_threads(ChunkPlan const& plan, CensusRecord start, ChunkWork const& work, StopTest const& stop,
                            MergeWatch const& watch, ProgressFn const& progress, unsigned threads) {
  std::uint64_t const count = plan.count();
  std::uint64_t const total = plan.last - plan.first + 1;
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> swept{0};
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable arrived;
  std::condition_variable room; // for a worker waiting to run ahead
  std::uint64_t merged = 0;     // chunks merged so far, under the mutex
  std::uint64_t const ahead = chunks_ahead(threads);
  std::map<std::uint64_t, CensusRecord> waiting; // records not merged yet, by chunk
  std::exception_ptr failure;

  auto worker = [&] {
    while (!cancelled) {
      std::uint64_t const i = next++;
      if (i >= count) return;
      {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return cancelled || i < merged + ahead; });
      }
      if (cancelled) return;
      try {
        CensusRecord record = work(plan.chunk_first(i), plan.chunk_last(i), swept, &cancelled);
        std::lock_guard lock(mutex);
        waiting.emplace(i, std::move(record));
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        cancelled = true;
      }
      arrived.notify_one();
    }
  };
  WorkerPool pool([&] {
    {
      std::lock_guard lock(mutex);
      cancelled = true;
    }
    room.notify_all();
  });
  pool.start(workers_started(threads, count), worker);

  MergedChunks out{std::move(start)};
  // Only this thread writes merged, under the mutex that workers read it under.
  while (merged < count && !out.stopped) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, std::chrono::milliseconds(200), [&] { return failure || waiting.contains(merged); });
    if (failure) break;
    if (!waiting.contains(merged)) {
      lock.unlock();
      if (progress) progress(std::min(swept.load(), total), total);
      if (watch) watch(out.record);
      out.stopped = stop(out.record);
      continue;
    }
    CensusRecord record = std::move(waiting.at(merged));
    waiting.erase(merged);
    lock.unlock();
    merge_into(out.record, record);
    if (watch) watch(out.record);
    out.stopped = stop(out.record);
    if (progress) progress(std::min(swept.load(), total), total);
    {
      std::lock_guard relock(mutex);
      ++merged;
    }
    room.notify_all();
  }
  pool.join();
  if (failure) std::rethrow_exception(failure);
  if (progress && !out.stopped) progress(total, total);
  return out;
}

} // namespace

std::uint64_t chunks_ahead(unsigned threads) { return 2 * std::uint64_t{std::max(threads, 1u)}; }

std::uint64_t workers_started(unsigned threads, std::uint64_t chunks) {
  return std::min<std::uint64_t>(std::max(threads, 1u), chunks);
}

std::uint64_t records_held(unsigned threads, std::uint64_t chunks) {
  // In flight or waiting, the one being merged, and the merged one.
  return std::min(chunks, chunks_ahead(threads)) + 2;
}

ThreadStartFailure::ThreadStartFailure(std::error_code code)
    : std::runtime_error("cannot start a worker thread: " + code.message()) {}

ChunkScheduler thread_scheduler(unsigned threads) {
  threads = std::max(threads, 1u);
  auto const run = [threads](ChunkPlan const& plan, CensusRecord start, ChunkWork const& work, StopTest const& stop,
                             MergeWatch const& watch, ProgressFn const& progress) {
    return run_on_threads(plan, std::move(start), work, stop, watch, progress, threads);
  };
  return ChunkScheduler{threads, run, {}};
}

unsigned available_threads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace orvane
