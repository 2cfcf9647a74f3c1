#pragma once

#include "options.hpp"
#include "witness_schedule.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontier {

// Writes all of text to fd; 0 or the errno of the failed write.
int write_all(int fd, std::string_view text);

// Writes text to standard output; on failure says so on standard error and returns 1.
int print(std::string const& text);

int run_witness(Options const& options, std::vector<std::uint32_t> const& primes);
// The searches of one process for --witnesses (or --witness) of the patterns `todo`.
WitnessSearcher witness_searcher(Options const& options, std::vector<std::uint32_t> const& primes,
                                 std::vector<Ranks> const& todo);
int run_witnesses(Options const& options, std::vector<std::uint32_t> const& primes,
                  WitnessScheduler const& scheduler = thread_witnesses());
int run_bracket(Options const& options, std::vector<std::uint32_t> const& primes);
int run_cutoff(Options const& options, std::vector<std::uint32_t> const& primes);
int run_check(Options const& options, std::vector<std::uint32_t> const& primes);
int run_at(Options const& options);
int run_bounds(Options const& options, std::vector<std::uint32_t> const& primes);

} // namespace frontier
