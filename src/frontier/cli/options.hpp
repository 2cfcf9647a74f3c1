#pragma once

#include "known_cutoffs.hpp"
#include "pattern_text.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace frontier {

struct Options {
  std::size_t length = 0;            // --bounds K: every pattern of length K
  std::optional<Ranks> single;       // --pattern: one pattern
  std::optional<Ranks> witness;      // --witness: search for a block with this pattern
  std::size_t witnesses = 0;         // --witnesses K: a witness of each pattern the census did not see
  std::size_t bracket = 0;           // --bracket K: each pattern's first end, or its bound and witness
  std::size_t cutoff = 0;            // --cutoff K: the first cutoff of length K, proven
  std::vector<Ranks> upper;          // --upper P or K: the orders whose upper ends the sieve proves
  std::size_t lower_length = 0;      // --lower K: lengths 9 to K (K ≤ 12) by chosen orders, or lemma 11's K
  Ranks lower_pattern;               // --lower P: one order of length 9 to 12 by lemma 8
  std::optional<std::string> check;  // --check FILE: verify a certificate of --cutoff --json
  std::optional<std::string> atlas;  // --atlas FILE: `orvane --atlas --json N`
  std::optional<std::string> known;  // --known FILE: witnesses found before
  std::optional<std::string> resume; // --resume FILE: the journal of a --bounds run, added to as it goes
  double seconds = 60;               // --seconds: the time for each pattern's search
  std::optional<std::string> below;  // --below X: only blocks that end below X, as typed
  mpz_class below_value;             // and its value
  std::optional<std::string> at;     // --at N: F(N) from the known first cutoffs, N as typed
  Tower at_value;                    // and its value
  bool json = false;
  bool sieved = false; // --sieved: witnesses certified from a factorisation to 2^24 (lemma 6)
  bool status = false; // --status: progress on standard error even when it is not a terminal
  unsigned threads = 1;
  std::uint64_t node_limit = 0;
  bool help = false;
  bool version = false;
};

// Whether the command is --bounds K or --pattern P.
inline bool is_bounds_command(Options const& options) { return options.length != 0 || options.single.has_value(); }

struct UsageError {
  std::string message;
};

// The default number of nodes a search may expand before it settles for the
// least bound still open.
constexpr std::uint64_t default_node_limit = 400000;

std::variant<Options, UsageError> parse_options(std::vector<std::string> const& arguments, unsigned hardware_threads);

} // namespace frontier
