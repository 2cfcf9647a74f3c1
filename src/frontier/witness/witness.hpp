#pragma once

#include "pattern_bound.hpp"

#include <gmpxx.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frontier {

struct FactoredMember {
  mpz_class value;
  std::vector<std::pair<mpz_class, unsigned>> factors; // primes, increasing, with exponents
  mpz_class phi;
};

// A block m + 1, ..., m + k = end whose totients are distinct, in the order `ranks`.
struct Witness {
  Ranks ranks;
  mpz_class end;
  std::vector<FactoredMember> members;
};

// Factors the k members ending at `end` completely (every prime factor proven
// prime), computes their totients from the factorisations, and returns the
// block with its order, or nothing when two totients are equal.
std::optional<Witness> certify_block(mpz_class const& end, std::size_t k);

// Checks every claim of a witness from its own numbers: k ≥ 2 consecutive
// members ending at `end`, each the product of its factors, every factor
// proven prime, each totient the one the factorisation gives, and `ranks`
// their order. Returns the first claim that fails, or nothing.
std::optional<std::string> refute_witness(Witness const& witness);

// The order of distinct values as ranks (0 the least), or nothing when two are equal.
std::optional<Ranks> order_of(std::vector<mpz_class> const& values);

} // namespace frontier
