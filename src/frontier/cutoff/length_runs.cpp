// A bracket or a first cutoff of one length, as the command line and the
// library both make them: the orders the census does not see and no
// witness given has are searched, the length is bounded, and then the
// bracket is assembled (with the sieve's upper ends of the orders left with
// neither) or the cutoff is proven. The callers supply the search, the
// bounds and the progress; the steps and their order are here alone. Cost:
// the searches (seconds each), the bounds and the proof.
#include "length_runs.hpp"

namespace frontier {

namespace {

bool stopped(std::atomic<bool> const* stop) { return stop != nullptr && stop->load(); }

} // namespace

std::optional<Bracket> bracket_of_length(BracketRun run) {
  std::map<Ranks, Witness>& best = run.witnesses;
  for (auto const& [ranks, first] : run.census->first) {
    if (stopped(run.stop)) return std::nullopt;
    if (!first && !best.count(ranks) && run.search)
      if (std::optional<Witness> w = run.search(ranks)) best[ranks] = std::move(*w);
    if (run.order_done) run.order_done();
  }
  BoundsTable const bounds = run.bounds();
  if (stopped(run.stop)) return std::nullopt;
  std::map<Ranks, SieveUpperEnd> sieved;
  if (std::size_t const bare = bare_orders(*run.census, best); bare > 0) {
    UpperTableWatch watch = run.sieving ? run.sieving(bare) : UpperTableWatch{};
    watch.stop = run.stop;
    sieved = bare_orders_sieved(*run.census, best, run.length, run.threads, watch);
    if (stopped(run.stop)) return std::nullopt;
  }
  return make_bracket(*run.census, bounds, best, run.node_limit, sieved);
}

std::variant<CutoffCertificate, RunStopped> cutoff_of_length(CutoffRun run) {
  for (auto const& [ranks, block] : run.census) run.witnesses.erase(ranks);
  for (Ranks const& ranks : patterns_of_length(run.length)) {
    if (stopped(run.stop)) return RunStopped::searching;
    if (!run.witnesses.count(ranks) && !run.census.count(ranks) && run.search) {
      if (std::optional<Witness> w = run.search(ranks)) run.witnesses[ranks] = std::move(*w);
      if (stopped(run.stop)) return RunStopped::searching;
    }
    if (run.order_done) run.order_done();
  }
  // The largest proven bound of an order is a lower bound of the cutoff.
  BoundsTable const bounds = run.bounds();
  if (stopped(run.stop)) return RunStopped::bounding;
  if (run.anchoring) run.anchoring();
  CutoffCertificate certificate =
      prove_cutoff(run.length, std::move(run.census), run.census_to, std::move(run.witnesses), bounds.cutoff_at_least,
                   *run.primes, run.node_limit, run.stop);
  if (stopped(run.stop)) return RunStopped::anchoring;
  return certificate;
}

} // namespace frontier
