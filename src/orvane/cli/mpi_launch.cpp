// orvane-mpi's launch: every rank parses the same arguments and counts, rank
// 0 speaks for the job, and a refusal on any rank is said once.
#include "mpi_launch.hpp"

#include "census_task.hpp"
#include "mpi_schedule.hpp"

#include <mpi.h>

#include <algorithm>
#include <optional>
#include <string>

namespace orvane {
namespace {

constexpr int refusal_tag = 3; // the words of a rank's refusal, to rank 0

Census mpi_census(CensusTask const& task, CensusHooks const& hooks, unsigned threads) {
  CensusRun run;
  run.progress = hooks.progress;
  run.watch = hooks.watch;
  run.resume = hooks.resume;
  // Rank 0 read where an earlier run left off; every rank plans the same
  // chunks from there, with the same lengths (only rank 0 merges records).
  std::uint64_t resume[3] = {run.resume != nullptr, 0, 0};
  if (run.resume) resume[1] = run.resume->lengths.size(), resume[2] = run.resume->last;
  MPI_Bcast(resume, 3, MPI_UINT64_T, 0, MPI_COMM_WORLD);
  std::optional<CensusRecord> placeholder;
  if (resume[0] && !run.resume) {
    placeholder = empty_record(std::max<std::uint64_t>(task.from, 1), resume[2], resume[1], task.counts);
    run.resume = &*placeholder;
  }
  run.lengths = task.lengths;
  run.counts = task.counts;
  run.scheduler = mpi_scheduler(MPI_COMM_WORLD, threads);
  return census(task.from, task.n, run);
}

// A rank's census, and the records a chunk's words carry (about twice a
// record when dense: number and first end, number and count); rank 0 also
// counts its own chunks on a thread of their own, and holds the records
// handed out past the first not merged, two a rank at most.
CensusBudget mpi_budget(CensusTask const& task, unsigned threads) {
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  CensusBudget budget = census_budget(task, threads);
  std::uint64_t const record = record_memory(longest_recorded_length(task), task.counts);
  budget.bytes += 2 * record + 64;
  if (rank == 0) {
    budget.bytes += records_ahead(ranks) * (record + 2 * record);
    budget.workers += 1;
  }
  return budget;
}

// The first rank that refused, if any; its words go to rank 0.
std::optional<std::string> any_refusal(std::optional<std::string> const& own) {
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  int const mine = own ? rank : ranks;
  int first = ranks;
  MPI_Allreduce(&mine, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  if (first == ranks) return std::nullopt;
  if (first == 0) return own ? own : std::optional<std::string>("rank 0 refused");
  if (rank == first) {
    std::string const text = *own + " on rank " + std::to_string(rank);
    MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, 0, refusal_tag, MPI_COMM_WORLD);
    return text;
  }
  if (rank != 0) return std::string("refused on rank ") + std::to_string(first);
  MPI_Status status;
  MPI_Probe(first, refusal_tag, MPI_COMM_WORLD, &status);
  int length = 0;
  MPI_Get_count(&status, MPI_CHAR, &length);
  std::string text(static_cast<std::size_t>(length), '\0');
  MPI_Recv(text.data(), length, MPI_CHAR, first, refusal_tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  return text;
}

} // namespace

Launch mpi_launch() {
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  Launch launch;
  launch.engine = CensusEngine{mpi_census, mpi_budget};
  launch.speaks = rank == 0;
  launch.mpi = true;
  launch.any_refusal = any_refusal;
  return launch;
}

} // namespace orvane
