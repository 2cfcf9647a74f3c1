// The commands of orvane-frontier that prove: the bounds of a length or of
// one pattern (each line printed as soon as it and those before it are in,
// what is done printed on a stop signal), the check of a certificate, and
// F(n) as far as the known cutoffs decide it.
#include "commands.hpp"

#include "f_at_report.hpp"

#include "bounds_journal.hpp"
#include "bounds_table.hpp"
#include "bracket_check.hpp"
#include "cutoff_report.hpp"
#include "inherited.hpp"
#include "inputs.hpp"
#include "json_value.hpp"
#include "known_cutoffs.hpp"
#include "lower_check.hpp"
#include "lower_report.hpp"
#include "number_text.hpp"
#include "output.hpp"
#include "pattern_text.hpp"
#include "progress.hpp"
#include "report.hpp"
#include "upper_check.hpp"
#include "upper_report.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace frontier {

namespace {

// A bracket (--bracket --json) rather than a cutoff's certificate: it has
// the bracket's ends and no "cutoff".
bool is_bracket(JsonValue const& json) { return !json.member("cutoff") && json.member("cutoff_at_least"); }

int check_upper_file(Options const& options, JsonValue const& json) {
  auto checked = check_upper_table(json, options.threads);
  if (auto* why = std::get_if<std::string>(&checked)) return fail("'" + *options.check + "': " + *why);
  UpperCheck const& c = std::get<UpperCheck>(checked);
  std::string const k = std::to_string(c.length);
  if (c.order.empty()) return print("the upper ends hold; an order of length " + k + " has none\n");
  std::string const end = "10^" + std::to_string(c.power_of_ten);
  return print("the upper ends hold: every order of length " + k + " has a block that ends below " + end +
               ", so the first cutoff of length " + k + " is at most " + end + " (" + pattern_text(c.order) + ")\n");
}

int check_lower_file(Options const& options, JsonValue const& json) {
  auto checked = check_lower_table(json, options.threads);
  if (auto* why = std::get_if<std::string>(&checked)) return fail("'" + *options.check + "': " + *why);
  LowerCheck const& c = std::get<LowerCheck>(checked);
  std::string text = "the lower ends hold (each order's bound derived again):";
  for (std::size_t i = 0; i < c.lengths.size(); ++i)
    text += std::string(i > 0 ? "," : "") + " c" + std::to_string(c.lengths[i]) + " ≥ " + tower_text(c.ends[i]);
  return print(text + "\n");
}

int check_bracket_file(Options const& options, JsonValue const& json, std::vector<std::uint32_t> const& primes) {
  auto checked = check_bracket(json, primes, options.threads);
  if (auto* why = std::get_if<std::string>(&checked)) return fail("'" + *options.check + "': " + *why);
  Bracket const& bracket = std::get<Bracket>(checked);
  std::string const at_least = bracket.cutoff_power_of_ten > 0 ? "10^" + std::to_string(bracket.cutoff_power_of_ten)
                                                               : short_number(bracket.cutoff_at_least);
  return print("the bracket holds: the first cutoff of length " + std::to_string(bracket.length) + " is at least " +
               at_least + " and at most " +
               (bracket.cutoff_at_most                    ? short_number_up(*bracket.cutoff_at_most)
                : bracket.cutoff_at_most_power_of_ten > 0 ? "10^" + std::to_string(bracket.cutoff_at_most_power_of_ten)
                                                          : std::string("unknown")) +
               "\n");
}

} // namespace

