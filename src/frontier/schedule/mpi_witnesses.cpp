// --witnesses across the ranks of an MPI job. Rank 0 sends the patterns to
// search to every rank, hands out their indices one at a time to each
// search slot of every rank (its own threads' included), and takes each
// result as it comes; another rank asks for as many patterns as it has
// slots, searches them on its threads, and sends each result with which it
// asks for the next. A witness travels as its JSON and is certified again
// on rank 0 before it is taken, so no rank is trusted. Only the main thread
// of a rank calls MPI at a time: a thread of its own (the searches stay on
// the main thread, where PARI was started), whose waits poll every few
// milliseconds, leaving the cores to the searches. Cost: a message of the block's JSON (up to
// 25 KB at length 6) and a check (about 60 ms) a witness; memory, the
// patterns (k words each) on every rank.
#include "mpi_witnesses.hpp"

#include "inputs.hpp"
#include "json_value.hpp"
#include "mpi_messages.hpp"
#include "pari_session.hpp"
#include "stop_signals.hpp"
#include "witness_report.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace frontier {

namespace {

constexpr int ask_tag = 1;    // a rank's first request: how many slots it has
constexpr int result_tag = 2; // a result, and the request for the next pattern
constexpr int give_tag = 3;   // rank 0's answer: indices of patterns, or none_left
constexpr long none_left = -1;

// The patterns, from rank 0 to every rank: their count, their length, then
// their ranks in a row.
void broadcast_patterns(std::vector<Ranks>& todo, MPI_Comm comm) {
  std::vector<unsigned> words;
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  if (rank == 0) {
    words = {static_cast<unsigned>(todo.size()), todo.empty() ? 0u : static_cast<unsigned>(todo[0].size())};
    for (Ranks const& ranks : todo) words.insert(words.end(), ranks.begin(), ranks.end());
  }
  unsigned long size = words.size();
  MPI_Bcast(&size, 1, MPI_UNSIGNED_LONG, 0, comm);
  words.resize(size);
  MPI_Bcast(words.data(), static_cast<int>(size), MPI_UNSIGNED, 0, comm);
  if (rank == 0) return;
  todo.assign(words[0], Ranks(words[1]));
  for (std::size_t i = 0; i < todo.size(); ++i)
    for (std::size_t j = 0; j < words[1]; ++j) todo[i][j] = words[2 + i * words[1] + j];
}

// "i W<witness JSON>" or "i N designs scanned blocks factored timed-out interrupted".
std::string result_text(std::size_t i, SearchResult const& result) {
  std::string text = std::to_string(i) + " ";
  if (result.witness) return text + "W" + witness_json(*result.witness);
  std::ostringstream counts;
  counts << "N " << result.designs << ' ' << result.designs_scanned << ' ' << result.blocks_scanned << ' '
         << result.blocks_factored << ' ' << result.timed_out << ' ' << result.interrupted;
  return text + counts.str();
}

// A result as another rank sent it, its witness certified again here.
std::pair<std::size_t, SearchResult> read_result(std::string const& text, std::vector<Ranks> const& todo) {
  auto const wrong = [](std::string const& why) { return std::runtime_error("a rank sent a result " + why); };
  std::size_t const space = text.find(' ');
  std::size_t i = 0;
  std::istringstream head(text.substr(0, space));
  if (space == std::string::npos || !(head >> i) || i >= todo.size()) throw wrong("that cannot be read");
  SearchResult result;
  if (text.compare(space + 1, 1, "W") == 0) {
    auto json = parse_json(text.substr(space + 2));
    if (auto* why = std::get_if<std::string>(&json)) throw wrong("that cannot be read: " + *why);
    auto witness = read_witness(std::get<JsonValue>(json), todo[i].size(), MayBe::block);
    if (auto* why = std::get_if<std::string>(&witness)) throw wrong("whose witness does not hold: " + *why);
    result.witness = std::move(std::get<std::optional<Witness>>(witness));
    if (!result.witness || result.witness->ranks != todo[i]) throw wrong("whose witness has another order");
    return {i, std::move(result)};
  }
  std::istringstream counts(text.substr(space + 1));
  char kind = 0;
  if (!(counts >> kind >> result.designs >> result.designs_scanned >> result.blocks_scanned >> result.blocks_factored >>
        result.timed_out >> result.interrupted) ||
      kind != 'N')
    throw wrong("that cannot be read");
  return {i, std::move(result)};
}

} // namespace

