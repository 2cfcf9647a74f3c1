// The census program's command line: orvane [OPTIONS] N.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

enum class OutputForm { lines, cutoffs, candidate, json };
enum class StatusMode { automatic, on, off };

// The longest length --length sweeps: 10! patterns, 29 MiB of first ends.
inline constexpr std::uint64_t max_swept_length = 10;

struct Options {
  std::uint64_t n = 0;
  OutputForm form = OutputForm::lines;
  StatusMode status = StatusMode::automatic;
  std::uint64_t from = 1;              // the census counts the blocks that end at from..n
  bool atlas = false;                  // every pattern's first block, after the report
  unsigned threads = 0;                // worker threads; 0: one for each core this process may run on
  std::uint64_t lengths = 0;           // every length 1..lengths swept over the whole range; 0: only those F needs
  bool counts = false;                 // the atlas says in how many blocks each pattern occurred
  std::string_view checkpoint = {};    // the checkpoint file (in the arguments); empty: none
  std::uint64_t checkpoint_every = 60; // seconds at most between two checkpoints
  friend bool operator==(Options const&, Options const&) = default;
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
  std::string message; // without the "orvane: error: " prefix
};

using Command = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// The arguments after the program's name.
Command parse_command_line(std::span<char const* const> arguments);

} // namespace orvane