int run_check(Options const& options, std::vector<std::uint32_t> const& primes) {
  auto json = read_json_file(*options.check);
  if (auto* why = std::get_if<std::string>(&json)) return fail(*why);
  if (is_bracket(std::get<JsonValue>(json))) return check_bracket_file(options, std::get<JsonValue>(json), primes);
  if (is_upper_table(std::get<JsonValue>(json))) return check_upper_file(options, std::get<JsonValue>(json));
  if (is_lower_table(std::get<JsonValue>(json))) return check_lower_file(options, std::get<JsonValue>(json));
  auto checked = check_certificate(std::get<JsonValue>(json), primes, options.threads);
  if (auto* why = std::get_if<std::string>(&checked)) return fail("'" + *options.check + "': " + *why);
  CutoffCertificate const& certificate = std::get<CutoffCertificate>(checked);
  std::string line = "the certificate holds: the first cutoff of length " + std::to_string(certificate.length);
  if (certificate.cutoff) {
    line += " is ";
    line += certificate.cutoff->get_str();
  } else {
    line += " is at least ";
    line += certificate.at_least.get_str();
    line += " and at most ";
    line += certificate.at_most ? certificate.at_most->get_str() : std::string("unknown");
  }
  return print(line + "\n");
}

namespace {

// Why the journal at `path` cannot be resumed: the orders whose bounds in
// it are the largest (exact, and in logarithms) are bounded again, together,
// by `bound_again`, and one comes out otherwise. Lines are taken as they
// are, but a lower end printed as a theorem must be one the run proves.
std::optional<std::string>
journal_lower_end_rederived(std::string const& path, std::map<Ranks, PatternBound> const& journal,
                            std::function<std::vector<PatternBound>(std::vector<Ranks> const&)> const& bound_again) {
  if (journal.empty()) return std::nullopt;
  auto exact = journal.begin(), power = journal.begin();
  for (auto at = journal.begin(); at != journal.end(); ++at) {
    if (at->second.below > exact->second.below) exact = at;
    if (at->second.power_of_ten > power->second.power_of_ten) power = at;
  }
  auto const shown = [](PatternBound const& b) {
    return b.power_of_ten > 0 ? short_number(b.below) + ", and 10^" + std::to_string(b.power_of_ten) + " in logarithms"
                              : short_number(b.below);
  };
  std::vector<Ranks> makers{exact->first};
  if (power->second.power_of_ten > 0 && power != exact) makers.push_back(power->first);
  std::vector<PatternBound> const again = bound_again(makers); // one supply for both, from length 7 on
  for (std::size_t i = 0; i < makers.size(); ++i) {
    Ranks const& ranks = makers[i];
    PatternBound const& taken = journal.at(ranks);
    PatternBound const& proven = again[i];
    if (proven.below != taken.below || proven.power_of_ten != taken.power_of_ten)
      return "'" + path + "': its bound of " + pattern_text(ranks) + " (" + shown(taken) +
             ") is not the one this run proves (" + shown(proven) + "), so it was not written by such a run";
  }
  return std::nullopt;
}

} // namespace

