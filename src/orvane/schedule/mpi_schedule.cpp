// Ranks as a scheduler of chunks. Rank 0 answers each rank's request with
// the next chunk (so faster ranks take more, though none past two chunks a
// rank beyond the first not merged), counts chunks of its own on its
// threads between answers, and merges the records in chunk order; the other
// ranks ask, count the chunk on their threads, send its record with their
// next request, and stop when told there is no more. The record goes as
// 64-bit words (record_to_words), about 1 KB for lengths 1..5. Only the main
// thread of a rank calls MPI.
//
// A failure on any rank (memory, for one) ends the whole job with one
// message from that rank and MPI_Abort.
#include "mpi_schedule.hpp"

#include "census.hpp"
#include "threads.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <future>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

constexpr int request_tag = 1; // a rank's request, with the record of its last chunk
constexpr int assign_tag = 2;  // rank 0's answer: a chunk, or none_left
constexpr std::uint64_t none_left = UINT64_MAX;

} // namespace

std::uint64_t records_ahead(int ranks) { return 2 * static_cast<std::uint64_t>(std::max(ranks, 1)); }

void abort_job(MPI_Comm comm, std::string const& message) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  std::string const line = "orvane: error: " + message + " (rank " + std::to_string(rank) + ")\n";
  ssize_t const ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  MPI_Abort(comm, 1);
  std::abort();
}

std::string failure_text() {
  try {
    throw;
  } catch (std::bad_alloc const&) {
    return "out of memory";
  } catch (std::exception const& failure) {
    return failure.what();
  } catch (...) {
    return "an unknown failure";
  }
}

namespace {

// The record of one chunk, counted in pieces on this rank's threads. It may
// run on a thread of its own, which must not call MPI: a failure goes to
// the caller.
CensusRecord count_chunk(ChunkPlan const& plan, std::uint64_t i, ChunkWork const& work, unsigned threads) {
  // A few pieces a thread: each piece starts a sweep of its own.
  std::uint64_t const width = plan.chunk_last(i) - plan.chunk_first(i);
  ChunkPlan const pieces{plan.chunk_first(i), plan.chunk_last(i),
                         std::max<std::uint64_t>(width / (std::uint64_t{threads} * 2) + 1, std::uint64_t{1} << 20)};
  StopTest const never = [](CensusRecord const&) { return false; };
  std::atomic<std::uint64_t> nothing{0};
  CensusRecord empty = work(pieces.first, pieces.first - 1, nothing, nullptr); // no ends: the empty record
  return thread_scheduler(threads).run(pieces, std::move(empty), work, never, {}, {}).record;
}

void send_words(std::vector<std::uint64_t> const& words, int to, int tag, MPI_Comm comm) {
  MPI_Send(words.data(), static_cast<int>(words.size()), MPI_UINT64_T, to, tag, comm);
}

std::vector<std::uint64_t> receive_words(int from, int tag, MPI_Comm comm, int* source = nullptr) {
  MPI_Status status;
  MPI_Probe(from, tag, comm, &status);
  int count = 0;
  MPI_Get_count(&status, MPI_UINT64_T, &count);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(count));
  MPI_Recv(words.data(), count, MPI_UINT64_T, status.MPI_SOURCE, tag, comm, MPI_STATUS_IGNORE);
  if (source) *source = status.MPI_SOURCE;
  return words;
}

// A rank other than 0: ask, count, send, until none is left.
void count_for_rank_0(ChunkPlan const& plan, ChunkWork const& work, unsigned threads, MPI_Comm comm) {
  std::vector<std::uint64_t> request = {none_left}; // no chunk counted yet
  for (;;) {
    send_words(request, 0, request_tag, comm);
    std::uint64_t i = none_left;
    MPI_Recv(&i, 1, MPI_UINT64_T, 0, assign_tag, comm, MPI_STATUS_IGNORE);
    if (i == none_left) return;
    request = {i};
    std::vector<std::uint64_t> const words = record_to_words(count_chunk(plan, i, work, threads));
    request.insert(request.end(), words.begin(), words.end());
  }
}

