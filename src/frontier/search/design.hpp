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
// The search's shape: the margins by which a member's ρ is put below the ρ
// of the member ranked above it, the shares of that target the design
// reaches (the scan makes up the rest), the most primes one member may take,
// how many designs are kept, and how the beam ranks partial designs: by the
// product of their primes, or (by_mass) by how far their primes lowered ρ.
// Where a design needs most primes up to some P anyway, its modulus is about
// e^P and P grows with the total lowering, so a member pushed far below its
// target (a cheap small prime where a tight large one fits) costs more in
// the end than the product so far says.
struct DesignShape {
  std::vector<double> margins{1.0002, 1.01};
  std::vector<double> shares{1.0, 0.97, 0.93, 0.88, 0.8};
  std::size_t most_taken = 64;
  std::size_t kept = 4000;
  std::vector<bool> by_mass{false};
  std::size_t most_large = 4096; // the primes above k the tight way may use (the other way: 4096 at most)
  bool tight = false;            // also give each member its primes the tight way (design.cpp)
};

// For sieved certificates (lemma 6): the full target, with a margin of
// 3·10^-4 (the sieved search widens it to 10^-3 for orders whose designs lie
// past what lemma 6 can separate at the narrow one), far above what an
// unsieved rest of 4000 digits can move ρ (at most 3·10^-5 past 2^24), and
// room for the hundreds of primes that the dearest orders need.
DesignShape sieved_shape();

std::vector<Design> designs_for(Ranks const& ranks, std::vector<std::uint32_t> const& primes,
                                DesignShape const& shape = DesignShape{});

// The class m ≡ residue (mod modulus) of the given conditions (Chinese remainder theorem).
void settle_class(Design& design);

} // namespace frontier
