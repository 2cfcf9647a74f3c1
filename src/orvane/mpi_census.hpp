// The census across the ranks of an MPI job: rank 0 hands out chunks of
// block ends, every rank counts them on its own threads, and rank 0 merges
// the records and speaks for the job.
#pragma once

#include "chunk_schedule.hpp"
#include "run.hpp"

#include <mpi.h>

namespace orvane {

// The chunks handed out by rank 0 of the communicator to every rank, each
// counting its chunks on this many threads.
ChunkScheduler mpi_scheduler(MPI_Comm comm, unsigned threads);

// How orvane-mpi runs on this rank of MPI_COMM_WORLD.
Launch mpi_launch();

} // namespace orvane
