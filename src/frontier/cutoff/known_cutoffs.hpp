#pragma once

#include "pattern_bound.hpp"
#include "scaled_number.hpp"
#include "tower.hpp"

#include <gmpxx.h>

#include <optional>
#include <string>
#include <vector>

namespace frontier {

// What is known of a length's first cutoff c_k (the first n by which every
// order of length k has occurred): at_least ≤ c_k, and c_k ≤ at_most when a
// block of every order is known; both equal when c_k is known exactly.
struct KnownCutoff {
  std::size_t length = 0;
  mpz_class at_least;
  // When positive, c_k ≥ 10^at_least_power_of_ten, a lower end past at_least
  // (a bound in certified logarithms, too large to write out).
  long at_least_power_of_ten = 0;
  std::optional<mpz_class> at_most;
  // When positive, c_k ≤ 10^at_most_power_of_ten, an upper end too large to
  // write out (Brun's pure sieve over a design of every order); at_most is
  // then none.
  long at_most_power_of_ten = 0;
  std::string source;                          // how it is known, for a reader to check
  std::string at_least_source, at_most_source; // the same for each end apart (source when exact)
  // When set, c_k ≥ this tower, a lower end past 10^(2^63) (lengths 9 to
  // 12: 10^E with E past a long, or 10^(M·10^E)).
  std::optional<Tower> at_least_tower;
};

// The first cutoffs known, lengths 1, 2, ... in order: the census's (lengths
// 1 to 4), the certificate's (length 5), the bracket of length 6 (a proven
// bound, and the largest of the certified witnesses in the tree), and a
// lower end of length 7 (the proven bound of one order: exact, and in
// certified logarithms) with an upper end by the sieve (the largest of the
// upper ends of every order, docs/upper-7.json), and a lower end of length 8
// (one order's bound in certified logarithms).
std::vector<KnownCutoff> const& known_cutoffs();

// The order of length 7 whose proven bound (at `length_seven_nodes` nodes)
// is the exact lower end of length 7 above.
Ranks length_seven_order_bounded();
inline constexpr std::uint64_t length_seven_nodes = 400000;

// The order of length 7 whose bound in certified logarithms, 10^power, is
// the lower end of length 7 (the largest over the 5040 orders).
Ranks length_seven_dearest();
inline constexpr long length_seven_power_of_ten = 200541767;

// The order of length 7 whose upper end by the sieve, 10^power, is the
// largest of the 5040 orders': the upper end of length 7.
Ranks length_seven_sieved();
inline constexpr long length_seven_upper_power_of_ten = 10090116533;

// The order of length 8 whose bound in certified logarithms (the supply
// past the sieve by Rosser and Schoenfeld's inequalities), 10^power, is the
// lower end of length 8, the largest of the 40320 orders' (`--bounds 8
// --nodes 0`): past c7's upper end, so F(n) = 7 between them.
Ranks length_eight_bounded();
inline constexpr long length_eight_power_of_ten = 6508491574986;

// The order of length 6 whose proven bound (at `length_six_nodes` nodes) is
// the lower end of length 6 above.
Ranks length_six_dearest();
inline constexpr std::uint64_t length_six_nodes = 20000;

// The order of length 8 whose upper end by the sieve, 10^power, is the
// largest of the 40320 orders': the upper end of length 8 (docs/upper-8.json).
Ranks length_eight_sieved();
inline constexpr long length_eight_upper_power_of_ten = 553285824944931;

// The orders of lengths 9 to 12 whose lemma-8 bounds are the lower ends of
// those lengths (orvane-frontier --lower 12), and each bound's exponent E
// (c_k ≥ 10^E) as mantissa · 10^shift. Length 9's E passes a long, so from
// length 9 on the lower ends are towers.
struct LongerKnown {
  std::size_t length;
  char const* order;
  char const* mantissa;
  long shift;
};
std::vector<LongerKnown> const& longer_known();

// Each end of a cutoff as a tower: the lower end the largest of its forms,
// the upper end none when no block of every order is known.
Tower lower_end_of(KnownCutoff const& c);
std::optional<Tower> upper_end_of(KnownCutoff const& c);

// F(n), the longest length all of whose orders occur by n, as far as the
// known cutoffs decide it: at_least ≤ F(n) ≤ at_most (no upper end when no
// known length is ruled out by n). Lengths complete in order (a block of an
// order of length k + 1 holds one of every order of length k that is its
// prefix, one earlier), so F(n) is the largest k with c_k ≤ n.
struct FAt {
  std::size_t at_least = 0;
  std::optional<std::size_t> at_most;
  KnownCutoff const* complete = nullptr;  // the longest length known to be complete by n
  KnownCutoff const* next = nullptr;      // the length after it
  KnownCutoff const* ruled_out = nullptr; // the first length whose lower end passes n (sets at_most)
  // Past every known lower end: a length k whose end by lemma 11 (the
  // increasing order alone) passes n, so F(n) ≤ k − 1; 0 when not needed.
  std::uint64_t every_length = 0;
  Tower every_length_end;
  // n passes lemma 11's end at every length it is evaluated for: then only
  // its corollary bounds F(n), below 5 log log log n.
  bool past_every_length = false;
};
FAt f_at(mpz_class const& n, std::vector<KnownCutoff> const& known);

// F(n) for n written as a tower of tens.
FAt f_at(Tower const& n, std::vector<KnownCutoff> const& known);

// Lemma 11's lower end of c_k as a tower (10^0 = 1 where it gives nothing).
Tower every_length_tower(std::uint64_t k);

// F(n) for n = mantissa·10^exponent + offset.
FAt f_at(ScaledNumber const& n, std::vector<KnownCutoff> const& known);

} // namespace frontier
