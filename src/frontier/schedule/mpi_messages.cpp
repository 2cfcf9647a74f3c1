// The messages of the frontier's MPI schedulers. Cost: a probe every 5 ms
// while a thread waits; a text is copied once each way.
#include "mpi_messages.hpp"

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <unistd.h>

namespace frontier {

// The probe leaves the message queued, and the returned status carries its actual source and tag
// even when wildcards were given, so the caller can size a buffer and receive exactly that
// message.
MPI_Status wait_for_message(int source, int tag, MPI_Comm comm) {
  for (;;) {
    int pending = 0;
    MPI_Status status;
    MPI_Iprobe(source, tag, comm, &pending, &status);
    if (pending) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string receive_text(MPI_Status const& status, MPI_Comm comm) {
  int count = 0;
  MPI_Get_count(&status, MPI_CHAR, &count);
  // The size comes from the message itself, as send_text sends no terminator.
  std::string text(static_cast<std::size_t>(count), '\0');
  MPI_Recv(text.data(), count, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, comm, MPI_STATUS_IGNORE);
  return text;
}

void send_text(std::string const& text, int to, int tag, MPI_Comm comm) {
  MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, to, tag, comm);
}

// A collective call: every rank of `comm` has to make it, in the same order as its other
// broadcasts. The size goes first so that the others can make room before the text arrives.
void broadcast_text(std::string& text, MPI_Comm comm) {
  unsigned long size = text.size();
  MPI_Bcast(&size, 1, MPI_UNSIGNED_LONG, 0, comm);
  text.resize(size);
  MPI_Bcast(text.data(), static_cast<int>(size), MPI_CHAR, 0, comm);
}

std::string failure_text(std::exception_ptr const& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (std::bad_alloc const&) {
    return "not enough memory";
  } catch (std::exception const& caught) {
    return caught.what();
  } catch (...) {
    return "an unknown failure";
  }
}

void abort_job(MPI_Comm comm, std::string const& message) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  // The line is built whole and handed to a single write, past any stream buffers that the abort
  // might leave unflushed.
  std::string const line = "orvane-frontier: error: " + message + " (rank " + std::to_string(rank) + ")\n";
  ssize_t const ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  MPI_Abort(comm, 1);
  // Keeps the promise of [[noreturn]] should MPI_Abort return.
  std::abort();
}

} // namespace frontier
