// orvane-frontier: proven lower bounds of the blocks of Euler's totient with
// each strict pattern, certified witnesses, and the first cutoff of a length;
// its options, its help, and the command they choose.
#include "entry.hpp"

#include "bounds_table.hpp"
#include "commands.hpp"
#include "cores.hpp"
#include "options.hpp"
#include "output.hpp"
#include "pari_session.hpp"
#include "primes.hpp"
#include "report.hpp"

#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace frontier {

namespace {

// Turns a command line into one run of a single command and its exit status. main_entry parses the
// arguments, answers help, version and usage errors itself, and otherwise passes the options to
// run, which builds the primes and the PARI session only for commands that need them. The Launch
// value carries what differs between a plain process and one rank of an MPI job: who may speak,
// how work is scheduled, and what happens at the end or on failure. The help is a raw string
// printed verbatim, so its line breaks count, and a closing parenthesis directly followed by a
// double quote would end it.
constexpr char const* help_text = R"(orvane-frontier: where each order of Euler's totient cannot occur, where it
does, and the first cutoff of a length, proven

Usage: orvane-frontier --bounds K [--atlas FILE] [--resume FILE] [--json] [--threads T] [--nodes N] [--status]
       orvane-frontier --pattern "[r0, r1, ...]" [--atlas FILE] [--json] [--nodes N]
       orvane-frontier --witness "[r0, r1, ...]" [--sieved] [--seconds S] [--below X] [--json] [--threads T] [--status]
       orvane-frontier --witnesses K [--sieved] [--atlas FILE] [--known FILE] [--seconds S] [--json] [--threads T] [--status]
       orvane-frontier --bracket K --atlas FILE [--known FILE] [--seconds S] [--json] [--threads T] [--nodes N] [--status]
       orvane-frontier --cutoff K [--atlas FILE] [--known FILE] [--seconds S] [--json] [--threads T] [--nodes N] [--status]
       orvane-frontier --check FILE [--threads T]
       orvane-frontier --upper P|K [--json] [--threads T] [--status]
       orvane-frontier --lower P|K [--json] [--threads T] [--status]
       orvane-frontier --at N [--json]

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
computed from the factorisations; or, past factoring (--sieved), every
prime up to 2^24 of each member divided out and proven prime, and the order
proven from exact bounds of the totients. From bounds and witnesses it brackets a
length's first cutoff, and where the costly orders force a member with a
small totient (an anchor) it finds their first blocks exactly, and so the
first cutoff itself, with a certificate that --check verifies.

Options:
      --bounds K     every strict pattern of length K (2 to 8) in
                     lexicographic order, one line each:
                     "[r0, ...] none below L: reason", then
                     "the first cutoff of length K is at least L"; from
                     length 7 on also in certified logarithms ("none below
                     10^E") and from the two restrictions of length K - 1
      --pattern P    the one pattern P, written [r0, r1, ...]
      --witness P    the least block with the pattern P found in the time:
                     "[r0, ...] at e", then each member, its factorisation
                     and its totient (status 1 when none is found)
      --witnesses K  a witness of each pattern of length K that the census
                     did not see (--atlas FILE, or a census to 10^6 here);
                     with --known FILE, the witnesses in FILE are not
                     searched again and each one found is added to FILE,
                     so a run stopped resumes where it was
      --sieved       with --witness or --witnesses: blocks certified from
                     the primes up to 2^24 of each member and exact bounds
                     of the totients (the rest unfactored), searched in
                     designs whose members' phi(x)/x lie a margin apart;
                     the first such block of each pattern is kept, and
                     --witnesses searches one pattern on each thread
      --bracket K    each pattern's first end from the census (or where its
                     bound meets its witness), else the interval from its
                     bound to its least witness, then
                     "the first cutoff of length K is at least L and at most U"
                     (U unknown while orders lack a witness: it says how many)
      --cutoff K     the first cutoff of length K, proven, with the first
                     block of each costly order and a block of every other
      --check FILE   verify a certificate printed by --cutoff --json, or a
                     bracket printed by --bracket --json, claim by claim,
                     without searching (docs/certificate.md)
      --upper P|K    an upper end of the order P, or of every order of
                     length K and so of its first cutoff, proven by
                     Brun's pure sieve (no block written out): "[r0, ...]
                     ends below 10^E: m ≡ a (mod M), x2 takes the primes
                     in (u, v], ...; sifted to z = 2^e, truncated at L"
      --lower P|K    a lower end of the order P of length 9 to 12 by its
                     bound in certified logarithms alone (lemma 8, the
                     supply past 2^62 by lemma 10); with K from 9 to 12 the
                     lower ends of lengths 9 to K, each the best of the
                     orders built from the best of the length below; with K
                     past 12, lemma 11's lower end of length K (the
                     increasing order's odd members alone), as a tower of
                     tens: the first cutoff of length K is at least
                     10^(M·10^E) or 10^(10^(M·10^E))
      --at N         F(N), the longest length all of whose patterns occur
                     by N, from the first cutoffs known (the census's, the
                     certificate's, proven bounds): exactly where they decide
                     it, else the range it lies in, with where each end comes
                     from; N as 10^100, 1e60, 2^200+1 or 4.431·10^1125, or
                     a power of ten too large to write out: 10^(10^6),
                     or a tower of them: 10^(1.5·10^20), 10^(10^(10^3))

Lines of text show numbers past 60 digits short, cut to four digits
(4.431·10^1125); --json gives every number whole.
      --atlas FILE   the census's first blocks: the JSON of
                     orvane --atlas --json N; with --bounds, --pattern,
                     --bracket or --cutoff the census is run again to
                     confirm it (N up to 10^11), and with --bounds or
                     --pattern each order it did not see is bounded from N on
      --known FILE   witnesses found before (a JSON list of witness objects,
                     as --witnesses --json prints them), each verified again
      --resume FILE  with --bounds: each bound is added to FILE as it lands
                     (a line of JSON), and the bounds already in FILE, from
                     a run with the same K, --nodes and census, are taken as
                     they are, so a run stopped resumes where it was
      --seconds S    the time of each pattern's witness search (default 60;
                     0: none, as for --bracket from --known alone)
      --below X      only blocks that end below X (10^30, 1e30, 2^100+1, ...)
      --json         JSON, every big integer a string of decimal digits
  -t, --threads T    threads (default: every core); bounds do not depend on T
      --nodes N      let each bound's search expand at most N nodes (default
                     400000); a search cut short, or stalled (its least open
                     key unchanged for 4096 nodes), still proves the least
                     bound it left open, says so in its reason, and the next
                     round starts from it; 0: the roots' keys alone, and from
                     length 7 on no search; from length 7 on, an order whose
                     bound in logarithms passes 2^32768 is never searched
      --status       show progress on standard error even when it is not a
                     terminal (a plain line every 2 seconds; a terminal
                     shows it anyway); searches of ten minutes or more are
                     announced with their count and length either way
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

