// The messages of the frontier's MPI schedulers: texts and lists of
// indices between rank 0 and the others, waited for by polling (so that a
// rank's waiting thread leaves its cores to the searches), and the end of
// the whole job on a failure.
#pragma once

#include <mpi.h>

#include <exception>
#include <string>

namespace frontier {

// Waits, polling every few milliseconds, for a message from `source` (or
// MPI_ANY_SOURCE) with `tag` (or MPI_ANY_TAG).
MPI_Status wait_for_message(int source, int tag, MPI_Comm comm);

// The text of the message `status` announced.
std::string receive_text(MPI_Status const& status, MPI_Comm comm);

void send_text(std::string const& text, int to, int tag, MPI_Comm comm);

// A text from rank 0 to every rank (each rank's `text` is replaced by it).
void broadcast_text(std::string& text, MPI_Comm comm);

// What a failure says, for the line that ends the job.
std::string failure_text(std::exception_ptr const& failure);

// Prints "orvane-frontier: error: <message> (rank r)" and ends every rank.
[[noreturn]] void abort_job(MPI_Comm comm, std::string const& message);

} // namespace frontier
