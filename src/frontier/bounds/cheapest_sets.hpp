#pragma once

#include "ratio.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace frontier {

// Member `above` of the same problem bounds this member's ρ: ρ < ρ(above) · slack.
struct Relation {
  std::size_t above;
  Ratio slack;
};

// One member of a block in one case of residues: the primes the case puts in
// it, and what its ρ = φ(x)/x must stay below.
struct Member {
  mpz_class residue_product{1}; // the product of the primes the case puts in it
  Ratio residue_rho;            // the product of their 1 − 1/p
  std::uint64_t to_end = 0;     // the block ends this far after the member
  std::optional<Ratio> ceiling; // a bound of its own on its ρ, if any
  std::vector<Relation> below;  // bounds through earlier members of the problem
};

// Disjoint sets of primes from primes[first_prime] on, one per member, each
// minimal for its member's bounds given the sets of the members before it.
// The value of a family is the least end it allows: the largest of
// (product of a member's primes) + its to_end, and at least floor.
struct SetProblem {
  std::vector<Member> members; // in the order of the search: relations point backwards
  std::size_t first_prime = 0;
  mpz_class floor{0};
  // Whether a member that one more prime completes takes every such prime as
  // one node (a bound of each, see cheapest_sets.cpp) or each prime alone
  // (exact, but many nodes where the range is long).
  bool merge_completions = true;
};

struct Cheapest {
  mpz_class bound;    // no family of any problem has a smaller value
  bool exact = false; // the search ended at the family below
  // Its value, when a least open key passed on the way is larger: keys bound
  // every family below their node but need not grow down the tree, so the
  // bound is the larger of the two (none when the bound is the family's value).
  std::optional<mpz_class> own_value;
  std::size_t problem = 0;                      // the problem of that family (or of the search's last node)
  std::vector<std::vector<std::uint32_t>> sets; // each member's primes (partial when not exact)
  std::vector<bool> last_is_least;              // its last prime stands for any prime from it up to a limit
  // The same family as the search built it: indices of the primes each member
  // took, the least prime of a range it took one of, whether any member
  // completed past the list.
  std::vector<std::vector<std::uint32_t>> taken;
  std::vector<std::optional<std::uint32_t>> least;
  bool beyond_list = false;
  std::uint64_t nodes = 0; // nodes expanded
  bool stalled = false;    // cut short because the least open key stopped growing
};

// A search whose least open key has not grown in this many expansions is
// cut short (it stalled). Measured on every search of lengths 5 and 6, the
// key never grows past that of the roots: a search either finds its family
// at that key (after up to 19237 nodes) or spends its whole budget there,
// so the bound it gives is the same; the next round, from that bound, is
// what raises it (see pattern_bound).
inline constexpr std::uint64_t stall_nodes = 4096;

// The least value of a family over all the problems, by best-first search
// over the primes each member takes. When node_limit nodes have been
// expanded, or the least open key has not grown in stall_nodes expansions,
// or *stop is set (from another thread), the largest least open key is
// returned, which no family beats (exact is then false).
Cheapest cheapest_sets(std::vector<SetProblem> const& problems, std::vector<std::uint32_t> const& primes,
                       std::uint64_t node_limit, std::atomic<bool> const* stop = nullptr);

// The value the search's family of `found` (found on a problem with the same
// members and primes) has in `problem`, whose bounds are at least as tight,
// if the search of `problem` reaches it: then that search finds no family of
// more value than this. Nothing when it does not.
std::optional<mpz_class> family_value(SetProblem const& problem, Cheapest const& found,
                                      std::vector<std::uint32_t> const& primes);

} // namespace frontier
