// A census across the ranks of an MPI job in which one rank fails on purpose:
//   mpi_faults work R    the chunks counted on rank R run out of memory
//                        (on rank 0: the thread of its own chunks)
//   mpi_faults stop 0    rank 0 runs out of memory as it merges
// The job must end, with one message from the failing rank and a non-zero
// status, never wait for the failed rank forever.
#include "census_task.hpp"
#include "mpi_schedule.hpp"

#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

int main(int argc, char** argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  if (argc != 3) MPI_Abort(MPI_COMM_WORLD, 2);
  std::string const where = argv[1];
  int const failing = std::atoi(argv[2]);
  orvane::TotientSource const sieve = orvane::sieve_source();
  orvane::CensusRun run;
  run.scheduler = orvane::mpi_scheduler(MPI_COMM_WORLD, 1);
  run.chunk_size = 100000;
  run.source = [&](std::uint64_t first, std::uint64_t last, orvane::SegmentConsumer const& consume) {
    if (where == "work" && rank == failing) throw std::bad_alloc();
    sieve(first, last, consume);
  };
  run.watch = [&](orvane::CensusRecord const& merged) {
    if (where == "stop" && rank == failing && merged.last >= merged.first) throw std::bad_alloc();
  };
  // As the program's front end does: a failure that reaches it is said, and
  // the rank ends. The others must not be left waiting for it.
  int status = 0;
  try {
    orvane::census(1, 3000000, run);
  } catch (std::bad_alloc const&) {
    std::fputs("mpi_faults: out of memory\n", stderr);
    status = 1;
  }
  MPI_Finalize();
  return status;
}
