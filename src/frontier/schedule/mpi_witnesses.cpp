// --witnesses across the ranks of an MPI job. Rank 0 sends the patterns to
// search to every rank and farms them out (mpi_farm.hpp) to the search slots
// of every rank, its own included; the searches stay on each rank's main
// thread, where PARI was started. A witness travels as its JSON and is
// certified again on rank 0 before it is taken, so no rank is trusted. Cost: a message of the block's JSON (up to
// 25 KB at length 6) and a check (about 60 ms) a witness; memory, the
// patterns (k words each) on every rank.
#include "mpi_witnesses.hpp"

#include "inputs.hpp"
#include "json_value.hpp"
#include "mpi_farm.hpp"
#include "pari_session.hpp"
#include "stop_signals.hpp"
#include "witness_report.hpp"

#include <atomic>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace frontier {

namespace {

constexpr FarmTags witness_tags{1, 2, 3};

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
    std::vector<Ranks> patterns = todo;
    broadcast_patterns(patterns, comm);
    *shared = true;
    if (todo.empty()) return; // the other ranks are done too
    std::mutex mutex;         // take
    std::atomic<bool> more = true;
    auto take_one = [&](std::size_t i, SearchResult const& result) {
      std::lock_guard const lock(mutex);
      if (!take(i, result)) more = false;
    };
    // The searches run on this thread (PARI gives out the stacks of their
    // threads from the thread that started it); MPI on another, which
    // certifies the witnesses that come in.
    PariStacks stacks(1);
    FarmOut farm;
    farm.work_here = [&](NextIndex const& next) { searcher.run(next, take_one); };
    farm.take_text = [&](std::string const& text) {
      auto [i, result] = read_result(text, todo);
      take_one(i, result);
    };
    farm.stopped = [&] { return !more || stop_signal() != 0; };
    farm.on_messages = [&] { stacks.enter(0); };
    farm.off_messages = [] { PariStacks::leave(); };
    farm_out(todo.size(), witness_tags, farm, comm);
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
  farm_in(
      todo.size(), witness_tags, searcher.slots,
      [&](NextIndex const& next, SendResult const& send) {
        searcher.run(next, [&](std::size_t i, SearchResult const& result) { send(result_text(i, result)); });
      },
      comm);
}

} // namespace frontier
