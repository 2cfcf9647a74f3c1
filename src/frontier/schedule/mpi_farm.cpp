// Jobs farmed out across ranks (see mpi_farm.hpp): rank 0 keeps the next
// index under a lock shared by its workers and its thread of messages;
// another rank keeps an inbox of indices and an outbox of results between
// its workers and its thread of messages. Memory: the results not yet sent,
// one a worker at most.
#include "mpi_farm.hpp"

#include "mpi_messages.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace frontier {

namespace {

constexpr long none_left = -1;

} // namespace

void farm_out(std::size_t count, FarmTags tags, FarmOut const& farm, MPI_Comm comm) {
  int ranks = 1;
  MPI_Comm_size(comm, &ranks);
  std::mutex mutex; // the next index
  std::size_t next = 0;
  NextIndex const hand_out = [&]() -> std::optional<std::size_t> {
    std::lock_guard const lock(mutex);
    if (next == count || farm.stopped()) return std::nullopt;
    return next++;
  };
  std::thread messages([&] {
    farm.on_messages();
    try {
      int asking = ranks - 1; // ranks that have not yet asked
      long open = 0;          // indices out on other ranks
      while (asking > 0 || open > 0) {
        MPI_Status const status = wait_for_message(MPI_ANY_SOURCE, MPI_ANY_TAG, comm);
        std::string const text = receive_text(status, comm);
        long wanted = 1;
        if (status.MPI_TAG == tags.ask) {
          --asking;
          wanted = std::stol(text);
        } else {
          farm.take_text(text);
          --open;
        }
        std::vector<long> give;
        for (long slot = 0; slot < wanted; ++slot) {
          std::optional<std::size_t> const i = hand_out();
          give.push_back(i ? static_cast<long>(*i) : none_left);
          open += i ? 1 : 0;
        }
        MPI_Send(give.data(), static_cast<int>(give.size()), MPI_LONG, status.MPI_SOURCE, tags.give, comm);
      }
    } catch (...) {
      abort_job(comm, failure_text(std::current_exception()));
    }
    farm.off_messages();
  });
  try {
    farm.work_here(hand_out);
  } catch (...) {
    abort_job(comm, failure_text(std::current_exception()));
  }
  messages.join();
}

void farm_in(std::size_t count, FarmTags tags, unsigned workers,
             std::function<void(NextIndex const& next, SendResult const& send)> const& work, MPI_Comm comm) {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::optional<std::size_t>> inbox; // an index, or none for a worker to end
  std::deque<std::string> outbox;               // results to send
  NextIndex const next = [&]() -> std::optional<std::size_t> {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !inbox.empty(); });
    std::optional<std::size_t> const i = inbox.front();
    inbox.pop_front();
    return i;
  };
  SendResult const send = [&](std::string text) {
    std::lock_guard const lock(mutex);
    outbox.push_back(std::move(text));
    changed.notify_all();
  };
  std::thread messages([&] {
    try {
      long open = 0; // indices given to this rank, their results not yet sent
      auto receive_given = [&] {
        MPI_Status const status = wait_for_message(0, tags.give, comm);
        int size = 0;
        MPI_Get_count(&status, MPI_LONG, &size);
        std::vector<long> given(static_cast<std::size_t>(size));
        MPI_Recv(given.data(), size, MPI_LONG, 0, tags.give, comm, MPI_STATUS_IGNORE);
        std::lock_guard const lock(mutex);
        for (long i : given) {
          if (i != none_left && (i < 0 || static_cast<std::size_t>(i) >= count))
            throw std::runtime_error("rank 0 gave an index outside the job");
          inbox.push_back(i == none_left ? std::nullopt : std::optional(static_cast<std::size_t>(i)));
          open += i == none_left ? 0 : 1;
        }
        changed.notify_all();
      };
      send_text(std::to_string(workers), 0, tags.ask, comm);
      receive_given();
      while (open > 0) {
        std::string text;
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return !outbox.empty(); });
          text = std::move(outbox.front());
          outbox.pop_front();
          --open;
        }
        send_text(text, 0, tags.result, comm);
        receive_given();
      }
    } catch (...) {
      abort_job(comm, failure_text(std::current_exception()));
    }
  });
  try {
    work(next, send);
  } catch (...) {
    abort_job(comm, failure_text(std::current_exception()));
  }
  messages.join();
}

} // namespace frontier
