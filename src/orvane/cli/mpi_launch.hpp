// How orvane-mpi runs on this rank of MPI_COMM_WORLD.
#pragma once

#include "run.hpp"

namespace orvane {

Launch mpi_launch();

} // namespace orvane
