#pragma once

#include "pattern_bound.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace frontier {

// A run of --bounds K as it goes: a first line with what makes its bounds
// (length, node budget, the census's reach), then one line of JSON for each
// pattern's bound, written and flushed as the bound lands. A run given the
// same file again takes the bounds in it as they are and bounds only the
// rest; a last line cut short by a stop is dropped.
struct JournalRun {
  std::size_t length = 0;
  std::uint64_t nodes = 0;
  mpz_class census_to = 0; // 0: no census
};

// The bounds already in the file at `path` (none when it does not exist, or
// is empty), or why it cannot be resumed: not such a file, or written by a
// run of another length, node budget or census. Cuts the file back to its
// last whole line.
std::variant<std::map<Ranks, PatternBound>, std::string> read_bounds_journal(std::string const& path,
                                                                             JournalRun const& run);

struct JsonValue;

// A pattern of length k and its bound from their JSON (bound_json), or why
// it is not that.
std::variant<std::pair<Ranks, PatternBound>, std::string> bound_of_json(JsonValue const& line, std::size_t k);

class BoundsJournal {
public:
  // Opens the file to add to it, writing the first line when it is new; or
  // says why it cannot.
  static std::variant<BoundsJournal, std::string> open(std::string const& path, JournalRun const& run);
  BoundsJournal(BoundsJournal&& other) noexcept;
  BoundsJournal& operator=(BoundsJournal&&) = delete;
  ~BoundsJournal();

  // One pattern's bound, on its own line, flushed to the file; false when it
  // cannot be written.
  bool add(Ranks const& ranks, PatternBound const& bound);

private:
  explicit BoundsJournal(std::FILE* file) : file_(file) {}
  std::FILE* file_ = nullptr;
};

} // namespace frontier
