// The census program's entry: arguments in, report out.
#pragma once

#include "compute_f.hpp"
#include "progress.hpp"

#include <cstdint>

namespace orvane {

// How a run computes its census, and the memory that takes besides a few MiB.
struct CensusEngine {
  Census (*run)(std::uint64_t n, ProgressFn const& progress);
  std::uint64_t (*memory_needed)(std::uint64_t n);
};

// The segmented census.
Census run_census_through(std::uint64_t n, ProgressFn const& progress);
std::uint64_t census_memory(std::uint64_t n);
inline constexpr CensusEngine segmented_census{run_census_through, census_memory};

// Exit statuses: 0 success, 1 a run that could not finish (memory, output),
// 2 a usage error.
int main_entry(int argc, char const* const* argv, CensusEngine engine = segmented_census);

} // namespace orvane
