// orvane-mpi: the census program as one rank of an MPI job.
#include "mpi_launch.hpp"

#include <cstdio>
#include <malloc.h>
#include <mpi.h>

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 64 << 20); // as in orvane: chunk buffers reused, not faulted in anew
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  // Each rank counts on threads of its own, and only its main thread calls MPI.
  if (provided < MPI_THREAD_FUNNELED) {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    if (rank == 0) std::fputs("orvane: error: this MPI library does not allow a rank to run threads\n", stderr);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  int const status = orvane::main_entry(argc, argv, orvane::mpi_launch());
  MPI_Finalize();
  return status;
}
