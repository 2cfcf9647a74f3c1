// A list of jobs 0, ..., count − 1 farmed out across the ranks of an MPI
// job, each result coming back to rank 0 as text. Rank 0 hands the indices
// out one at a time to its own workers and, from a thread of messages, to
// every other rank's; another rank asks for as many indices as it has
// workers, and sends each result with which it asks for the next. Only that
// thread of messages calls MPI on a rank while the workers run, and its
// waits poll, leaving the cores to the work. Cost: a message of a few
// longs for each index handed out, and one of the result's text.
#pragma once

#include <mpi.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace frontier {

// The tags of one kind of farm: a rank's first request (how many workers
// it has), a result with the request for the next index, and rank 0's answer.
struct FarmTags {
  int ask, result, give;
};

// The next index for a worker, or nothing when it is to end.
using NextIndex = std::function<std::optional<std::size_t>()>;

// Rank 0's side. `work_here` runs this rank's workers on the calling thread
// with the indices handed to them; `take_text(text)` takes a result another
// rank sent, on the thread of messages (it may throw, which ends the job);
// `stopped()` ends the handing out early (every rank's workers then end as
// their indices run out). `on_messages` and `off_messages` run on the thread
// of messages, first and last (for what a thread needs set up, PARI's stack).
struct FarmOut {
  std::function<void(NextIndex const& next)> work_here;
  std::function<void(std::string const& text)> take_text;
  std::function<bool()> stopped = [] { return false; };
  std::function<void()> on_messages = [] {};
  std::function<void()> off_messages = [] {};
};
void farm_out(std::size_t count, FarmTags tags, FarmOut const& farm, MPI_Comm comm);

// Another rank's side: `work` runs its `workers` with the indices rank 0
// gives, each result sent back with `send(text)` (from any worker).
using SendResult = std::function<void(std::string text)>;
void farm_in(std::size_t count, FarmTags tags, unsigned workers,
             std::function<void(NextIndex const& next, SendResult const& send)> const& work, MPI_Comm comm);

} // namespace frontier
