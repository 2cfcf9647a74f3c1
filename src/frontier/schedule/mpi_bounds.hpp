// --bounds and --pattern across the ranks of an MPI job.
#pragma once

#include "bounds_table.hpp"

#include <mpi.h>

namespace frontier {

// Rank 0's scheduler: it sends each job (the patterns, their reaches, the
// node budget, whether in logarithms) to every rank and hands the
// patterns out, one at a time, to the workers of every rank, its own
// included; each bound comes back as its line of JSON.
BoundsScheduler mpi_bounds(MPI_Comm comm);

// On rank 0 once its bounds are done, or when a file ended the command
// before any job went out: tells the other ranks there is no job left.
void end_bounds(MPI_Comm comm);

// Another rank: takes each job rank 0 sends, bounds the patterns it hands
// out on `workers` and sends each bound back, until there is no job left.
void serve_bounds(MPI_Comm comm, BoundWorkers& workers);

} // namespace frontier