WitnessScheduler mpi_witnesses(MPI_Comm comm, std::shared_ptr<bool> shared) {
  return [comm, shared](std::vector<Ranks> const& todo, WitnessSearcher const& searcher, ResultTaker const& take) {
    int ranks = 1;
    MPI_Comm_size(comm, &ranks);
    std::vector<Ranks> patterns = todo;
    broadcast_patterns(patterns, comm);
    *shared = true;
    if (todo.empty()) return; // the other ranks are done too
    std::mutex mutex;         // the next index, and take
    std::size_t next = 0;
    bool more = true;
    auto hand_out = [&]() -> std::optional<std::size_t> {
      std::lock_guard const lock(mutex);
      if (!more || next == todo.size() || stop_signal() != 0) return std::nullopt;
      return next++;
    };
    auto take_one = [&](std::size_t i, SearchResult const& result) {
      std::lock_guard const lock(mutex);
      more = take(i, result) && more;
    };
    // The searches run on this thread (PARI gives out the stacks of their
    // threads from the thread that started it); MPI on another.
    PariStacks stacks(1); // for the checks of the witnesses that come in
    std::thread messages([&] {
      stacks.enter(0);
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
            auto [i, result] = read_result(text, todo);
            take_one(i, result);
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
      PariStacks::leave();
    });
    try {
      searcher.run(hand_out, take_one);
    } catch (...) {
      abort_job(comm, failure_text(std::current_exception()));
    }
    messages.join();
  };
}

void share_no_patterns(MPI_Comm comm) {
  std::vector<Ranks> none;
  broadcast_patterns(none, comm);
}

void serve_witnesses(MPI_Comm comm,
                     std::function<WitnessSearcher(std::vector<Ranks> const& todo)> const& searcher_for) {
  std::vector<Ranks> todo;
  broadcast_patterns(todo, comm);
  if (todo.empty()) return;
  WitnessSearcher const searcher = searcher_for(todo);
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::optional<std::size_t>> inbox; // from rank 0: an index, or none for a slot to end
  std::deque<std::string> outbox;               // results to send
  auto next = [&]() -> std::optional<std::size_t> {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !inbox.empty(); });
    std::optional<std::size_t> const i = inbox.front();
    inbox.pop_front();
    return i;
  };
  auto found = [&](std::size_t i, SearchResult const& result) {
    std::string text = result_text(i, result);
    std::lock_guard const lock(mutex);
    outbox.push_back(std::move(text));
    changed.notify_all();
  };
  // MPI on another thread, the searches on this one (as on rank 0).
  std::thread messages([&] {
    long open = 0; // patterns handed to this rank, their results not yet sent
    auto receive_given = [&] {
      MPI_Status const status = wait_for_message(0, give_tag, comm);
      int count = 0;
      MPI_Get_count(&status, MPI_LONG, &count);
      std::vector<long> given(static_cast<std::size_t>(count));
      MPI_Recv(given.data(), count, MPI_LONG, 0, give_tag, comm, MPI_STATUS_IGNORE);
      std::lock_guard const lock(mutex);
      for (long i : given) {
        inbox.push_back(i == none_left ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(i)));
        open += i == none_left ? 0 : 1;
      }
      changed.notify_all();
    };
    send_text(std::to_string(searcher.slots), 0, ask_tag, comm);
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
  });
  try {
    searcher.run(next, found);
  } catch (...) {
    abort_job(comm, failure_text(std::current_exception()));
  }
  messages.join();
}

} // namespace frontier
