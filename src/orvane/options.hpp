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

struct Options {
  std::uint64_t n = 0;
  OutputForm form = OutputForm::lines;
  StatusMode status = StatusMode::automatic;
  std::uint64_t from = 1; // the census counts the blocks that end at from..n
  bool atlas = false;     // every pattern's first block, after the report
  unsigned threads = 0;   // worker threads; 0: one for each core this process may run on
  friend bool operator==(Options const&, Options const&) = default;
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
  std::string message; // without the "orvane: error: " prefix
};

using Command = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// N as ASCII digits, or AeB meaning A * 10^B; nothing when the form is
// different or the value exceeds 2^64 - 1.
std::optional<std::uint64_t> parse_bound(std::string_view text);

// The arguments after the program's name.
Command parse_command_line(std::span<char const* const> arguments);

} // namespace orvane
