// orvane-frontier as a library: where each strict pattern of Euler's totient
// cannot occur (proven bounds), where it does (certified blocks), the bracket
// and the exact first cutoff of a length with its certificate, the check of
// a certificate, and F(n) at any n from the first cutoffs known.
//
//   #include <orvane/frontier.hpp>
//   namespace of = orvane::frontier;
//   of::Bound const b = of::bound({1, 0, 2, 4, 3});    // b.below: no block ends below it
//   std::optional<of::Block> w = of::certify(5, b.below);
//
// Every value is exact (GMP integers); every block returned is certified:
// its members factored completely, every prime proven prime, the totients
// computed from the factorisations. The proofs are in docs/frontier.md.
//
// Long calls run on the frontier's own worker thread (the one that holds PARI's
// library; calls from several threads take turns) while the calling thread
// waits, calling Control::poll about ten times a second. A poll that throws
// stops the call within about a second (a factorisation or primality proof
// under way in PARI's library is finished first) and the exception passes on.
//
// With CMake: find_package(orvane) and link orvane::frontier (GMP, PARI's
// library and nlohmann's JSON library are needed where it is linked).
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvane::frontier {

// A strict pattern: entry i is the rank of φ(m + 1 + i) in its block, 0 the least.
using Ranks = std::vector<unsigned>;

// How far a call is: bounds count patterns, a witness search milliseconds,
// a cutoff or a bracket the patterns searched; 0 of 0 where nothing is counted.
struct Progress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

// How a long call runs: on that many threads (0: every core), watched by
// poll on the calling thread (an empty function watches nothing).
struct Control {
  unsigned threads = 0;
  std::function<void(Progress const&)> poll;
};

// The node limit of each bound's search when none is given.
inline constexpr std::uint64_t default_nodes = 400000;

// The patterns the frontier takes have length 2 to this.
inline constexpr std::size_t longest_pattern = 8;

// No block that ends below `below` has the pattern: `reason` names the
// cheapest case of residues and what it needs; `exact` when the last search
// found its cheapest family (it was not cut short by its node limit, nor
// stalled).
struct Bound {
  Ranks ranks;
  mpz_class below;
  std::string reason;
  bool exact = false;
  std::uint64_t nodes = 0;
};

// The bound of one pattern. Throws std::invalid_argument unless `ranks` is a
// strict pattern of length 2 to longest_pattern.
Bound bound(Ranks const& ranks, std::uint64_t nodes = default_nodes, Control const& control = {});

// The bound of every pattern of length k, in lexicographic order; the first
// cutoff of length k is at least the largest. The same for any thread count.
std::vector<Bound> bounds(std::size_t k, std::uint64_t nodes = default_nodes, Control const& control = {});

// An upper end by Brun's pure sieve: a block with the order ends below
// 10^power_of_ten, from the design m ≡ residue (mod the product of the
// primes up to k) whose member i takes the primes in ranges[i] =
// (after, through] (empty when equal), sifted to z with truncation L.
// power_of_ten is 0 when the supply reaches no design.
struct UpperEnd {
  Ranks ranks;
  long power_of_ten = 0;
  unsigned long residue = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::uint64_t z = 0;
  unsigned truncation = 0;
};

// The upper end of one order (docs/frontier.md, lemma 9): the sieve's
// supply to 2^32 (about 2 s on eight threads) and the designs tried.
UpperEnd upper_end(Ranks const& ranks, Control const& control = {});

struct Member {
  mpz_class value;
  std::vector<std::pair<mpz_class, unsigned>> factors; // primes, increasing, with exponents
  mpz_class phi;                                       // 0 in a sieved member
  // A sieved member (a block of orvane-frontier --witnesses --sieved): its
  // primes up to sieved_to are `factors`, the rest (value over their
  // product) has none, and phi is known only between exact bounds.
  std::uint64_t sieved_to = 0;
};

// The block m + 1, ..., m + k = end, certified, with the order of its
// totients (`ranks` empty when two are equal).
struct Block {
  Ranks ranks;
  mpz_class end;
  std::vector<Member> members;
};

// Factors the k members ending at `end` (k of 2 to longest_pattern, end ≥ k),
// proves every prime factor prime and returns the block, or nothing when a
// factor could not be proven prime. Throws std::invalid_argument for a bad k or end.
std::optional<Block> certify(std::size_t k, mpz_class const& end, Control const& control = {});

// The block ending at `end` certified from each member's primes up to
// sieved_to alone (2 to 2^26, each prime proven; the rest shown free of them)
// and lemma 6's exact bounds of the totients: the block with the order they
// prove, or nothing when two bounds overlap (or a prime is not proven).
// Members of up to 40000 digits. Throws std::invalid_argument for a bad k, end or bound.
std::optional<Block> certify_sieved(std::size_t k, mpz_class const& end, std::uint64_t sieved_to,
                                    Control const& control = {});

// Checks every claim of a block from its own numbers: the first that fails, or nothing.
std::optional<std::string> refute(Block const& block, Control const& control = {});

// The least block with the pattern a witness search finds in the time
// (only blocks that end below `below`, when given), and what it did.
struct WitnessSearch {
  std::optional<Block> block;
  bool timed_out = false; // else every class was scanned as far as the bound allows
  std::uint64_t designs = 0, designs_scanned = 0, blocks_scanned = 0, blocks_factored = 0;
};
WitnessSearch witness(Ranks const& ranks, double seconds = 60, std::optional<mpz_class> const& below = std::nullopt,
                      Control const& control = {});

// A length's first cutoff, as a certificate proves it or as far as it goes:
// exact, or between at_least and at_most (none while an order lacks a block).
struct Cutoff {
  std::size_t length = 0;
  std::optional<mpz_class> exact;
  mpz_class at_least;
  std::optional<mpz_class> at_most;
  std::string certificate; // the certificate as JSON (docs/certificate.md); empty from check
};

// The first cutoff of length k, proven: from the census's first blocks
// (`atlas`: the path of `orvane --atlas --json N`'s output, or empty), blocks
// known before (`known`: a path of witnesses, or empty), a witness search of
// `seconds` for every other order, and the anchors' exact first blocks.
// Throws std::invalid_argument when a file cannot be used.
Cutoff cutoff(std::size_t k, std::string const& atlas = {}, std::string const& known = {}, double seconds = 60,
              std::uint64_t nodes = default_nodes, Control const& control = {});

// Where each pattern of length k first occurs: its first end when the census
// saw it, else between its proven bound (above the census's reach) and its
// least witness; and so where the first cutoff lies.
struct BracketEntry {
  Ranks ranks;
  std::optional<mpz_class> first;   // the census's first end
  mpz_class at_least;               // else at least this
  std::optional<mpz_class> at_most; // and at most this, when a witness is known
  long at_least_power_of_ten = 0;   // when positive, at least 10^this (a bound in certified logarithms)
  long at_most_power_of_ten = 0;    // without a witness: when positive, at most 10^this (Brun's pure sieve)
};
struct Bracket {
  std::size_t length = 0;
  mpz_class census_to;
  std::vector<BracketEntry> entries; // in lexicographic order
  mpz_class cutoff_at_least;
  std::optional<mpz_class> cutoff_at_most;
  long cutoff_at_least_power_of_ten = 0; // when positive, the cutoff is at least 10^this
  long cutoff_at_most_power_of_ten = 0;  // when positive, the cutoff is at most 10^this (cutoff_at_most none)
};
// From the census's atlas (a path, needed), witnesses known before (a path, or
// empty) and a search of `seconds` for every other unseen order (0: none).
// From length 7 on, the bounds are those of --bracket: each unseen order's
// from the census's reach, in certified logarithms too, and from its
// restrictions (at length 7, nodes = 0, no search, takes about 2 minutes;
// the default budget about 20 s of CPU an order).
Bracket bracket(std::size_t k, std::string const& atlas, std::string const& known = {}, double seconds = 60,
                std::uint64_t nodes = default_nodes, Control const& control = {});

// The check of a certificate (its JSON text), claim by claim, without
// searching: the cutoff it proves, or why it does not hold. A bracket that
// --bracket --json printed is checked too (its census run again to its
// reach, its witnesses, its lower end's bound searched again).
struct Check {
  bool holds = false;
  std::string reason;             // why not, when it does not hold
  Cutoff cutoff;                  // when a certificate holds
  std::optional<Bracket> bracket; // when a bracket holds
};
Check check(std::string const& certificate_json, Control const& control = {});

// A length's first cutoff as known (the census's, the certificate's, proven bounds).
struct KnownCutoff {
  std::size_t length = 0;
  mpz_class at_least;
  std::optional<mpz_class> at_most; // equal to at_least when known exactly
  std::string source;
  long at_least_power_of_ten = 0; // when positive, at least 10^this too (certified logarithms, length 7)
  long at_most_power_of_ten = 0;  // when positive, at most 10^this (Brun's pure sieve, lengths 7 and 8; at_most none)
  std::string at_least_tower;     // when not empty, at least this tower of tens, "10^(M·10^E)" (lengths 10 to 12)
};
std::vector<KnownCutoff> known_cutoffs();

// F(n) as far as the known cutoffs decide it: at_least ≤ F(n) ≤ at_most
// (none when no known length is ruled out by n); exact when they are equal.
struct FAt {
  std::size_t at_least = 0;
  std::optional<std::size_t> at_most;
  std::string n; // n as read, exactly: its digits, or M·10^E with an offset ("2·10^200505154-1")
};
FAt f_at(mpz_class const& n);
// The same for n as typed: anything read_number reads, and past 20000 digits
// sums and differences of powers of ten such as 10^5000, 10^(10^6),
// 3.2·10^200505154 or 2·10^200505154-1 (a power's exponent ends with its
// digits or its parenthesis), and the form the bounds print, up to
// 10^(10^15), and past it towers of tens such as 10^(1.5·10^20) and
// 10^(10^(10^3)), compared exactly (past length 12's lower end F(n) is
// bounded by lemma 11 at every n it is evaluated for). Throws
// std::invalid_argument with the reason when the text is not one.
FAt f_at(std::string const& typed);

// A whole number as people write it: digits, 1e60, 10^100, 2^200+1, 10^12-1.
// Throws std::invalid_argument with the reason when the text is not one.
mpz_class read_number(std::string const& text);

// "[r0, r1, ...]" as ranks; throws std::invalid_argument unless a strict pattern.
Ranks read_pattern(std::string const& text);

} // namespace orvane::frontier
