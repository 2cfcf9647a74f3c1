// orvane-frontier-mpi: orvane-frontier as one rank of an MPI job. Rank 0
// runs the command and prints; with --witnesses, the other ranks search the
// patterns it hands out, and with --bounds or --pattern they bound them
// (every other command runs on rank 0 alone).
#include "commands.hpp"
#include "entry.hpp"
#include "mpi_bounds.hpp"
#include "mpi_witnesses.hpp"

#include <mpi.h>

#include <cstdio>
#include <memory>

namespace {

frontier::Launch mpi_launch(MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  auto shared = std::make_shared<bool>(false); // whether rank 0 has sent the patterns of --witnesses
  frontier::Launch launch;
  launch.program = "orvane-frontier-mpi";
  launch.speaks = rank == 0;
  launch.witnesses = frontier::mpi_witnesses(comm, shared);
  launch.bounds = frontier::mpi_bounds(comm);
  launch.serve = [comm](frontier::Options const& options, std::vector<std::uint32_t> const& primes) {
    if (frontier::is_bounds_command(options)) {
      frontier::BoundWorkers workers(primes, options.threads);
      frontier::serve_bounds(comm, workers);
      return;
    }
    frontier::serve_witnesses(comm, [&](std::vector<frontier::Ranks> const& todo) {
      return frontier::witness_searcher(options, primes, todo);
    });
  };
  launch.finish = [comm, shared](frontier::Options const& options) {
    if (options.witnesses != 0 && !*shared) frontier::share_no_patterns(comm);
    if (frontier::is_bounds_command(options)) frontier::end_bounds(comm);
  };
  launch.abort = [comm] { MPI_Abort(comm, 1); };
  return launch;
}

} // namespace

int main(int argc, char** argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
  // Each rank searches on threads of its own, and one thread at a time calls
  // MPI: the main thread, or while a search runs, the thread of its messages.
  if (provided < MPI_THREAD_SERIALIZED) {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    if (rank == 0)
      std::fputs("orvane-frontier: error: this MPI library does not allow a rank to run threads\n", stderr);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  int const status = frontier::main_entry(argc, argv, mpi_launch(MPI_COMM_WORLD));
  MPI_Finalize();
  return status;
}
