// orvane-frontier: proven lower bounds of the blocks of Euler's totient with
// each strict pattern, and of each length's first cutoff.
#include "bounds_table.hpp"
#include "bracket.hpp"
#include "cutoff_report.hpp"
#include "inputs.hpp"
#include "options.hpp"
#include "pari_session.hpp"
#include "primes.hpp"
#include "report.hpp"
#include "small_census.hpp"
#include "witness_report.hpp"
#include "witness_search.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr char const* help_text = R"(orvane-frontier: where each order of Euler's totient cannot occur, where it
does, and the first cutoff of a length, proven

Usage: orvane-frontier --bounds K [--json] [--threads T] [--nodes N]
       orvane-frontier --pattern "[r0, r1, ...]" [--json] [--nodes N]
       orvane-frontier --witness "[r0, r1, ...]" [--seconds S] [--below X] [--json] [--threads T]
       orvane-frontier --witnesses K [--atlas FILE] [--seconds S] [--json] [--threads T]
       orvane-frontier --bracket K --atlas FILE [--known FILE] [--seconds S] [--json]
       orvane-frontier --cutoff K [--atlas FILE] [--known FILE] [--seconds S] [--json]
       orvane-frontier --check FILE

Take k consecutive values phi(m+1), ..., phi(m+k). For each strict pattern
P of length k, orvane-frontier proves a bound L(P): no block that ends below
L(P) has the pattern P. The proof (docs/frontier.md) goes through every
residue of m modulo the primes up to k; in each, the members ranked above
bound the ratio phi(x)/x of those below, and every prime above k divides at
most one member, so a search over sets of primes, in exact arithmetic, finds
the least block that could have the order. The largest L(P) over a length is
a lower bound of that length's first cutoff.

It also finds blocks with a given order (witnesses): every member factored
completely, every prime factor proven prime (PARI's library), the totients
computed from the factorisations. From bounds and witnesses it brackets a
length's first cutoff, and where the costly orders force a member with a
small totient (an anchor) it finds their first blocks exactly, and so the
first cutoff itself, with a certificate that --check verifies.

Options:
      --bounds K     every strict pattern of length K (2 to 8) in
                     lexicographic order, one line each:
                     "[r0, ...] none below L: reason", then
                     "the first cutoff of length K is at least L"
      --pattern P    the one pattern P, written [r0, r1, ...]
      --witness P    the least block with the pattern P found in the time:
                     "[r0, ...] at e", then each member, its factorisation
                     and its totient (status 1 when none is found)
      --witnesses K  a witness of each pattern of length K that the census
                     did not see (--atlas FILE, or a census to 10^6 here)
      --bracket K    each pattern's first end from the census, or the
                     interval from its bound to its least witness, then
                     "the first cutoff of length K is at least L and at most U"
      --cutoff K     the first cutoff of length K, proven, with the first
                     block of each costly order and a block of every other
      --check FILE   verify a certificate printed by --cutoff --json, claim
                     by claim, without searching
      --atlas FILE   the census's first blocks: the JSON of
                     orvane --atlas --json N
      --known FILE   witnesses found before (a JSON list of witness objects,
                     as --witnesses --json prints them), each verified again
      --seconds S    the time of each pattern's witness search (default 60)
      --below X      only blocks that end below X
      --json         JSON, every big integer a string of decimal digits
  -t, --threads T    threads (default: every core); bounds do not depend on T
      --nodes N      let each bound's search expand at most N nodes (default
                     400000); a search cut short still proves the least bound
                     it left open, and says so in its reason
  -h, --help         print this help
  -V, --version      print the version

The reason names the cheapest case of residues, m mod 6, 30 or 210, and the
primes it gives the members that need them: "x4 below x3 takes 2·7" means
x4 = m + 4, whose totient lies below that of x3, is even and divisible by 7
in the cheapest way the search found for the order; a·…·b stands for every
prime from a to b.

Exit status: 0 success; 1 no witness found, a file that cannot be used, a
certificate that does not hold, or output that could not be written; 2 a
usage error.
)";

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
void show_progress(frontier::SearchProgress const& progress, mpz_class const& best, double seconds_left) {
  std::string line = "\r\033[Kclasses scanned " + std::to_string(progress.designs_scanned.load()) + " of " +
                     std::to_string(progress.designs) + ", blocks " + std::to_string(progress.blocks_scanned.load()) +
                     ", factored " + std::to_string(progress.blocks_factored.load()) + ", best " +
                     (best == 0 ? std::string("none") : human(best)) + ", " +
                     std::to_string(static_cast<long>(seconds_left < 0 ? 0 : seconds_left)) + " s left";
  write_all(STDERR_FILENO, line);
}

