// The scheduler of one process: the patterns handed out in order to its
// searcher's slots, one at a time under a lock, until the patterns run out,
// a stop signal arrives or the taker says no more. Cost: a lock a pattern.
#include "stop_signals.hpp"
#include "witness_schedule.hpp"

#include <mutex>

namespace frontier {

WitnessScheduler thread_witnesses() {
  return [](std::vector<Ranks> const& todo, WitnessSearcher const& searcher, ResultTaker const& take) {
    std::mutex handing, taking;
    std::size_t next = 0;
    bool more = true;
    searcher.run(
        [&]() -> std::optional<std::size_t> {
          std::lock_guard const lock(handing);
          if (!more || next == todo.size() || stop_signal() != 0) return std::nullopt;
          return next++;
        },
        [&](std::size_t i, SearchResult const& result) {
          std::lock_guard const lock(taking);
          if (take(i, result)) return;
          std::lock_guard const stop(handing);
          more = false;
        });
  };
}

} // namespace frontier
