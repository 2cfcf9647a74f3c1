#pragma once

#include "cutoff_proof.hpp"
#include "json_value.hpp"

#include <gmpxx.h>

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace frontier {

// A length's first cutoff as proven: the first block of each costly order,
// every other order's witness, and the blocks the proof had to factor.
struct CutoffCertificate {
  std::size_t length = 0;
  CostlyOrders costly;
  FirstBlocks blocks;
  std::map<Ranks, Witness> others; // a block of each other order (its first occurrence is at most its end)
  std::optional<mpz_class> cutoff; // exact, when every costly order has its first block and every other
                                   // order a block ending by the last of them
  mpz_class at_least;              // else the bracket
  std::optional<mpz_class> at_most;
};

// Fills in the conclusion (cutoff, or the bracket) from the rest.
void conclude(CutoffCertificate& certificate);

std::string cutoff_text(CutoffCertificate const& certificate);
std::string cutoff_json(CutoffCertificate const& certificate);

// Reads a certificate that --cutoff --json printed and checks every claim
// again: the forced pairs, the anchors, every block's factorisation, that the
// bounds leave open no block that was not factored, the first blocks, and
// that every other order has a block by the cutoff. Returns the conclusion
// or what is wrong.
std::variant<CutoffCertificate, std::string> check_certificate(JsonValue const& json,
                                                               std::vector<std::uint32_t> const& primes);

} // namespace frontier
