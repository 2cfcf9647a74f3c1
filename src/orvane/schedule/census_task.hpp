// The way in to a census: a task (what is counted), hooks (progress, where
// an earlier run left off, a look at each merged record), and the threads
// it runs on; and what it will take.
#pragma once

#include "census.hpp"
#include "threads.hpp"

#include <cstdint>
#include <functional>

namespace orvane {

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
std::uint64_t census_memory(CensusTask const& task, unsigned threads = 1);
std::uint64_t census_memory(std::uint64_t from, std::uint64_t n, unsigned threads = 1);

} // namespace orvane
