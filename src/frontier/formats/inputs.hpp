#pragma once

#include "census_atlas.hpp"
#include "pattern_text.hpp"
#include "witness.hpp"

#include <gmpxx.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace frontier {

// The atlas of length k from the JSON that `orvane --atlas --json N` prints,
// or why the file is not one.
std::variant<CensusAtlas, std::string> read_atlas(std::string const& path, std::size_t k);

// What a caller on another thread sees of a long reading: `total` items,
// `done` of them checked, and a stop it may ask for (the reading then ends
// after the item under way and says it was stopped). Any may be null.
struct ReadWatch {
  std::atomic<bool> const* stop = nullptr;
  std::atomic<std::uint64_t>* done = nullptr;
  std::atomic<std::uint64_t>* total = nullptr;

  void start(std::size_t items) const {
    if (total) total->store(items);
    if (done) done->store(0);
  }
  void step() const {
    if (done) done->fetch_add(1);
  }
  bool stopped() const { return stop && stop->load(); }
};

// The witnesses of a JSON list of witness objects (those without an end are
// skipped), each checked again from its own numbers; or why the file cannot be used.
std::variant<std::vector<Witness>, std::string> read_witnesses(std::string const& path, ReadWatch const& watch = {},
                                                               unsigned threads = 1);

// The least witness of each pattern in a witnesses file (each verified as it
// is read), or why the file cannot be used.
std::variant<std::map<Ranks, Witness>, std::string> least_witnesses(std::string const& path,
                                                                    ReadWatch const& watch = {}, unsigned threads = 1);

// The census's first blocks of an atlas, each factored and certified, or
// which first end has another order.
std::variant<std::map<Ranks, Witness>, std::string> census_blocks(CensusAtlas const& atlas, std::size_t k,
                                                                  ReadWatch const& watch = {});

// The most block ends whose census is run again to confirm an atlas.
inline constexpr std::uint64_t census_rerun_limit = 100000000000;

// The census's first ends of the orders of length k through n (0 for an
// order it does not see), in lexicographic order, run again on `threads`
// threads; nothing when *stop was set (from another thread) while it ran.
std::optional<std::vector<std::uint64_t>> census_first_ends(std::uint64_t n, std::size_t k, unsigned threads,
                                                            std::atomic<bool> const* stop = nullptr);

// Runs the census to the atlas's reach again (on `threads` threads) and
// compares every first end, or says why the atlas cannot be confirmed (its
// reach past census_rerun_limit, a first end that differs, or a stop).
std::optional<std::string> confirm_atlas(CensusAtlas const& atlas, std::size_t k, unsigned threads,
                                         std::atomic<bool> const* stop = nullptr);

// The atlas of length k at `path`, read and confirmed by the census run
// again, as everything that relies on its first ends or its reach uses it;
// or why it cannot be used, the file named.
std::variant<CensusAtlas, std::string> read_confirmed_atlas(std::string const& path, std::size_t k, unsigned threads,
                                                            std::atomic<bool> const* stop = nullptr);

struct JsonValue;

// The largest file the frontier reads: a certificate of length 5 is 100 KB.
inline constexpr std::size_t max_file_bytes = std::size_t{64} << 20;

// A JSON file, read whole, or why it cannot be used.
std::variant<JsonValue, std::string> read_json_file(std::string const& path);

// The most decimal digits of a whole number in a file the frontier reads:
// above the residue bounds and members of any length it handles.
inline constexpr std::size_t max_number_digits = 20000;

// A whole number written as a JSON number or a string of decimal digits
// (at most most_digits of them), or nothing.
std::optional<mpz_class> whole_number(JsonValue const* value, std::size_t most_digits = max_number_digits);

// Why a certificate's or a bracket's JSON has a number no reader holds
// exactly: a bare number with a point or an exponent, or a bare integer
// past 64 bits (nlohmann, like most JSON readers, holds both as doubles);
// its whole numbers past 2^64 are strings of digits. None when every bare
// number is a 64-bit integer.
std::optional<std::string> inexact_number(JsonValue const& value);

// Refuses, before any proof, a file that asks to prove more than
// most_long_primes distinct primes of more than long_prime_digits digits
// (counted over the factors of every block in it); nothing when it does not.
std::optional<std::string> refuse_costly_proofs(JsonValue const& root);

// Whether a JSON value is an object with exactly these keys.
bool has_exactly(JsonValue const& json, std::set<std::string> const& keys);

// Ranks written as a JSON array, if they are a strict pattern (of length 2
// to `most`).
std::optional<Ranks> read_ranks(JsonValue const* value, std::size_t most = max_pattern_length);

// What a witness object may be besides a block with its order.
enum class MayBe {
  block,   // only a block of length k with its order
  nothing, // or null, or an object whose end is null: no block
  tie,     // or a block whose "ranks" are null: two of its totients are equal
};

// A witness object of a block of length k, checked again from its own numbers.
std::variant<std::optional<Witness>, std::string> read_witness(JsonValue const& value, std::size_t k, MayBe may_be);

// What reading one witness object gives: its witness (or nothing where none
// may be), or why it cannot be used.
using WitnessRead = std::variant<std::optional<Witness>, std::string>;

// read(0), ..., read(count - 1) on up to `threads` threads (each item's
// deriving and proving is independent), the results in order. The reading
// ends at the first result that is a refusal, so the first refusal in order
// is the one a reading on one thread would give; the items after it hold
// nothing. When the watch's stop is set, the next item holds `stopped`.
std::vector<WitnessRead> read_in_parallel(std::size_t count, unsigned threads,
                                          std::function<WitnessRead(std::size_t)> const& read,
                                          std::string const& stopped, ReadWatch const& watch = {});

} // namespace frontier
