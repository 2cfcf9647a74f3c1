// orvane-frontier: proven lower bounds of the blocks of Euler's totient with
// each strict pattern, and of each length's first cutoff.
#include "bounds_table.hpp"
#include "options.hpp"
#include "primes.hpp"
#include "report.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr char const* help_text = R"(orvane-frontier: where each order of Euler's totient cannot occur, proven

Usage: orvane-frontier --bounds K [--json] [--threads T] [--nodes N]
       orvane-frontier --pattern "[r0, r1, ...]" [--json] [--nodes N]

Take k consecutive values phi(m+1), ..., phi(m+k). For each strict pattern
P of length k, orvane-frontier proves a bound L(P): no block that ends below
L(P) has the pattern P. The proof (docs/frontier.md) goes through every
residue of m modulo the primes up to k; in each, the members ranked above
bound the ratio phi(x)/x of those below, and every prime above k divides at
most one member, so a search over sets of primes, in exact arithmetic, finds
the least block that could have the order. The largest L(P) over a length is
a lower bound of that length's first cutoff.

Options:
      --bounds K     every strict pattern of length K (2 to 8) in
                     lexicographic order, one line each:
                     "[r0, ...] none below L: reason", then
                     "the first cutoff of length K is at least L"
      --pattern P    the one pattern P, written [r0, r1, ...]
      --json         one JSON object: {"length", "patterns": [{"ranks",
                     "below", "reason"}, ...], "cutoff_at_least"}, the bounds
                     as strings of decimal digits (cutoff_at_least is null
                     with --pattern)
  -t, --threads T    search T patterns at once (default: every core); the
                     bounds do not depend on T
      --nodes N      let each search expand at most N nodes (default 400000);
                     a search cut short still proves the least bound it left
                     open, and says so in its reason
  -h, --help         print this help
  -V, --version      print the version

The reason names the cheapest case of residues, m mod 6, 30 or 210, and the
primes it gives the members that need them: "x4 below x3 takes 2·7" means
x4 = m + 4, whose totient lies below that of x3, is even and divisible by 7
in the cheapest way the search found for the order; a·…·b stands for every
prime from a to b.

Exit status: 0 success; 1 output that could not be written; 2 a usage error.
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
  bool const whole_length = !options.single;
  std::vector<frontier::Ranks> patterns =
      whole_length ? frontier::patterns_of_length(options.length) : std::vector<frontier::Ranks>{*options.single};
  frontier::BoundsTable const table =
      frontier::bounds_table(std::move(patterns), primes, options.threads, options.node_limit);
  return print(options.json ? frontier::bounds_json(table, whole_length) : frontier::bounds_text(table, whole_length));
}
