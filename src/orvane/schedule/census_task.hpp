// The way in to a census (declared in <orvane/census.hpp>): a task, hooks
// and the threads it runs on; and what it will take.
#pragma once

#include "census.hpp"
#include "threads.hpp"

#include <cstdint>
#include <functional>

namespace orvane {

// What census(task, .., threads) takes at its peak, beyond what the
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
