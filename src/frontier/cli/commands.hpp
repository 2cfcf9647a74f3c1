// The commands of orvane-frontier, each given its parsed options (and the
// primes the searches draw from): what it computes comes from the library,
// what it prints from the formats; each returns the exit status.
#pragma once

#include "bounds_table.hpp"
#include "census_atlas.hpp"
#include "options.hpp"
#include "witness_schedule.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace frontier {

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
int run_upper(Options const& options);
int run_lower(Options const& options);
int run_bounds(Options const& options, std::vector<std::uint32_t> const& primes, BoundsScheduler const& scheduler);

// The atlas of --atlas FILE, its census run again to confirm it (seconds to
// minutes: on a terminal, or with --status, a line says so meanwhile).
std::variant<CensusAtlas, std::string> confirmed_atlas(Options const& options, std::size_t k);

} // namespace frontier
