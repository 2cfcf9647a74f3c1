// The commands of orvane-frontier beyond the bounds: the witness search and
// its progress on a terminal, the witnesses of a length, the bracket, the
// first cutoff and the check of its certificate.
#include "commands.hpp"

#include "f_at_report.hpp"

#include "bounds_table.hpp"
#include "bracket.hpp"
#include "cutoff_report.hpp"
#include "inputs.hpp"
#include "json_value.hpp"
#include "options.hpp"
#include "report.hpp"
#include "sieved_search.hpp"
#include "small_census.hpp"
#include "stop_signals.hpp"
#include "witness_report.hpp"
#include "witness_search.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace frontier {

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t const wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

int print(std::string const& text) {
  if (int const error = write_all(STDOUT_FILENO, text)) {
    write_all(STDERR_FILENO,
              std::string("orvane-frontier: error: cannot write output: ") + std::strerror(error) + "\n");
    return 1;
  }
  return 0;
}

std::string human(mpz_class const& n) {
  std::string const digits = n.get_str();
  if (digits.size() <= 6) return digits;
  return digits.substr(0, 1) + "." + digits.substr(1, 2) + "e" + std::to_string(digits.size() - 1);
}

// The search's progress on a terminal, one line redrawn in place.
void show_progress(SearchProgress const& progress, mpz_class const& best, double seconds_left) {
  unsigned const pass = progress.pass.load();
  std::string line =
      "\r\033[K" +
      (progress.anchoring.load()
           ? std::string("around the anchors")
           : "pass " + std::to_string(pass) + ": classes scanned " + std::to_string(progress.pass_scanned.load()) +
                 " of " + std::to_string(progress.designs)) +
      ", blocks " + std::to_string(progress.blocks_scanned.load()) + ", factored " +
      std::to_string(progress.blocks_factored.load()) + ", best " + (best == 0 ? std::string("none") : human(best)) +
      ", " + std::to_string(static_cast<long>(seconds_left < 0 ? 0 : seconds_left)) + " s left";
  write_all(STDERR_FILENO, line);
}

SearchLimits limits_of(Options const& options) {
  SearchLimits limits;
  limits.seconds = options.seconds;
  limits.threads = options.threads;
  limits.stop = &stop_requested();
  if (options.below) limits.below = options.below_value;
  return limits;
}

int fail(std::string const& why) {
  write_all(STDERR_FILENO, "orvane-frontier: error: " + why + "\n");
  return 1;
}

// After a stop signal: says so on standard error, and the status to end with.
int interrupted(std::string const& what, int signal = stop_signal()) {
  write_all(STDERR_FILENO, std::string("orvane-frontier: interrupted by ") +
                               (signal == SIGTERM ? "SIGTERM" : "SIGINT") + ": " + what + "\n");
  return 128 + signal;
}

// On a terminal, "patterns done D of T, R a minute, about M min left" on
// standard error, redrawn as each bound is found and erased at the end.
class BoundsProgress {
public:
  explicit BoundsProgress(std::size_t total)
      : total_(total), terminal_(::isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()) {}
  ~BoundsProgress() {
    if (terminal_) write_all(STDERR_FILENO, "\r\033[K");
  }
  BoundsProgress(BoundsProgress const&) = delete;
  BoundsProgress& operator=(BoundsProgress const&) = delete;
  void step() {
    ++done_;
    if (!terminal_) return;
    write_all(STDERR_FILENO, "\r\033[K");
    if (done_ == total_) return;
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double const left = seconds / static_cast<double>(done_) * static_cast<double>(total_ - done_);
    write_all(STDERR_FILENO, "patterns done " + std::to_string(done_) + " of " + std::to_string(total_) + ", " +
                                 std::to_string(static_cast<long>(static_cast<double>(done_) * 60 / seconds)) +
                                 " a minute, about " + std::to_string(static_cast<long>(left / 60)) + " min left");
  }
  // Clears the line before other output.
  void clear() const {
    if (terminal_) write_all(STDERR_FILENO, "\r\033[K");
  }

private:
  std::size_t total_, done_ = 0;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
};

