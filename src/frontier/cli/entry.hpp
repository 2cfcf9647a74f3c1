// The program orvane-frontier as a function, run as one process or as one
// rank of an MPI job.
#pragma once

#include "bounds_table.hpp"
#include "options.hpp"
#include "witness_schedule.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace frontier {

struct Launch {
  std::string program = "orvane-frontier"; // as --version names it
  // Whether this process reads and writes the files and prints: false on
  // the ranks of an MPI job other than 0, which only search.
  bool speaks = true;
  WitnessScheduler witnesses = thread_witnesses();
  // How --bounds and --pattern hand out their patterns.
  BoundsScheduler bounds = thread_bounds();
  // On a rank that does not speak, with --witnesses: searches the patterns
  // rank 0 hands out with the searcher made for them; with --bounds or
  // --pattern, bounds them.
  std::function<void(Options const& options, std::vector<std::uint32_t> const& primes)> serve;
  // On the rank that speaks, once its command has ended, however it ended:
  // lets the other ranks go if they still wait.
  std::function<void(Options const& options)> finish;
  // After a failure has been reported: ends the other ranks too.
  std::function<void()> abort;
};

// Parses the arguments and runs the command; the exit status.
int main_entry(int argc, char** argv, Launch const& launch);

} // namespace frontier
