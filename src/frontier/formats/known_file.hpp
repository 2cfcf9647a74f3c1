#pragma once

#include "witness.hpp"

#include <optional>
#include <string>
#include <vector>

namespace frontier {

// The witnesses of a --known file that a run of --witnesses grows: read
// (each verified) when it exists, and written again whole after each new
// witness, through a temporary file renamed over it.
struct GrowingWitnesses {
  std::string path;
  std::vector<Witness> list;

  // Reads the file when it exists (on `threads` threads); why it cannot be used otherwise.
  std::optional<std::string> load(unsigned threads = 1);
  // The witness of the order, if the file has one.
  Witness const* find(Ranks const& ranks) const;
  // Adds the witness and writes the file again; why it could not be written otherwise.
  std::optional<std::string> add(Witness const& witness);
};

} // namespace frontier