// The bounds of every pattern of length k, with progress on a terminal.
BoundsTable bounds_of_length(std::size_t k, Options const& options, std::vector<std::uint32_t> const& primes) {
  std::vector<Ranks> patterns = patterns_of_length(k);
  BoundsProgress progress(patterns.size());
  return bounds_table(std::move(patterns), primes, options.threads, options.node_limit,
                      [&](std::size_t, BoundsTable const&) { progress.step(); });
}

SearchResult search(Ranks const& ranks, Options const& options, std::vector<std::uint32_t> const& primes) {
  if (options.sieved) return search_sieved(ranks, primes, limits_of(options));
  bool const terminal = ::isatty(STDERR_FILENO) != 0;
  SearchResult result =
      search_witness(ranks, primes, limits_of(options),
                     terminal ? show_progress : std::function<void(SearchProgress const&, mpz_class const&, double)>{});
  if (terminal) write_all(STDERR_FILENO, "\r\033[K");
  return result;
}

// The patterns of length k that the census (the atlas, or a plain census to
// 10^6 here) did not see.
std::variant<std::vector<Ranks>, std::string> unseen_patterns(Options const& options, std::size_t k) {
  std::vector<Ranks> unseen;
  if (options.atlas) {
    auto atlas = read_atlas(*options.atlas, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return *why;
    for (auto const& [ranks, first] : std::get<CensusAtlas>(atlas).first)
      if (!first) unseen.push_back(ranks);
    return unseen;
  }
  std::map<Ranks, std::uint64_t> const seen = first_ends(k, 1000000);
  for (Ranks const& ranks : patterns_of_length(k))
    if (!seen.count(ranks)) unseen.push_back(ranks);
  return unseen;
}

// The witnesses of a --known file that a run of --witnesses grows: read
// (each verified) when it exists, and written again whole after each new
// witness, through a temporary file renamed over it.
struct GrowingWitnesses {
  std::string path;
  std::vector<Witness> list;

  std::optional<std::string> load() {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return std::nullopt; // a new file
    auto read = read_witnesses(path);
    if (auto* why = std::get_if<std::string>(&read)) return *why;
    list = std::move(std::get<std::vector<Witness>>(read));
    return std::nullopt;
  }

  Witness const* find(Ranks const& ranks) const {
    for (Witness const& w : list)
      if (w.ranks == ranks) return &w;
    return nullptr;
  }

  std::optional<std::string> add(Witness const& witness) {
    list.push_back(witness);
    std::string json = "[";
    for (std::size_t i = 0; i < list.size(); ++i) json += (i > 0 ? ",\n " : "") + witness_json(list[i]);
    json += "]\n";
    std::string const temporary = path + ".new";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << json;
      out.flush();
      if (!out) return "cannot write '" + temporary + "': " + std::strerror(errno);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
      return "cannot write '" + path + "': " + std::strerror(errno);
    return std::nullopt;
  }
};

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
  auto unseen = unseen_patterns(options, options.witnesses);
  if (auto* why = std::get_if<std::string>(&unseen)) return fail(*why);
  std::vector<Ranks> const& patterns = std::get<std::vector<Ranks>>(unseen);
  if (patterns.empty() && !options.json)
    return print("the census saw every pattern of length " + std::to_string(options.witnesses) +
                 ": no witness to search for\n");
  GrowingWitnesses known{options.known.value_or(""), {}};
  if (options.known)
    if (std::optional<std::string> why = known.load()) return fail(*why);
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
  scheduler(todo, witness_searcher(options, primes, todo), take);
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
  return least_witnesses(*options.known);
}

int run_bracket(Options const& options, std::vector<std::uint32_t> const& primes) {
  std::size_t const k = options.bracket;
  auto atlas = read_atlas(*options.atlas, k);
  if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
  auto known = known_witnesses(options);
  if (auto* why = std::get_if<std::string>(&known)) return fail(*why);
  std::map<Ranks, Witness>& best = std::get<std::map<Ranks, Witness>>(known);
  CensusAtlas const& census = std::get<CensusAtlas>(atlas);
  BoundsTable const bounds = bounds_of_length(k, options, primes);
  for (auto const& [ranks, first] : census.first) {
    if (first || best.count(ranks)) continue;
    SearchResult result = search(ranks, options, primes);
    if (result.witness) best[ranks] = std::move(*result.witness);
  }
  Bracket const bracket = make_bracket(census, bounds, best);
  return print(options.json ? bracket_json(bracket) : bracket_text(bracket));
}