int run_bounds(Options const& options, std::vector<std::uint32_t> const& primes, BoundsScheduler const& scheduler) {
  bool const whole_length = !options.single;
  std::vector<Ranks> patterns = whole_length ? patterns_of_length(options.length) : std::vector<Ranks>{*options.single};
  std::size_t const total = patterns.size();
  // With the census's atlas (its census run again to confirm it), the
  // orders it did not see are searched from its reach on.
  std::vector<mpz_class> reaches;
  mpz_class census_to = 0;
  if (options.atlas) {
    std::size_t const k = patterns.front().size();
    auto atlas = confirmed_atlas(options, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
    CensusAtlas const& census = std::get<CensusAtlas>(atlas);
    census_to = census.n;
    for (Ranks const& ranks : patterns) reaches.push_back(census.first.at(ranks) ? mpz_class(0) : census.n);
  }
  // With a journal, the bounds in it are taken as they are, and each new
  // one is added to it as it lands.
  std::map<Ranks, PatternBound> before;
  std::optional<BoundsJournal> journal;
  if (options.resume) {
    JournalRun const run{patterns.front().size(), options.node_limit, census_to};
    auto read = read_bounds_journal(*options.resume, run);
    if (auto* why = std::get_if<std::string>(&read)) return fail(*why);
    before = std::move(std::get<std::map<Ranks, PatternBound>>(read));
    auto const bound_again = [&](std::vector<Ranks> const& orders) {
      std::vector<mpz_class> reach;
      for (Ranks const& ranks : orders)
        if (!reaches.empty())
          reach.push_back(reaches.at(
              static_cast<std::size_t>(std::find(patterns.begin(), patterns.end(), ranks) - patterns.begin())));
      return proven_bounds({.patterns = orders, .reaches = std::move(reach), .node_limit = options.node_limit}, primes,
                           {.threads = options.threads, .scheduler = scheduler})
          .bounds;
    };
    if (std::optional<std::string> why = journal_lower_end_rederived(*options.resume, before, bound_again))
      return fail(*why);
    auto opened = BoundsJournal::open(*options.resume, run);
    if (auto* why = std::get_if<std::string>(&opened)) return fail(*why);
    journal.emplace(std::move(std::get<BoundsJournal>(opened)));
  }
  BoundsTable all;
  all.patterns = patterns;
  all.bounds.resize(total);
  std::vector<std::size_t> rest; // the patterns still to bound, by index
  std::vector<mpz_class> rest_reaches;
  std::vector<bool> have(total, false);
  std::vector<std::string> lines(total);
  std::size_t printed = 0, done = 0;
  for (std::size_t i = 0; i < total; ++i) {
    auto const found = before.find(patterns[i]);
    if (found != before.end()) {
      all.bounds[i] = found->second;
      have[i] = true;
      lines[i] = bound_line(patterns[i], found->second);
      ++done;
    } else {
      rest.push_back(i);
      if (!reaches.empty()) rest_reaches.push_back(reaches[i]);
    }
  }
  int status = 0;
  std::mutex output; // the lines, and who prints them
  BoundsProgress progress(total, options.status);
  auto print_ready = [&] { // every line whose own and those before it are decided (text)
    std::string ready;
    for (; !options.json && printed < total && have[printed]; ++printed) ready += lines[printed];
    if (!ready.empty() && status == 0) {
      progress.clear();
      status = print(ready);
    }
  };
  print_ready();
  auto found = [&](std::size_t at, BoundsTable const& table) {
    std::lock_guard const lock(output);
    std::size_t const index = rest[at];
    all.bounds[index] = table.bounds[at];
    if (journal && !journal->add(patterns[index], table.bounds[at]) && status == 0)
      status = fail("cannot write '" + *options.resume + "'");
    have[index] = true;
    lines[index] = bound_line(patterns[index], table.bounds[at]);
    ++done;
    print_ready();
    progress.step();
  };
  // SIGINT or SIGTERM: a thread of its own (the signals blocked in all the
  // others) prints the patterns done but not yet printed, says so, and ends
  // the process; a search under way cannot be cut short with its bound.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  catch_stop_signals(); // never run while blocked, but says the signals are taken care of
  std::atomic<bool> finished{false};
  std::thread watcher([&] {
    int signal = 0;
    ::sigwait(&stops, &signal);
    if (finished.load()) return;
    std::lock_guard const lock(output);
    progress.clear();
    std::string unprinted;
    for (std::size_t i = printed; i < total; ++i)
      if (have[i] && !options.json) unprinted += lines[i];
    if (!unprinted.empty()) write_all(STDOUT_FILENO, unprinted);
    std::_Exit(interrupted(std::to_string(done) + " of " + std::to_string(total) + " patterns done" +
                               (options.json ? " (JSON is written only when all are)" : ""),
                           signal));
  });
  // From length 7 on, the search's products pass its cap: bounds in
  // certified logarithms too, and each at least what it inherits from its
  // two restrictions of length K − 1 (proven_bounds).
  std::vector<Ranks> to_bound;
  for (std::size_t index : rest) to_bound.push_back(patterns[index]);
  RestrictionsProgress restricting(patterns.front().size(), options.status); // first, from length 7 on
  auto const restriction_found = [&](std::size_t, BoundsTable const& restrictions) {
    std::lock_guard const lock(output);
    restricting.step(restrictions.patterns.size());
  };
  proven_bounds({.patterns = std::move(to_bound), .reaches = rest_reaches, .node_limit = options.node_limit}, primes,
                {.threads = options.threads, .found = found, .scheduler = scheduler}, restriction_found);
  set_cutoff(all);
  BoundsTable const& table = all;
  finished = true;
  ::pthread_kill(watcher.native_handle(), SIGTERM); // wakes the watcher, which returns
  watcher.join();
  ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  progress.clear();
  if (options.json) return print(bounds_json(table, whole_length));
  if (whole_length && status == 0) status = print(cutoff_bound_line(table));
  return status;
}

int run_at(Options const& options) {
  std::vector<KnownCutoff> const& known = known_cutoffs();
  FAt const f = f_at(options.at_value, known);
  return print(options.json ? f_at_json(options.at_value, f, known)
                            : f_at_text(n_as_read(*options.at, options.at_value), f));
}

int run_lower(Options const& options) {
  if (!options.lower_pattern.empty()) { // one order: lemma 8 with its own supply
    LogSupply const supply = make_log_supply(options.lower_pattern.size(), log_supply_to, options.threads);
    LogBound const bound = log_pattern_bound(options.lower_pattern, supply);
    if (!options.json) return print(lower_line(options.lower_pattern, bound));
    LongerLowerEnd const end{options.lower_pattern.size(), options.lower_pattern, bound, 1};
    return print(lower_ends_json({end}));
  }
  if (options.lower_length > longer_to) { // lemma 11: milliseconds
    EveryLengthEnd const end = every_length_end(options.lower_length);
    return print(options.json ? every_length_json(end) : every_length_text(end));
  }
  catch_stop_signals();
  std::vector<LongerLowerEnd> ends;
  Ranks const seed = length_eight_bounded();
  std::size_t const candidates = longer_candidate_count(seed.size(), options.lower_length);
  {
    BoundsProgress progress(candidates, options.status, "candidates");
    LongerJob const job{seed, options.lower_length, options.threads, [&] { progress.step(); }, &stop_requested()};
    if (stop_signal() == 0) ends = longer_lower_ends(job);
  }
  if (stop_signal() != 0) {
    if (!ends.empty() && !options.json) print(lower_ends_text(ends));
    return interrupted(std::to_string(ends.size()) + " of " + std::to_string(options.lower_length - seed.size()) +
                           " lengths bounded" + (ends.empty() || options.json ? "" : ", those printed"),
                       stop_signal());
  }
  return print(options.json ? lower_ends_json(ends) : lower_ends_text(ends));
}

int run_upper(Options const& options) {
  catch_stop_signals();
  std::size_t done = 0;
  std::optional<SieveUpperTable> table;
  {
    BoundsProgress progress(options.upper.size(), options.status, "upper ends");
    SieveSupply const supply = upper_end_supply(options.upper.front().size(), options.threads);
    UpperTableWatch const watch{[&] {
                                  ++done;
                                  progress.step();
                                },
                                &stop_requested()};
    if (stop_signal() == 0) table = sieve_upper_table(options.upper, supply, options.threads, watch);
  }
  if (stop_signal() != 0) { // the ends found, as lines (a table cut short proves no cutoff)
    std::string lines;
    if (table && !options.json)
      for (std::size_t i = 0; i < table->patterns.size(); ++i)
        if (table->ends[i]) lines += upper_line(table->patterns[i], table->ends[i]);
    if (!lines.empty()) print(lines);
    return interrupted(std::to_string(done) + " of " + std::to_string(options.upper.size()) + " upper ends found" +
                           (lines.empty() ? "" : ", those printed"),
                       stop_signal());
  }
  if (options.json) return print(upper_table_json(*table));
  if (table->patterns.size() == 1) return print(upper_line(table->patterns.front(), table->ends.front()));
  return print(upper_table_text(*table));
}

} // namespace frontier
