// The census across the ranks of an MPI job: rank 0 hands out chunks of
// block ends, every rank counts them on its own threads, and rank 0 merges
// the records.
#pragma once

#include "chunk_plan.hpp"

#include <mpi.h>

#include <cstdint>
#include <string>

namespace orvane {

// The chunks handed out by rank 0 of the communicator to every rank, each
// counting its chunks on this many threads.
ChunkScheduler mpi_scheduler(MPI_Comm comm, unsigned threads);

// Chunks rank 0 hands out past the first not merged: two a rank.
std::uint64_t records_ahead(int ranks);

// Ends the whole job from this rank's main thread, the one that calls MPI,
// with one message from this rank.
[[noreturn]] void abort_job(MPI_Comm comm, std::string const& message);

// The failure being handled (inside a catch), in words.
std::string failure_text();

} // namespace orvane