// Chooses the command by a chain of tests in which the first match wins, so the order settles
// which one runs if several options are set. Exceptions are left to main_entry, which turns them
// into a message and status 1.
int run(Options const& options, Launch const& launch) {
  if (!launch.speaks) { // a rank of an MPI job other than 0: only --witnesses, --bounds and --pattern are shared
    // For an unshared command the speaking rank does everything, so the others leave with 0 before
    // paying for the primes or PARI. This test must agree with the commands below that are handed
    // a scheduler from launch: a command shared there but missing here would find no rank serving
    // it.
    if (options.witnesses == 0 && !is_bounds_command(options)) return 0;
    // The same limit as on the speaking path below. Change the two together, so that every rank
    // draws from the same list of primes.
    std::vector<std::uint32_t> const primes = primes_up_to(1000000);
    // Named, though never used by name, so that it lives until serve has returned; an unnamed
    // temporary would be destroyed at the end of its own statement.
    PariSession const pari;
    launch.serve(options, primes);
    // A serving rank reports 0 whatever the searches found; the command's own status comes from
    // the rank that speaks.
    return 0;
  }
  if (options.at) return run_at(options); // known numbers only: no primes, no PARI
  // A non-empty list is what selects this command, and run_upper relies on it: it reads the front
  // pattern to size its supply.
  if (!options.upper.empty()) return run_upper(options);
  // Either a length or a single order selects this command. If both were set, run_lower would take
  // the order, since it tests that first.
  if (options.lower_length != 0 || !options.lower_pattern.empty()) return run_lower(options);
  // Built once and passed by reference to each command below, so it has to outlive them; as a
  // local of run it does.
  std::vector<std::uint32_t> const primes = primes_up_to(1000000);
  PariSession const pari; // factoring and primality proofs for the witnesses
  if (options.witness) return run_witness(options, primes);
  // The scheduler is passed explicitly, so the thread_witnesses default in the declaration is not
  // used here. That lets launch decide where the searches run.
  if (options.witnesses != 0) return run_witnesses(options, primes, launch.witnesses);
  if (options.bracket != 0) return run_bracket(options, primes);
  if (options.cutoff != 0) return run_cutoff(options, primes);
  // The kind of file is not an option: run_check tells a bracket, an upper table and a lower table
  // apart by their content and takes anything else for a cutoff's certificate.
  if (options.check) return run_check(options, primes);
  // What is left is --bounds or --pattern. run_bounds tells them apart by options.single, which
  // gives a table of one pattern when set and every pattern of the length otherwise.
  return run_bounds(options, primes, launch.bounds);
}

} // namespace

