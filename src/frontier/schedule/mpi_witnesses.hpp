// --witnesses across the ranks of an MPI job.
#pragma once

#include "witness_schedule.hpp"

#include <mpi.h>

#include <memory>

namespace frontier {

// Rank 0's scheduler: it sends the patterns to every rank and hands them
// out, one at a time, to the searches of every rank, its own included.
// *shared is set once the patterns have gone out.
WitnessScheduler mpi_witnesses(MPI_Comm comm, std::shared_ptr<bool> shared);

// On rank 0 when --witnesses ended before its patterns went out (a file
// that cannot be used): tells the other ranks there is nothing to search.
void share_no_patterns(MPI_Comm comm);

// Another rank: receives the patterns, searches those rank 0 hands out with
// the searcher made for them and sends each result back.
void serve_witnesses(MPI_Comm comm, std::function<WitnessSearcher(std::vector<Ranks> const& todo)> const& searcher_for);

} // namespace frontier
