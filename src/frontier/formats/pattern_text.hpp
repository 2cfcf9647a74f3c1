#pragma once

#include "pattern_bound.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace frontier {

// The longest pattern the frontier takes.
inline constexpr std::size_t max_pattern_length = 8;

// A count written in at most 19 decimal digits, or nothing.
std::optional<std::uint64_t> parse_count(std::string const& text);

// The longest order whose lower end lemma 8 gives alone (--lower P).
inline constexpr std::size_t max_lower_length = 12;

// "[4, 3, 2, 1, 0]" (spaces optional) as ranks, or why it is not a strict
// pattern of length 2 to `most`.
std::variant<Ranks, std::string> parse_pattern(std::string const& text, std::size_t most = max_pattern_length);

// The position of an order among the orders of its length in lexicographic
// order (the census's numbering of its first ends).
std::size_t lexicographic_index(Ranks const& ranks);

// Ranks as "[r0, r1, ...]".
std::string pattern_text(Ranks const& ranks);

} // namespace frontier