// Returns 2 for a usage error, 1 when an exception ends the run, and otherwise the command's own
// status. The finish and abort hooks may be empty and are tested before each call.
int main_entry(int argc, char** argv, Launch const& launch) {
  // Set before anything is printed. The default action would kill the process at the first write
  // to a closed pipe, whereas now the write fails and the command can return a status for it.
  std::signal(SIGPIPE, SIG_IGN); // a reader that leaves early is a write error, not a signal
  // Skips the program's name. With argc 3 the range holds two arguments; with argc 0 the test
  // keeps both ends equal, where a fixed step of 1 would start the range past its end.
  std::vector<std::string> const arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The core count is passed in as the parser's default for the number of threads.
  auto parsed = parse_options(arguments, usable_cores());
  if (auto* error = std::get_if<UsageError>(&parsed)) {
    // Each rank parses the command line for itself, so all reach the same error; one prints it and
    // all return 2.
    if (launch.speaks)
      write_all(STDERR_FILENO, "orvane-frontier: error: " + error->message + "\nFor more information, try '--help'.\n");
    return 2;
  }
  // A reference into parsed, not a copy, so parsed has to stay alive and unchanged for the rest of
  // the function.
  Options const& options = std::get<Options>(parsed);
  // Answered before run, so neither needs the primes or PARI, and finish is not called for them.
  // Help wins when both are given.
  if (options.help || options.version) {
    if (!launch.speaks) return 0;
    // The help text already ends in a newline, so only the version line has one added.
    return print(options.help ? std::string(help_text) : launch.program + " " + ORVANE_VERSION + "\n");
  }
  std::string failure;
  try {
    int const status = run(options, launch);
    // Reached for any status that run returns, 1 included, but not after an exception. It stands
    // inside the try, so a failure in finish is reported like one in the command and replaces its
    // status. A bounds run stopped by a signal does not get here, because its watcher ends the
    // process with _Exit.
    if (launch.speaks && launch.finish) launch.finish(options);
    return status;
  } catch (std::bad_alloc const&) {
    // This handler has to come before the one for std::exception, its base class, which would
    // otherwise catch it and show the library's own wording.
    failure = "not enough memory";
  } catch (std::exception const& caught) {
    failure = caught.what();
  }
  // Reached only through a handler, as the try block returns on success. Unlike the usage error it
  // does not depend on launch.speaks, so a rank that is otherwise silent still says why it failed.
  write_all(STDERR_FILENO, "orvane-frontier: error: " + failure + "\n");
  // Comes after the message, so the reason is already written if the hook does not return.
  if (launch.abort) launch.abort();
  return 1;
}

} // namespace frontier
