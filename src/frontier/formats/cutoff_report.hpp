#pragma once

#include "cutoff_proof.hpp"
#include "inputs.hpp"
#include "json_value.hpp"

#include <gmpxx.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace frontier {

std::string cutoff_text(CutoffCertificate const& certificate);
std::string cutoff_json(CutoffCertificate const& certificate);

// What a certificate may ask of its check, past which no honest certificate
// goes: a reach of 1024 bits (length 5 needs 188), as many anchors as the
// listing takes, 2^16 factored blocks, 2·10^6 nodes of residue-bound search
// in all (length 5 needs 120000), and a census the check runs again to 10^11
// (beyond it, the census's blocks count only as blocks that occur).
struct CertificateLimits {
  std::size_t reach_bits = 1024;
  std::size_t most_anchors = std::size_t{1} << 22;
  std::size_t most_factored = std::size_t{1} << 16;
  std::uint64_t node_budget = 2000000;
  std::uint64_t census_limit = census_rerun_limit;
  // When set (from another thread), the check ends early with a refusal
  // that means nothing: the caller that set it throws the result away.
  std::atomic<bool> const* stop = nullptr;
};

// Reads a certificate that --cutoff --json printed and checks every claim
// again: the forced pairs, the anchors, every block's factorisation and
// length, that the factored blocks are exactly those the bounds leave open,
// the first blocks, the census's first ends (by running the census again, on
// `threads` threads), and that every other order has a block by the cutoff.
// Every field is checked, and unknown ones refused. Returns the conclusion or
// what is wrong.
std::variant<CutoffCertificate, std::string> check_certificate(JsonValue const& json,
                                                               std::vector<std::uint32_t> const& primes,
                                                               unsigned threads, CertificateLimits const& limits = {});

} // namespace frontier
