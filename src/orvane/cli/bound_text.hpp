// Bounds as people write them: 200000000, 2e8, 1.5E9, 2^64-1, 1e15+1e9.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

enum class BoundFault {
  none,
  malformed, // not a sum of the forms below
  not_whole, // 1.5e0, 1e-1
  negative,  // 5-10
  too_large, // past 2^64 - 1
};

struct Bound {
  std::uint64_t value = 0;
  BoundFault fault = BoundFault::none;
  friend bool operator==(Bound const&, Bound const&) = default;
};

// A bound is a sum of terms, each after the first preceded by + or -, the
// first by an optional -. A term is digits; A^B (digits both); or AeB / AEB
// with A digits and an optional decimal point, B digits with an optional
// sign, meaning A * 10^B. The arithmetic is exact on integers; a term or a
// running total beyond 2^125 in size counts as too large.
Bound read_bound(std::string_view text);

} // namespace orvane
