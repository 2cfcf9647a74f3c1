// The claim "k cutoff" of a candidate file: reading it and testing its range.
#pragma once

#include "failure.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel {

// Fixed bounds of the verifier.
inline constexpr std::uint64_t max_k = 10;
inline constexpr std::uint64_t resource_limit = 200000000;

struct Claim {
  std::uint64_t k = 0;
  std::uint64_t cutoff = 0;
  friend bool operator==(Claim const&, Claim const&) = default;
};

// An optional '+' and then ASCII digits only, any number of leading zeros,
// value at most 2^64 - 1. Anything else gives nothing.
std::optional<std::uint64_t> parse_nonnegative(std::string_view token);

// Reads the candidate file at path and parses its two tokens.
OrFailure<Claim> read_claim(char const* path);

// The claim's text once the file has been read: token count, then k, then cutoff.
OrFailure<Claim> parse_claim(std::string_view text);

// Tests 1 <= k <= 10, cutoff <= 200000000 and cutoff >= k in that order;
// returns k! when all three hold.
OrFailure<std::uint64_t> check_claim(std::uint64_t k, std::uint64_t cutoff);

} // namespace quorvel
