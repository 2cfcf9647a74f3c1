// How --witnesses runs its searches: the searches of one process, fed
// patterns by a scheduler (this process's threads, or the ranks of an MPI
// job), and the results taken, in any order, by the process that prints.
#pragma once

#include "sieved_search.hpp"

#include <functional>
#include <vector>

namespace frontier {

// The searches of one process: `slots` at once, each taking the next
// pattern from `next` until it gives none and reporting it to `found`.
struct WitnessSearcher {
  unsigned slots = 1;
  std::function<void(PatternSource const& next, PatternFound const& found)> run;
};

// Takes the result of the pattern todo[i], one call at a time; false when
// no more patterns are to be handed out (an output failed).
using ResultTaker = std::function<bool(std::size_t i, SearchResult const& result)>;

// Searches every pattern of `todo` (until a stop signal or `take` says
// no), handing each result to `take`.
using WitnessScheduler =
    std::function<void(std::vector<Ranks> const& todo, WitnessSearcher const& searcher, ResultTaker const& take)>;

// The patterns handed out in order to the searcher's slots on this process.
WitnessScheduler thread_witnesses();

} // namespace frontier
