#pragma once

#include "bracket.hpp"
#include "cutoff_proof.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace frontier {

// One witness search of an order: its least block found, or none.
using OrderSearch = std::function<std::optional<Witness>(Ranks const&)>;
// The bounds of every order of the length (from the census's reach on, when
// there is a census).
using LengthBounds = std::function<BoundsTable()>;

// What a bracket of one length is made from, and the hooks that watch it.
struct BracketRun {
  std::size_t length = 0;
  CensusAtlas const* census = nullptr; // its first ends and reach, confirmed
  std::map<Ranks, Witness> witnesses;  // the least known of each order
  OrderSearch search;                  // empty: the witnesses given alone
  std::function<void()> order_done;    // after each order of the census, searched or not
  LengthBounds bounds;
  // The watch of the upper ends by the sieve, given how many orders have
  // neither a first end nor a witness (called only when some have).
  std::function<UpperTableWatch(std::size_t bare)> sieving;
  unsigned threads = 1;
  std::uint64_t node_limit = 0; // of the bounds' searches, as the bracket records it
  std::atomic<bool> const* stop = nullptr;
};

// The bracket: each order the census did not see and no witness given has
// is searched (when a search is given), then the bounds, then the upper end
// by the sieve of each order left with neither. None when *stop was set.
std::optional<Bracket> bracket_of_length(BracketRun run);

// Where a run was when *stop was set.
enum class RunStopped { searching, bounding, anchoring };

// What a first cutoff of one length is proven from, and its hooks.
struct CutoffRun {
  std::size_t length = 0;
  std::map<Ranks, Witness> census; // the census's first blocks, factored and checked
  mpz_class census_to = 0;
  std::map<Ranks, Witness> witnesses; // the least known of each order the census did not see
  OrderSearch search;                 // for each order with neither
  std::function<void()> order_done;
  LengthBounds bounds;
  std::function<void()> anchoring; // before the costly orders are anchored (one thread)
  std::vector<std::uint32_t> const* primes = nullptr;
  std::uint64_t node_limit = 0;
  std::atomic<bool> const* stop = nullptr;
};

// The cutoff's proof (prove_cutoff) after every order with neither a first
// block nor a witness is searched and the length is bounded; or where it
// stopped.
std::variant<CutoffCertificate, RunStopped> cutoff_of_length(CutoffRun run);

} // namespace frontier