frontier::SearchLimits limits_of(frontier::Options const& options) {
  frontier::SearchLimits limits;
  limits.seconds = options.seconds;
  limits.threads = options.threads;
  if (options.below) limits.below = mpz_class(*options.below);
  return limits;
}

int fail(std::string const& why) {
  write_all(STDERR_FILENO, "orvane-frontier: error: " + why + "\n");
  return 1;
}

frontier::SearchResult search(frontier::Ranks const& ranks, frontier::Options const& options,
                              std::vector<std::uint32_t> const& primes) {
  bool const terminal = ::isatty(STDERR_FILENO) != 0;
  frontier::SearchResult result = frontier::search_witness(
      ranks, primes, limits_of(options),
      terminal ? show_progress : std::function<void(frontier::SearchProgress const&, mpz_class const&, double)>{});
  if (terminal) write_all(STDERR_FILENO, "\r\033[K");
  return result;
}

// The patterns of length k that the census (the atlas, or a plain census to
// 10^6 here) did not see.
std::variant<std::vector<frontier::Ranks>, std::string> unseen_patterns(frontier::Options const& options,
                                                                        std::size_t k) {
  std::vector<frontier::Ranks> unseen;
  if (options.atlas) {
    auto atlas = frontier::read_atlas(*options.atlas, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return *why;
    for (auto const& [ranks, first] : std::get<frontier::CensusAtlas>(atlas).first)
      if (!first) unseen.push_back(ranks);
    return unseen;
  }
  std::map<frontier::Ranks, std::uint64_t> const seen = frontier::first_ends(k, 1000000);
  for (frontier::Ranks const& ranks : frontier::patterns_of_length(k))
    if (!seen.count(ranks)) unseen.push_back(ranks);
  return unseen;
}

int run_witnesses(frontier::Options const& options, std::vector<std::uint32_t> const& primes) {
  auto unseen = unseen_patterns(options, options.witnesses);
  if (auto* why = std::get_if<std::string>(&unseen)) return fail(*why);
  std::string text, json = "[";
  bool all_found = true;
  for (frontier::Ranks const& ranks : std::get<std::vector<frontier::Ranks>>(unseen)) {
    frontier::SearchResult const result = search(ranks, options, primes);
    all_found = all_found && result.witness.has_value();
    if (json.size() > 1) json += ",\n ";
    json += result.witness ? frontier::witness_json(*result.witness) : frontier::no_witness_json(ranks);
    text += result.witness ? frontier::witness_text(*result.witness)
                           : frontier::search_summary(ranks, result, options.seconds, options.below);
  }
  int const status = print(options.json ? json + "]\n" : text);
  return status != 0 ? status : all_found ? 0 : 1;
}

// Witnesses given back (each verified as it is read), best first; an error names the file.
std::variant<std::map<frontier::Ranks, frontier::Witness>, std::string>
known_witnesses(frontier::Options const& options) {
  std::map<frontier::Ranks, frontier::Witness> best;
  if (!options.known) return best;
  auto known = frontier::read_witnesses(*options.known);
  if (auto* why = std::get_if<std::string>(&known)) return *why;
  for (frontier::Witness& witness : std::get<std::vector<frontier::Witness>>(known)) {
    auto const have = best.find(witness.ranks);
    if (have == best.end() || witness.end < have->second.end) best[witness.ranks] = std::move(witness);
  }
  return best;
}

int run_bracket(frontier::Options const& options, std::vector<std::uint32_t> const& primes) {
  std::size_t const k = options.bracket;
  auto atlas = frontier::read_atlas(*options.atlas, k);
  if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
  auto known = known_witnesses(options);
  if (auto* why = std::get_if<std::string>(&known)) return fail(*why);
  std::map<frontier::Ranks, frontier::Witness>& best = std::get<std::map<frontier::Ranks, frontier::Witness>>(known);
  frontier::CensusAtlas const& census = std::get<frontier::CensusAtlas>(atlas);
  frontier::BoundsTable const bounds =
      frontier::bounds_table(frontier::patterns_of_length(k), primes, options.threads, options.node_limit);
  for (auto const& [ranks, first] : census.first) {
    if (first || best.count(ranks)) continue;
    frontier::SearchResult result = search(ranks, options, primes);
    if (result.witness) best[ranks] = std::move(*result.witness);
  }
  frontier::Bracket const bracket = frontier::make_bracket(census, bounds, best);
  return print(options.json ? frontier::bracket_json(bracket) : frontier::bracket_text(bracket));
}

int run_cutoff(frontier::Options const& options, std::vector<std::uint32_t> const& primes) {
  std::size_t const k = options.cutoff;
  auto known = known_witnesses(options);
  if (auto* why = std::get_if<std::string>(&known)) return fail(*why);
  std::map<frontier::Ranks, frontier::Witness>& best = std::get<std::map<frontier::Ranks, frontier::Witness>>(known);
  std::map<frontier::Ranks, frontier::Witness> census; // the census's first blocks, factored and checked
  mpz_class census_to = 0;
  if (options.atlas) {
    auto atlas = frontier::read_atlas(*options.atlas, k);
    if (auto* why = std::get_if<std::string>(&atlas)) return fail(*why);
    census_to = std::get<frontier::CensusAtlas>(atlas).n;
    for (auto const& [ranks, first] : std::get<frontier::CensusAtlas>(atlas).first) {
      if (!first) continue;
      std::optional<frontier::Witness> block = frontier::certify_block(*first, k);
      if (!block || block->ranks != ranks)
        return fail("the atlas says " + frontier::pattern_text(ranks) + " first ends at " + first->get_str() +
                    ", but that block has another order");
      census[ranks] = std::move(*block);
      best.erase(ranks);
    }
  }
  for (frontier::Ranks const& ranks : frontier::patterns_of_length(k)) {
    if (best.count(ranks) || census.count(ranks)) continue;
    frontier::SearchResult result = search(ranks, options, primes);
    if (result.witness) best[ranks] = std::move(*result.witness);
  }
  // The largest proven bound of an order is a lower bound of the cutoff.
  frontier::BoundsTable const bounds =
      frontier::bounds_table(frontier::patterns_of_length(k), primes, options.threads, options.node_limit);
  frontier::CutoffCertificate const certificate = frontier::prove_cutoff(
      k, std::move(census), census_to, std::move(best), bounds.cutoff_at_least, primes, options.node_limit);
  return print(options.json ? frontier::cutoff_json(certificate) : frontier::cutoff_text(certificate));
}

int run_check(frontier::Options const& options, std::vector<std::uint32_t> const& primes) {
  std::ifstream in(*options.check, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) return fail("cannot read '" + *options.check + "'");
  auto json = frontier::parse_json(text.str());
  if (auto* why = std::get_if<std::string>(&json)) return fail("'" + *options.check + "' is not JSON: " + *why);
  auto checked = frontier::check_certificate(std::get<frontier::JsonValue>(json), primes);
  if (auto* why = std::get_if<std::string>(&checked)) return fail("'" + *options.check + "': " + *why);
  frontier::CutoffCertificate const& certificate = std::get<frontier::CutoffCertificate>(checked);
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

int run_witness(frontier::Options const& options, std::vector<std::uint32_t> const& primes) {
  frontier::SearchResult const result = search(*options.witness, options, primes);
  if (options.json) {
    int const status =
        print((result.witness ? frontier::witness_json(*result.witness) : frontier::no_witness_json(*options.witness)) +
              "\n");
    return status != 0 ? status : result.witness ? 0 : 1;
  }
  if (!result.witness) {
    int const status = print(frontier::search_summary(*options.witness, result, options.seconds, options.below));
    return status != 0 ? status : 1;
  }
  return print(frontier::witness_text(*result.witness));
}

} // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN); // a reader that leaves early is a write error, not a signal
  std::vector<std::string> const arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto parsed = frontier::parse_options(arguments, std::thread::hardware_concurrency());
  if (auto* error = std::get_if<frontier::UsageError>(&parsed)) {
    write_all(STDERR_FILENO, "orvane-frontier: error: " + error->message + "\nFor more information, try '--help'.\n");
    return 2;
  }
  frontier::Options const& options = std::get<frontier::Options>(parsed);
  if (options.help) return print(help_text);
  if (options.version) return print(std::string("orvane-frontier ") + ORVANE_VERSION + "\n");

  std::vector<std::uint32_t> const primes = frontier::primes_up_to(1000000);
  frontier::PariSession const pari; // factoring and primality proofs for the witnesses
  if (options.witness) return run_witness(options, primes);
  if (options.witnesses != 0) return run_witnesses(options, primes);
  if (options.bracket != 0) return run_bracket(options, primes);
  if (options.cutoff != 0) return run_cutoff(options, primes);
  if (options.check) return run_check(options, primes);
  bool const whole_length = !options.single;
  std::vector<frontier::Ranks> patterns =
      whole_length ? frontier::patterns_of_length(options.length) : std::vector<frontier::Ranks>{*options.single};
  frontier::BoundsTable const table =
      frontier::bounds_table(std::move(patterns), primes, options.threads, options.node_limit);
  return print(options.json ? frontier::bounds_json(table, whole_length) : frontier::bounds_text(table, whole_length));
}
