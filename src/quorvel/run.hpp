// The verifier's entry: from the argument vector to one line and a status.
#pragma once

#include "verify_cutoff.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace quorvel {

enum class Stream { standard_output, standard_error };

// The one line a run writes (with its line end), where, and the exit status.
struct Report {
  Stream stream;
  std::string line;
  int status;
  friend bool operator==(Report const&, Report const&) = default;
};

// The census that decides a validated claim (k, cutoff, k!).
using Census = Verdict (*)(std::uint64_t k, std::uint64_t cutoff, std::uint64_t total);

// Validates the arguments and the claim, runs the census and words the
// outcome. Pure apart from reading the candidate file.
Report run(std::span<char const* const> arguments, Census census = verify_cutoff);

// Writes the report's line to its stream and returns the exit status.
// A closed descriptor swallows the line; an interrupted write is retried; a
// result line that cannot be written becomes a failure line.
int deliver(Report const& report);

// main: guards the standard descriptors, ignores SIGPIPE so that a closed pipe
// is an ordinary write error, then runs and delivers.
int main_entry(int argc, char const* const* argv, Census census = verify_cutoff);

} // namespace quorvel
