#pragma once

#include "bracket.hpp"
#include "cutoff_report.hpp"
#include "json_value.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace frontier {

// Reads a bracket that --bracket --json printed and checks its two ends
// again: every first end and the census's reach by running the census again
// (on `threads` threads, to at most limits.census_limit), every witness from
// its own numbers, and the lower end's bound by searching its order again
// with the nodes recorded (it holds when the search proves at least as
// much). Each order's own lower end is checked against the census, and
// against the search where it is the lower end's order. Unknown fields are
// refused. Returns the bracket the check proves, or what is wrong.
std::variant<Bracket, std::string> check_bracket(JsonValue const& json, std::vector<std::uint32_t> const& primes,
                                                 unsigned threads, CertificateLimits const& limits = {});

} // namespace frontier
