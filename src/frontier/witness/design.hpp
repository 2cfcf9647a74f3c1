#pragma once

#include "pattern_bound.hpp"

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <vector>

namespace frontier {

// A residue class of m chosen so that the block m + 1, ..., m + k is likely
// to have a given order: for each prime p of the design, m mod p, which
// decides which members p divides.
struct Design {
  std::vector<std::uint32_t> primes;   // increasing
  std::vector<std::uint32_t> residues; // m mod each prime
  mpz_class modulus;                   // the product of the primes
  mpz_class residue;                   // m ≡ residue (mod modulus), 0 ≤ residue < modulus
  std::vector<double> log_rho;         // each member's log ρ from the design's primes (a guide, not a proof)
};

// The designs worth scanning for the order `ranks`, least modulus first: for
// each residue of m modulo the primes up to k, each margin, and each choice
// of the members left to chance, every member below the one ranked just
// above it is given the least unused primes until its ρ is below that
// member's ρ divided by the margin.
std::vector<Design> designs_for(Ranks const& ranks, std::vector<std::uint32_t> const& primes);

// The class m ≡ residue (mod modulus) of the given conditions (Chinese remainder theorem).
void settle_class(Design& design);

} // namespace frontier
