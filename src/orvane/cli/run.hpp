// The census program's entry: arguments in, report out.
#pragma once

#include "census_task.hpp"
#include "progress.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// How a run computes the census of a task on some threads, and the memory
// and threads that takes beyond what the process holds at its start.
struct CensusEngine {
  Census (*run)(CensusTask const& task, CensusHooks const& hooks, unsigned threads);
  CensusBudget (*budget)(CensusTask const& task, unsigned threads);
};

// The segmented census.
inline constexpr CensusEngine segmented_census{census, census_budget};

// How the program runs among others: alone, or as one rank of an MPI job,
// where every rank parses the same arguments and counts, and one speaks.
struct Launch {
  CensusEngine engine = segmented_census;
  bool speaks = true; // writes the report, the messages and the progress
  bool mpi = false;   // one rank of an MPI job (said by --version)
  // Whether any process of the job refused the census for its memory, and
  // which refusal the speaker says (its own, or another's).
  std::optional<std::string> (*any_refusal)(std::optional<std::string> const& own) = nullptr;
};

// Exit statuses: 0 success, 1 a run that could not finish (memory, output),
// 2 a usage error.
int main_entry(int argc, char const* const* argv, Launch const& launch = {});

} // namespace orvane
