// --bounds across the ranks of an MPI job. Rank 0 broadcasts each job as
// text (a line of its count, length, node budget and whether in
// logarithms, then a line for each pattern: its ranks and its reach), hands
// the patterns' indices out one at a time to each worker of every rank (its
// own threads' included) and takes each bound as it comes; another rank
// asks for as many patterns as it has threads, bounds them, and sends each
// bound (its line of JSON, as the journal of --resume holds it) with which
// it asks for the next. A job of no patterns ends the service. Only one
// thread of a rank calls MPI: a thread of its own, while the bounds run on
// the others. Cost: the job on every rank (k + 1 numbers a pattern), a
// message of a few hundred bytes a bound, and a supply in logarithms made
// on every rank that bounds in logarithms (10 s of two threads, 11 MB).
#include "mpi_bounds.hpp"

#include "bounds_journal.hpp"
#include "json_value.hpp"
#include "mpi_messages.hpp"
#include "report.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace frontier {

namespace {

constexpr int ask_tag = 11;    // a rank's first request in a job: how many workers it has
constexpr int result_tag = 12; // a bound, and the request for the next pattern
constexpr int give_tag = 13;   // rank 0's answer: indices of patterns, or none_left
constexpr long none_left = -1;

std::string job_text(BoundsJob const& job) {
  std::ostringstream text;
  std::size_t const k = job.patterns.empty() ? 0 : job.patterns.front().size();
  text << job.patterns.size() << ' ' << k << ' ' << job.node_limit << ' ' << job.in_logarithms << ' '
       << !job.reaches.empty() << '\n';
  for (std::size_t i = 0; i < job.patterns.size(); ++i) {
    for (unsigned r : job.patterns[i]) text << r << ' ';
    text << (job.reaches.empty() ? std::string("0") : job.reaches[i].get_str()) << '\n';
  }
  return text.str();
}

BoundsJob job_of(std::string const& text) {
  std::istringstream in(text);
  std::size_t count = 0, k = 0;
  bool reaches = false;
  BoundsJob job;
  in >> count >> k >> job.node_limit >> job.in_logarithms >> reaches;
  job.patterns.assign(count, Ranks(k));
  for (std::size_t i = 0; i < count; ++i) {
    for (unsigned& r : job.patterns[i]) in >> r;
    std::string reach;
    in >> reach;
    if (reaches) job.reaches.emplace_back(reach);
  }
  if (!in) throw std::runtime_error("rank 0 sent a job that cannot be read");
  return job;
}

// "i <the bound's JSON>"
std::string result_text(std::size_t i, Ranks const& ranks, PatternBound const& bound) {
  return std::to_string(i) + " " + bound_json(ranks, bound);
}

std::pair<std::size_t, PatternBound> read_result(std::string const& text, BoundsJob const& job) {
  auto const wrong = [](std::string const& why) { return std::runtime_error("a rank sent a bound " + why); };
  std::size_t const space = text.find(' ');
  std::size_t i = 0;
  std::istringstream head(text.substr(0, space));
  if (space == std::string::npos || !(head >> i) || i >= job.patterns.size()) throw wrong("that cannot be read");
  auto json = parse_json(text.substr(space + 1));
  if (auto* why = std::get_if<std::string>(&json)) throw wrong("that cannot be read: " + *why);
  auto read = bound_of_json(std::get<JsonValue>(json), job.patterns[i].size());
  if (auto* why = std::get_if<std::string>(&read)) throw wrong("that cannot be read: " + *why);
  auto& [ranks, bound] = std::get<std::pair<Ranks, PatternBound>>(read);
  if (ranks != job.patterns[i]) throw wrong("of another order");
  return {i, std::move(bound)};
}

// Rank 0's side of one job: hands out indices to its own workers (on this
// thread) and, from a thread of messages, to the other ranks'.
void farm_out(BoundsJob const& job, BoundWorkers& workers, BoundTaker const& take, MPI_Comm comm) {
  int ranks = 1;
  MPI_Comm_size(comm, &ranks);
  std::mutex mutex; // the next index, and take
  std::size_t next = 0;
  auto hand_out = [&]() -> std::optional<std::size_t> {
    std::lock_guard const lock(mutex);
    if (next == job.patterns.size()) return std::nullopt;
    return next++;
  };
  auto take_one = [&](std::size_t i, PatternBound bound) {
    std::lock_guard const lock(mutex);
    take(i, std::move(bound));
  };
  std::thread messages([&] {
    try {
      int asking = ranks - 1; // ranks that have not yet asked
      long open = 0;          // patterns out on other ranks
      while (asking > 0 || open > 0) {
        MPI_Status const status = wait_for_message(MPI_ANY_SOURCE, MPI_ANY_TAG, comm);
        std::string const text = receive_text(status, comm);
        long wanted = 1;
        if (status.MPI_TAG == ask_tag) {
          --asking;
          wanted = std::stol(text);
        } else {
          auto [i, bound] = read_result(text, job);
          take_one(i, std::move(bound));
          --open;
        }
        std::vector<long> give;
        for (long slot = 0; slot < wanted; ++slot) {
          std::optional<std::size_t> const i = hand_out();
          give.push_back(i ? static_cast<long>(*i) : none_left);
          open += i ? 1 : 0;
        }
        MPI_Send(give.data(), static_cast<int>(give.size()), MPI_LONG, status.MPI_SOURCE, give_tag, comm);
      }
    } catch (...) {
      abort_job(comm, failure_text(std::current_exception()));
    }
  });
  try {
    workers.run(job, hand_out, take_one);
  } catch (...) {
    abort_job(comm, failure_text(std::current_exception()));
  }
  messages.join();
}

// Another rank's side of one job: its workers take the indices rank 0
// gives, and a thread of messages sends each bound back.
void farm_in(BoundsJob const& job, BoundWorkers& workers, MPI_Comm comm) {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::optional<std::size_t>> inbox; // an index, or none for a worker to end
  std::deque<std::string> outbox;               // bounds to send
  auto next = [&]() -> std::optional<std::size_t> {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !inbox.empty(); });
    std::optional<std::size_t> const i = inbox.front();
    inbox.pop_front();
    return i;
  };
  auto found = [&](std::size_t i, PatternBound bound) {
    std::string text = result_text(i, job.patterns[i], bound);
    std::lock_guard const lock(mutex);
    outbox.push_back(std::move(text));
    changed.notify_all();
  };
  std::thread messages([&] {
    try {
      long open = 0; // patterns given to this rank, their bounds not yet sent
      auto receive_given = [&] {
        MPI_Status const status = wait_for_message(0, give_tag, comm);
        int count = 0;
        MPI_Get_count(&status, MPI_LONG, &count);
        std::vector<long> given(static_cast<std::size_t>(count));
        MPI_Recv(given.data(), count, MPI_LONG, 0, give_tag, comm, MPI_STATUS_IGNORE);
        std::lock_guard const lock(mutex);
        for (long i : given) {
          if (i != none_left && static_cast<std::size_t>(i) >= job.patterns.size())
            throw std::runtime_error("rank 0 gave a pattern outside the job");
          inbox.push_back(i == none_left ? std::nullopt : std::optional(static_cast<std::size_t>(i)));
          open += i == none_left ? 0 : 1;
        }
        changed.notify_all();
      };
      send_text(std::to_string(workers.threads()), 0, ask_tag, comm);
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
        send_text(text, 0, result_tag, comm);
        receive_given();
      }
    } catch (...) {
      abort_job(comm, failure_text(std::current_exception()));
    }
  });
  try {
    workers.run(job, next, found);
  } catch (...) {
    abort_job(comm, failure_text(std::current_exception()));
  }
  messages.join();
}

} // namespace

BoundsScheduler mpi_bounds(MPI_Comm comm) {
  return [comm](BoundsJob const& job, BoundWorkers& workers, BoundTaker const& take) {
    if (job.patterns.empty()) return; // an empty job would end the other ranks' service
    std::string text = job_text(job);
    broadcast_text(text, comm);
    farm_out(job, workers, take, comm);
  };
}

void end_bounds(MPI_Comm comm) {
  std::string text = job_text(BoundsJob{});
  broadcast_text(text, comm);
}

void serve_bounds(MPI_Comm comm, BoundWorkers& workers) {
  for (;;) {
    std::string text;
    broadcast_text(text, comm);
    BoundsJob const job = job_of(text);
    if (job.patterns.empty()) return;
    farm_in(job, workers, comm);
  }
}

} // namespace frontier
