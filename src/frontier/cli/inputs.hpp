#pragma once

#include "witness.hpp"

#include <gmpxx.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace frontier {

// What a census of the blocks ending by n saw of the patterns of one length.
struct CensusAtlas {
  mpz_class n;
  std::map<Ranks, std::optional<mpz_class>> first; // every pattern of the length, with its first end if seen
};

// The atlas of length k from the JSON that `orvane --atlas --json N` prints,
// or why the file is not one.
std::variant<CensusAtlas, std::string> read_atlas(std::string const& path, std::size_t k);

// The witnesses of a JSON list of witness objects (those without an end are
// skipped), each checked again from its own numbers; or why the file cannot be used.
std::variant<std::vector<Witness>, std::string> read_witnesses(std::string const& path);

struct JsonValue;

// Ranks written as a JSON array, if they are a strict pattern.
std::optional<Ranks> read_ranks(JsonValue const* value);

// A witness object, checked again from its own numbers; nothing when
// `may_be_null` and the object or its end is null.
std::variant<std::optional<Witness>, std::string> read_witness(JsonValue const& value, bool may_be_null);

} // namespace frontier
