// Certified blocks: a block of k consecutive numbers with each member
// factored (completely, or its primes up to a bound B with lemma 6's exact
// range of its totient), every prime proven prime, and the order of the
// totients that this proves; and the check of such a block from its own
// numbers, which everything that reads a witness runs again.
#pragma once

#include "pattern_bound.hpp"
#include "rough.hpp"

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace frontier {

// PARI's library could not finish a factorisation or a primality proof.
struct PariFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A member factored completely (rest = 1, phi its totient), or sieved: the
// primes up to `sieved_to` divided out (each proven prime) and a rest > 1
// none of whose primes is at most `sieved_to`; phi is then 0 (unknown), and
// lemma 6 bounds φ(value) (totient_range).
struct FactoredMember {
  mpz_class value;
  std::vector<std::pair<mpz_class, unsigned>> factors; // primes, increasing, with exponents
  mpz_class phi;
  mpz_class rest = 1;
  std::uint64_t sieved_to = 0; // 0: factored completely
};

// A block m + 1, ..., m + k = end whose totients are distinct, in the order
// `ranks`; or, with `ranks` empty, a block in which two totients are equal.
struct Witness {
  Ranks ranks; // empty: two totients tie
  mpz_class end;
  std::vector<FactoredMember> members;
};

// Factors the k members ending at `end` completely (every prime factor proven
// prime), computes their totients from the factorisations, and returns the
// block with its order (empty when two totients are equal), or nothing if a
// factor could not be proven prime.
std::optional<Witness> certify_block(mpz_class const& end, std::size_t k);

// Certifies the block ending at `end` from a partial factorisation: each
// member's primes up to B divided out (B ≤ max_sieved_to; the rest proven
// free of them by its gcd with the primorial of B), and lemma 6's exact
// bounds of every totient. Returns the block when the bounds prove an order
// (members with rest 1 exactly), or nothing when two ranges overlap.
std::optional<Witness> certify_sieved(mpz_class const& end, std::size_t k, std::uint64_t B);

// The members of certify_sieved's block, whatever order their ranges prove:
// nothing when B is out of range, the block starts below 1 or a prime is not
// proven. A witness file may name a sieved block by its end and B alone, and
// its reader derives the members here and checks them as any others.
std::optional<std::vector<FactoredMember>> sieved_members(mpz_class const& end, std::size_t k, std::uint64_t B);

// The B from which certify_sieved derives this witness again (its sieved
// members all sieved to B, every factor at most B, an order), or 0.
std::uint64_t sieved_bound(Witness const& witness);

// The sieving bound of certify_sieved in the witness search, and the
// largest a witness may claim (its primorial, 2^26 · 1.44 bits, is 12 MiB).
inline constexpr std::uint64_t search_sieved_to = std::uint64_t{1} << 24;
// The most decimal digits of a witness's end and members, in a file and in
// the sieved search (which passes over larger blocks), so that every
// witness certified is read back: about lemma 6's reach at 2^24 with the
// sieved search's wider margin (121150 digits), past the designs of every
// order of length 7 it reaches (about 87000 digits), whose certificates cost
// about a second.
inline constexpr std::size_t max_witness_digits = 120000;
inline constexpr std::uint64_t max_sieved_to = max_rough_bound;

// A sieved member's rest, value / ∏ p^a over its factors, or 0 when that is
// no whole number (the product grows only while it stays below the value, so
// no exponent costs more than the value's size; refute_witness refuses 0).
mpz_class sieved_rest(FactoredMember const& member);

// Lemma 6's exact range of φ(value), as low_num/low_den ≤ φ ≤ high.
struct TotientRange {
  mpz_class low_num, low_den, high;
};
TotientRange totient_range(FactoredMember const& member);

// The largest prime a witness may claim, in decimal digits: far above any
// factor a certified block has needed, and below the size where a primality
// proof takes more than seconds.
inline constexpr std::size_t max_prime_digits = 400;

// The most distinct primes of more than long_prime_digits digits that one
// file may ask to prove (a proof takes up to 3 s at 400 digits). No file made
// here has needed one: the largest factor of a certified block has 57 digits.
inline constexpr std::size_t long_prime_digits = 60;
inline constexpr std::size_t most_long_primes = 16;

// Checks every claim of a witness from its own numbers: k consecutive members
// ending at `end` (k ≥ 2), each the product of its factors (the product
// compared with the member as it grows, so no exponent costs more than the
// member's size), every factor proven prime, each totient the one the
// factorisation gives, and `ranks` their order (or, with `ranks` empty, two
// equal totients). Returns the first claim that fails, or nothing.
std::optional<std::string> refute_witness(Witness const& witness, std::size_t k);

// The one claim of a witness whose members sieved_members derived (each
// member, its primes, their exponents and its rest hold by that derivation):
// that lemma 6's ranges prove the order `ranks`. Returns why not, or nothing.
std::optional<std::string> refute_derived_order(Witness const& witness);

// The order of distinct values as ranks (0 the least), or nothing when two are equal.
std::optional<Ranks> order_of(std::vector<mpz_class> const& values);

} // namespace frontier
