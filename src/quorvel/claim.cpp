// Turns a candidate file into a validated claim (k, cutoff) and k!.
// Cost: linear in the size of the file; the range tests are constant time.
#include "claim.hpp"

#include "candidate_text.hpp"

#include <string>

namespace quorvel {

std::optional<std::uint64_t> parse_nonnegative(std::string_view token) {
  if (token == "+" || token == "-") return std::nullopt;
  if (token.starts_with('+')) token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Overflow is decided by value, so leading zeros never count against it.
    if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, digit, &value)) return std::nullopt;
  }
  return value;
}

OrFailure<Claim> parse_claim(std::string_view text) {
  std::optional<TokenScan> tokens = scan_tokens(text);
  if (!tokens) return Failure{"cannot read candidate: stream did not contain valid UTF-8"};
  if (tokens->count != 2)
    return Failure{"expected exactly `k cutoff`, got " + std::to_string(tokens->count) + " tokens"};
  std::optional<std::uint64_t> k = parse_nonnegative(tokens->first);
  if (!k) return Failure{"k is not a nonnegative integer"};
  std::optional<std::uint64_t> cutoff = parse_nonnegative(tokens->second);
  if (!cutoff) return Failure{"cutoff is not a nonnegative integer"};
  return Claim{*k, *cutoff};
}

OrFailure<Claim> read_claim(char const* path) {
  OrFailure<std::string> text = read_candidate_text(path);
  if (auto* failure = std::get_if<Failure>(&text)) return std::move(*failure);
  return parse_claim(std::get<std::string>(text));
}

OrFailure<std::uint64_t> check_claim(std::uint64_t k, std::uint64_t cutoff) {
  if (k < 1 || k > max_k) return Failure{"k must lie in 1..=" + std::to_string(max_k)};
  if (cutoff > resource_limit)
    return Failure{"cutoff " + std::to_string(cutoff) + " exceeds resource limit " + std::to_string(resource_limit)};
  if (cutoff < k) return Failure{"no length-k block ends by the claimed cutoff"};
  std::uint64_t factorial = 1;
  for (std::uint64_t i = 2; i <= k; ++i) factorial *= i;
  return factorial;
}

} // namespace quorvel
