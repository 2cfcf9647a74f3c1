// --bounds across the ranks of an MPI job. Rank 0 broadcasts each job as
// text (a line of its count, length, node budget and whether in
// logarithms, then a line for each pattern: its ranks and its reach) and
// farms the patterns out (mpi_farm.hpp) to the threads of every rank, its
// own included; each bound comes back as its line of JSON, as the journal
// of --resume holds it. A job of no patterns ends the service. Cost: the job on every rank (k + 1 numbers a pattern), a
// message of a few hundred bytes a bound, and a supply in logarithms made
// on every rank that bounds in logarithms (10 s of two threads, 11 MB).
#include "mpi_bounds.hpp"

#include "bounds_journal.hpp"
#include "json_value.hpp"
#include "mpi_farm.hpp"
#include "mpi_messages.hpp"
#include "report.hpp"

#include <mutex>
#include <sstream>
#include <stdexcept>

namespace frontier {

namespace {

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

constexpr FarmTags bound_tags{11, 12, 13};

// Rank 0's side of one job: its own workers and the other ranks' bound the
// indices handed out; every bound is taken here, one at a time.
void farm_out(BoundsJob const& job, BoundWorkers& workers, BoundTaker const& take, MPI_Comm comm) {
  std::mutex mutex; // take
  BoundTaker const take_one = [&](std::size_t i, PatternBound bound) {
    std::lock_guard const lock(mutex);
    take(i, std::move(bound));
  };
  FarmOut farm;
  farm.work_here = [&](NextIndex const& next) { workers.run(job, next, take_one); };
  farm.take_text = [&](std::string const& text) {
    auto [i, bound] = read_result(text, job);
    take_one(i, std::move(bound));
  };
  frontier::farm_out(job.patterns.size(), bound_tags, farm, comm);
}

// Another rank's side of one job: its workers bound the indices rank 0
// gives and send each bound back.
void farm_in(BoundsJob const& job, BoundWorkers& workers, MPI_Comm comm) {
  frontier::farm_in(
      job.patterns.size(), bound_tags, workers.threads(),
      [&](NextIndex const& next, SendResult const& send) {
        workers.run(job, next,
                    [&](std::size_t i, PatternBound bound) { send(result_text(i, job.patterns[i], bound)); });
      },
      comm);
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
