// Patterns as people write them, "[r0, r1, ...]", read and written.
#include "pattern_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace frontier {
// Turns bracketed text into ranks and back, and numbers an order among its permutations.
// parse_pattern reads each entry through parse_count and returns ranks only once they are shown to
// be a permutation, while the other two functions use their ranks unchecked. Nineteen digits stay
// below 2^64, so the conversion cannot overflow and its result needs no test.
std::optional<std::uint64_t> parse_count(std::string const& text) {
  std::uint64_t value = 0;
  if (text.empty() || text.size() > 19 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::variant<Ranks, std::string> parse_pattern(std::string const& text, std::size_t most) {
  std::string const invalid = "invalid pattern '" + text + "': ";
  std::string compact;
  for (char c : text)
    if (c != ' ') compact += c;
  if (compact.size() < 2 || compact.front() != '[' || compact.back() != ']')
    return invalid + "write it as [r0, r1, ...]";
  Ranks ranks;
  std::string const body = compact.substr(1, compact.size() - 2);
  std::size_t at = 0;
  // Running to body.size() inclusive gives "[]" or a trailing comma an empty last entry, which
  // parse_count refuses.
  while (at <= body.size()) {
    std::size_t const comma = std::min(body.find(',', at), body.size());
    std::optional<std::uint64_t> const rank = parse_count(body.substr(at, comma - at));
    if (!rank || ranks.size() > 64) return invalid + "write it as [r0, r1, ...]";
    // Capped before narrowing, so that 4294967296 does not wrap to rank 0; 1000 still fails the
    // range test below.
    ranks.push_back(static_cast<unsigned>(std::min<std::uint64_t>(*rank, 1000)));
    at = comma + 1;
  }
  if (ranks.size() < 2 || ranks.size() > most) return invalid + "its length must be 2 to " + std::to_string(most);
  std::vector<bool> seen(ranks.size(), false);
  for (unsigned rank : ranks) {
    if (rank >= ranks.size() || seen[rank]) return invalid + "the ranks must be 0 to its length less one, each once";
    seen[rank] = true;
  }
  return ranks;
}

std::size_t lexicographic_index(Ranks const& ranks) {
  std::size_t index = 0;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    std::size_t smaller_after = 0;
    for (std::size_t j = i + 1; j < ranks.size(); ++j) smaller_after += ranks[j] < ranks[i];
    // Horner's rule with factorial weights: [2, 0, 1] has 2, 0 and 0 smaller ranks after, giving
    // 2, 2·2+0 = 4, 4·1+0 = 4.
    index = index * (ranks.size() - i) + smaller_after;
  }
  return index;
}

std::string pattern_text(Ranks const& ranks) {
  std::string text = "[";
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(ranks[i]);
  }
  return text + "]";
}

} // namespace frontier
