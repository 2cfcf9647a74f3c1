// The commands of orvane-frontier that search for witnesses: one pattern's
// witness (its progress on a terminal), the witnesses of a length (printed in
// order as they come in from the scheduler, kept in --known), and the two
// that use them, the bracket and the first cutoff with its certificate.
#include "commands.hpp"

#include "bounds_table.hpp"
#include "bracket_report.hpp"
#include "cutoff_report.hpp"
#include "inputs.hpp"
#include "known_file.hpp"
#include "length_runs.hpp"
#include "log_supply.hpp"
#include "number_text.hpp"
#include "output.hpp"
#include "pattern_bound.hpp"
#include "pattern_text.hpp"
#include "progress.hpp"
#include "sieved_search.hpp"
#include "unseen_patterns.hpp"
#include "witness_report.hpp"
#include "witness_search.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <unistd.h>

namespace frontier {

namespace {

SearchLimits limits_of(Options const& options) {
  SearchLimits limits;
  limits.seconds = options.seconds;
  limits.threads = options.threads;
  limits.stop = &stop_requested();
  if (options.below) limits.below = options.below_value;
  return limits;
}

SearchResult search(Ranks const& ranks, Options const& options, std::vector<std::uint32_t> const& primes) {
  if (options.sieved) return search_sieved(ranks, primes, limits_of(options));
  StatusOutput out(options.status);
  std::function<void(SearchProgress const&, mpz_class const&, double)> watch;
  if (out.shown())
    watch = [&out](SearchProgress const& progress, mpz_class const& best, double seconds_left) {
      show_progress(out, progress, best, seconds_left);
    };
  SearchResult result = search_witness(ranks, primes, limits_of(options), watch);
  out.clear();
  return result;
}

// Before searches that may take ten minutes or more, says on standard error
// how many and how long, so that a run is not silent for hours.
void note_searches(std::size_t count, Options const& options, unsigned at_once) {
  double const minutes = static_cast<double>(count) * options.seconds / std::max(at_once, 1u) / 60;
  if (minutes < 10) return;
  write_all(STDERR_FILENO, "orvane-frontier: note: searching " + std::to_string(count) +
                               (count == 1 ? " order" : " orders") + " for a witness, up to " +
                               std::to_string(static_cast<long>(options.seconds)) + " s each: up to about " +
                               std::to_string(static_cast<long>(minutes + 0.5)) + " min" +
                               (options.known ? std::string() : "; --known FILE gives the witnesses found before") +
                               (options.status ? std::string() : "; --status shows progress") + "\n");
}

} // namespace

// The bounds of every pattern of length k as --bounds proves them, with
// progress on a terminal (or with --status); from length 7 on, as with
// --bounds K --atlas, each unseen order's from the census's reach on.
BoundsTable bounds_of_length(std::size_t k, Options const& options, std::vector<std::uint32_t> const& primes,
                             CensusAtlas const* census = nullptr, std::atomic<bool> const* stop = nullptr) {
  std::vector<Ranks> patterns = patterns_of_length(k);
  std::vector<mpz_class> reaches;
  if (census && k >= log_bounds_from)
    for (Ranks const& ranks : patterns) reaches.push_back(census->first.at(ranks) ? mpz_class(0) : census->n);
  RestrictionsProgress restricting(k, options.status); // from length 7 on, the restrictions' bounds first
  auto const restriction_found = [&](std::size_t, BoundsTable const& restrictions) {
    restricting.step(restrictions.patterns.size());
  };
  BoundsProgress progress(patterns.size(), options.status);
  return proven_bounds(
      {.patterns = std::move(patterns), .reaches = std::move(reaches), .node_limit = options.node_limit}, primes,
      {.threads = options.threads, .found = [&](std::size_t, BoundsTable const&) { progress.step(); }, .stop = stop},
      restriction_found);
}

WitnessSearcher witness_searcher(Options const& options, std::vector<std::uint32_t> const& primes,
                                 std::vector<Ranks> const& todo) {
  if (options.sieved)
    return {std::max(1u, std::min(options.threads, static_cast<unsigned>(todo.size()))),
            [&options, &primes, &todo](PatternSource const& next, PatternFound const& found) {
              search_sieved_each(todo, primes, limits_of(options), next, found);
            }};
  // One pattern at a time, on every thread.
  return {1, [&options, &primes, &todo](PatternSource const& next, PatternFound const& found) {
            while (std::optional<std::size_t> const i = next()) found(*i, search(todo.at(*i), options, primes));
          }};
}

int run_witnesses(Options const& options, std::vector<std::uint32_t> const& primes, WitnessScheduler const& scheduler) {
  auto unseen = unseen_patterns(options.atlas, options.witnesses);
  if (auto* why = std::get_if<std::string>(&unseen)) return fail(*why);
  std::vector<Ranks> const& patterns = std::get<std::vector<Ranks>>(unseen);
  if (patterns.empty() && !options.json)
    return print("the census saw every pattern of length " + std::to_string(options.witnesses) +
                 ": no witness to search for\n");
  GrowingWitnesses known{options.known.value_or(""), {}};
  if (options.known)
    if (std::optional<std::string> why = known.load(options.threads)) return fail(*why);
  catch_stop_signals();
  // Each pattern's result, printed in the patterns' order as soon as it and
  // every one before it are in; those certified before are not searched again.
  std::vector<std::optional<SearchResult>> results(patterns.size());
  std::vector<Ranks> todo;
  std::vector<std::size_t> todo_at;
  for (std::size_t i = 0; i < patterns.size(); ++i)
    if (Witness const* have = known.find(patterns[i]))
      results[i] = SearchResult{*have};
    else {
      todo.push_back(patterns[i]);
      todo_at.push_back(i);
    }
  std::string json = "[";
  bool all_found = true;
  std::size_t printed = 0;
  int status = 0;
  std::optional<std::string> error;
  auto print_ready = [&] {
    for (; printed < results.size() && results[printed] && status == 0; ++printed) {
      SearchResult const& result = *results[printed];
      all_found = all_found && result.witness.has_value();
      if (options.json) { // JSON as one list at the end
        if (json.size() > 1) json += ",\n ";
        json += result.witness ? witness_json(*result.witness) : no_witness_json(patterns[printed]);
      } else {
        status = print(result.witness ? witness_text(*result.witness)
                                      : search_summary(patterns[printed], result, options.seconds, options.below));
      }
    }
  };
  auto take = [&](std::size_t j, SearchResult const& result) {
    if (result.witness && options.known && !error) error = known.add(*result.witness);
    results[todo_at[j]] = result;
    print_ready();
    return !error && status == 0;
  };
  print_ready();
  WitnessSearcher const searcher = witness_searcher(options, primes, todo);
  note_searches(todo.size(), options, searcher.slots);
  scheduler(todo, searcher, take);
  if (error) return fail(*error);
  if (status != 0) return status;
  if (stop_signal() != 0) {
    if (options.json) print(json + "]\n");
    std::size_t const done = static_cast<std::size_t>(
        std::count_if(results.begin(), results.end(), [](auto const& result) { return result.has_value(); }));
    return interrupted(std::to_string(done) + " of " + std::to_string(patterns.size()) +
                       " patterns searched (the last one cut short)" +
                       (options.known ? "; the witnesses found are in '" + *options.known + "'" : std::string()));
  }
  status = options.json ? print(json + "]\n") : 0;
  return status != 0 ? status : all_found ? 0 : 1;
}

// Witnesses given back (each verified as it is read), the least of each
// pattern; an error names the file.
std::variant<std::map<Ranks, Witness>, std::string> known_witnesses(Options const& options) {
  if (!options.known) return std::map<Ranks, Witness>{};
  StatusOutput out(options.status);
  if (out.shown()) out.show("reading and verifying the witnesses of " + *options.known);
  auto read = least_witnesses(*options.known, {}, options.threads);
  out.clear();
  return read;
}

std::variant<CensusAtlas, std::string> confirmed_atlas(Options const& options, std::size_t k) {
  StatusOutput out(options.status);
  if (out.shown()) out.show("confirming the atlas " + *options.atlas + ": its census run again");
  auto read = read_confirmed_atlas(*options.atlas, k, options.threads);
  out.clear();
  return read;
}

int run_bracket(Options const& options, std::vector<std::uint32_t> const& primes) {
  std::size_t const k = options.bracket;
  // The atlas's first ends and reach are claims of the bracket: its census is run again.
  auto atlas = confirmed_atlas(options, k);
  if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
  auto known = known_witnesses(options);
  if (auto* why = std::get_if<std::string>(&known)) return fail(*why);
  CensusAtlas const& census = std::get<CensusAtlas>(atlas);
  BracketRun run;
  run.length = k;
  run.census = &census;
  run.witnesses = std::move(std::get<std::map<Ranks, Witness>>(known));
  note_searches(static_cast<std::size_t>(std::count_if(
                    census.first.begin(), census.first.end(),
                    [&](auto const& entry) { return !entry.second && !run.witnesses.count(entry.first); })),
                options, 1);
  if (options.seconds > 0) // --seconds 0: the witnesses given alone
    run.search = [&](Ranks const& ranks) { return search(ranks, options, primes).witness; };
  run.bounds = [&] { return bounds_of_length(k, options, primes, &census); };
  std::optional<BoundsProgress> sieving;
  run.sieving = [&](std::size_t bare) {
    sieving.emplace(bare, options.status, "upper ends");
    return UpperTableWatch{[&] { sieving->step(); }, nullptr};
  };
  run.threads = options.threads;
  run.node_limit = options.node_limit;
  std::optional<Bracket> const bracket = bracket_of_length(std::move(run));
  if (std::optional<std::string> why = crossed(*bracket)) return fail(*why);
  return print(options.json ? bracket_json(*bracket) : bracket_text(*bracket));
}

int run_cutoff(Options const& options, std::vector<std::uint32_t> const& primes) {
  std::size_t const k = options.cutoff;
  catch_stop_signals();
  // Up front: the anchors' proof has decided lengths 2 to 5; from length 6
  // on, the costly orders' witnesses lie past any list of anchors.
  if (k > last_length_proven)
    write_all(STDERR_FILENO, "orvane-frontier: note: --cutoff has proven the first cutoffs of lengths 2 to " +
                                 std::to_string(last_length_proven) + " only; at length " + std::to_string(k) +
                                 " its costly orders' witnesses lie past any list of anchors, so this run is expected "
                                 "to end with a bracket (--bracket " +
                                 std::to_string(k) + " gives one sooner)\n");
  auto known = known_witnesses(options);
  if (auto* why = std::get_if<std::string>(&known)) return fail(*why);
  CutoffRun run;
  run.length = k;
  run.witnesses = std::move(std::get<std::map<Ranks, Witness>>(known));
  if (options.atlas) { // the census's first blocks, factored and checked
    auto atlas = confirmed_atlas(options, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
    run.census_to = std::get<CensusAtlas>(atlas).n;
    auto blocks = census_blocks(std::get<CensusAtlas>(atlas), k);
    if (auto* why = std::get_if<std::string>(&blocks)) return fail(*why);
    run.census = std::move(std::get<std::map<Ranks, Witness>>(blocks));
  }
  std::vector<Ranks> const patterns = patterns_of_length(k);
  note_searches(static_cast<std::size_t>(std::count_if(
                    patterns.begin(), patterns.end(),
                    [&](Ranks const& ranks) { return !run.witnesses.count(ranks) && !run.census.count(ranks); })),
                options, 1);
  run.search = [&](Ranks const& ranks) { return search(ranks, options, primes).witness; };
  run.bounds = [&] { return bounds_of_length(k, options, primes, nullptr, &stop_requested()); };
  run.anchoring = [&] {
    if (options.status)
      write_all(STDERR_FILENO, "orvane-frontier: anchoring the costly orders, on one thread: their forced pairs, and "
                               "bounds searched up to " +
                                   std::to_string(options.node_limit) + " nodes a residue\n");
  };
  run.primes = &primes;
  run.node_limit = options.node_limit;
  run.stop = &stop_requested();
  auto const proven = cutoff_of_length(std::move(run));
  if (auto const* where = std::get_if<RunStopped>(&proven)) {
    char const* const during = *where == RunStopped::searching  ? "the witness searches were under way"
                               : *where == RunStopped::bounding ? "the bounds were under way"
                                                                : "the costly orders were being anchored";
    return interrupted(std::string("no cutoff proven (") + during + ")", stop_signal());
  }
  CutoffCertificate const& certificate = std::get<CutoffCertificate>(proven);
  return print(options.json ? cutoff_json(certificate) : cutoff_text(certificate));
}

int run_witness(Options const& options, std::vector<std::uint32_t> const& primes) {
  catch_stop_signals();
  // A search below the order's own proven bound (the roots' keys: no
  // search) cannot find a block: said, and not run.
  if (options.below) {
    PatternBound const bound = pattern_bound(*options.witness, primes, 0);
    if (bound.below >= options.below_value) {
      if (options.json) {
        print(no_witness_json(*options.witness) + "\n");
        return 1;
      }
      print(pattern_text(*options.witness) + ": no block ends below " + *options.below + ": none ends below " +
            short_number(bound.below) + " (" + bound.reason + "); nothing to search\n");
      return 1;
    }
  }
  SearchResult const result = search(*options.witness, options, primes);
  int status = 0;
  if (options.json)
    status = print((result.witness ? witness_json(*result.witness) : no_witness_json(*options.witness)) + "\n");
  else
    status = print(result.witness ? witness_text(*result.witness)
                                  : search_summary(*options.witness, result, options.seconds, options.below));
  if (result.interrupted)
    return interrupted(result.witness ? "the block printed is the least certified one found so far"
                                      : "no block found so far");
  return status != 0 ? status : result.witness ? 0 : 1;
}

} // namespace frontier