int run_cutoff(Options const& options, std::vector<std::uint32_t> const& primes) {
  std::size_t const k = options.cutoff;
  auto known = known_witnesses(options);
  if (auto* why = std::get_if<std::string>(&known)) return fail(*why);
  std::map<Ranks, Witness>& best = std::get<std::map<Ranks, Witness>>(known);
  std::map<Ranks, Witness> census; // the census's first blocks, factored and checked
  mpz_class census_to = 0;
  if (options.atlas) {
    auto atlas = read_atlas(*options.atlas, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
    census_to = std::get<CensusAtlas>(atlas).n;
    auto blocks = census_blocks(std::get<CensusAtlas>(atlas), k);
    if (auto* why = std::get_if<std::string>(&blocks)) return fail(*why);
    census = std::move(std::get<std::map<Ranks, Witness>>(blocks));
    for (auto const& [ranks, block] : census) best.erase(ranks);
  }
  for (Ranks const& ranks : patterns_of_length(k)) {
    if (best.count(ranks) || census.count(ranks)) continue;
    SearchResult result = search(ranks, options, primes);
    if (result.witness) best[ranks] = std::move(*result.witness);
  }
  // The largest proven bound of an order is a lower bound of the cutoff.
  BoundsTable const bounds = bounds_of_length(k, options, primes);
  CutoffCertificate const certificate = prove_cutoff(k, std::move(census), census_to, std::move(best),
                                                     bounds.cutoff_at_least, primes, options.node_limit);
  return print(options.json ? cutoff_json(certificate) : cutoff_text(certificate));
}

int run_check(Options const& options, std::vector<std::uint32_t> const& primes) {
  auto json = read_json_file(*options.check);
  if (auto* why = std::get_if<std::string>(&json)) return fail(*why);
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

int run_bounds(Options const& options, std::vector<std::uint32_t> const& primes) {
  bool const whole_length = !options.single;
  std::vector<Ranks> patterns = whole_length ? patterns_of_length(options.length) : std::vector<Ranks>{*options.single};
  std::size_t const total = patterns.size();
  // With the census's atlas (its census run again to confirm it), the
  // orders it did not see are searched from its reach on.
  std::vector<mpz_class> reaches;
  if (options.atlas) {
    std::size_t const k = patterns.front().size();
    auto atlas = read_atlas(*options.atlas, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
    CensusAtlas const& census = std::get<CensusAtlas>(atlas);
    if (std::optional<std::string> why = confirm_atlas(census, k, options.threads))
      return fail("'" + *options.atlas + "': " + *why);
    for (Ranks const& ranks : patterns) reaches.push_back(census.first.at(ranks) ? mpz_class(0) : census.n);
  }
  std::vector<bool> have(total, false);
  std::vector<std::string> lines(total);
  std::size_t printed = 0, done = 0;
  int status = 0;
  std::mutex output; // the lines, and who prints them
  BoundsProgress progress(total);
  // Each line as soon as it and every line before it are decided (text).
  auto found = [&](std::size_t index, BoundsTable const& table) {
    std::lock_guard const lock(output);
    have[index] = true;
    lines[index] = bound_line(table.patterns[index], table.bounds[index]);
    ++done;
    std::string ready;
    for (; !options.json && printed < total && have[printed]; ++printed) ready += lines[printed];
    if (!ready.empty() && status == 0) {
      progress.clear();
      status = print(ready);
    }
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
    std::string rest;
    for (std::size_t i = printed; i < total; ++i)
      if (have[i] && !options.json) rest += lines[i];
    if (!rest.empty()) write_all(STDOUT_FILENO, rest);
    std::_Exit(interrupted(std::to_string(done) + " of " + std::to_string(total) + " patterns done" +
                               (options.json ? " (JSON is written only when all are)" : ""),
                           signal));
  });
  BoundsTable const table =
      bounds_table(std::move(patterns), primes, options.threads, options.node_limit, found, nullptr, reaches);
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
  return print(options.json ? f_at_json(options.at_value, f, known) : f_at_text(*options.at, f));
}

int run_witness(Options const& options, std::vector<std::uint32_t> const& primes) {
  catch_stop_signals();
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