// Rank 0: hands out chunks, counts its own, merges in order.
MergedChunks hand_out_and_merge(ChunkPlan const& plan, CensusRecord start, ChunkWork const& work, StopTest const& stop,
                                MergeWatch const& watch, ProgressFn const& progress, unsigned threads, MPI_Comm comm,
                                int ranks) {
  std::uint64_t const count = plan.count();
  std::uint64_t const total = plan.last - plan.first + 1;
  std::uint64_t next = 0, merged = 0;
  std::map<std::uint64_t, CensusRecord> waiting;
  MergedChunks out{std::move(start)};
  int ranks_done = 1; // rank 0 itself is not told
  std::future<CensusRecord> own;
  std::uint64_t own_chunk = none_left;
  auto more = [&] { return next < count && !out.stopped; };
  // Records wait for the ones before them: chunks are handed out at most two
  // a rank past the first not merged, and a rank that asks beyond that
  // waits for its answer, so a slow rank cannot pile records up at rank 0.
  std::uint64_t const ahead = records_ahead(ranks);
  auto within_reach = [&] { return !more() || next - merged < ahead; };
  std::vector<int> deferred; // ranks that asked and wait for an answer
  auto answer = [&](int source) {
    std::uint64_t const chunk = more() ? next++ : none_left;
    ranks_done += chunk == none_left;
    MPI_Send(&chunk, 1, MPI_UINT64_T, source, assign_tag, comm);
  };
  auto last_look = std::chrono::steady_clock::now();

  // A failure ends the job from here, before the thread of rank 0's own
  // chunk is waited for.
  try {
    while (ranks_done < ranks || own.valid() || (merged < count && !out.stopped)) {
      bool busy = false;
      while (!deferred.empty() && within_reach()) {
        answer(deferred.back());
        deferred.pop_back();
        busy = true;
      }
      if (!own.valid() && more() && within_reach()) {
        own_chunk = next++;
        own = std::async(std::launch::async, count_chunk, std::cref(plan), own_chunk, std::cref(work), threads);
        busy = true;
      }
      if (own.valid() && own.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        waiting.emplace(own_chunk, own.get());
        busy = true;
      }
      int pending = 0;
      MPI_Status status;
      MPI_Iprobe(MPI_ANY_SOURCE, request_tag, comm, &pending, &status);
      if (pending) {
        int source = 0;
        std::vector<std::uint64_t> const words = receive_words(MPI_ANY_SOURCE, request_tag, comm, &source);
        if (words.size() > 1) {
          std::optional<CensusRecord> record = words_to_record(std::span(words).subspan(1));
          if (!record) abort_job(comm, "a rank sent a record that cannot be read");
          waiting.emplace(words[0], std::move(*record));
        }
        if (within_reach())
          answer(source);
        else
          deferred.push_back(source);
        busy = true;
      }
      while (!out.stopped && waiting.contains(merged)) {
        CensusRecord record = std::move(waiting.at(merged));
        waiting.erase(merged);
        merge_into(out.record, record);
        if (progress) progress(plan.chunk_last(merged) - plan.first + 1, total);
        ++merged;
        if (watch) watch(out.record);
        out.stopped = stop(out.record);
      }
      if (!busy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Between merges, a few times a second: the stop test sees the record as it is.
        if (!out.stopped && std::chrono::steady_clock::now() - last_look > std::chrono::milliseconds(200)) {
          last_look = std::chrono::steady_clock::now();
          if (watch) watch(out.record);
          out.stopped = stop(out.record);
        }
      }
    }
  } catch (...) {
    abort_job(comm, failure_text());
  }
  return out;
}

} // namespace

ChunkScheduler mpi_scheduler(MPI_Comm comm, unsigned threads) {
  int ranks = 1;
  MPI_Comm_size(comm, &ranks);
  threads = std::max(threads, 1u);
  // Every rank goes on to the same next step as rank 0: stopped means one
  // more length, and another round.
  auto const agree = [comm](bool stopped) {
    int answer = stopped;
    MPI_Bcast(&answer, 1, MPI_INT, 0, comm);
    return answer != 0;
  };
  auto const run = [comm, threads, ranks, agree](ChunkPlan const& plan, CensusRecord start, ChunkWork const& work,
                                                 StopTest const& stop, MergeWatch const& watch,
                                                 ProgressFn const& progress) {
    int rank = 0;
    MPI_Comm_rank(comm, &rank);
    MergedChunks out;
    // A failure here (memory, a thread that cannot start, on rank 0's own
    // chunk too) ends the job: the other ranks would wait for this one forever.
    try {
      if (rank == 0)
        out = hand_out_and_merge(plan, std::move(start), work, stop, watch, progress, threads, comm, ranks);
      else
        count_for_rank_0(plan, work, threads, comm);
    } catch (...) {
      abort_job(comm, failure_text());
    }
    out.stopped = agree(out.stopped);
    return out;
  };
  return ChunkScheduler{threads * static_cast<unsigned>(ranks), run, agree};
}

} // namespace orvane
