// Fuzzes the verifier's reading of a candidate: any bytes in, the claim and
// k! or the failure text out, checked against a reader written here as
// plainly as possible, from the format alone.
#include "claim.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// Code points of valid UTF-8, or nothing: checks each sequence against the
// ranges of well-formed byte sequences in the Unicode standard (table 3-7).
std::optional<std::vector<char32_t>> decode_plainly(std::string const& bytes) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  // Going through unsigned char first keeps a byte such as 0xE2 at 226; where char is signed it
  // would otherwise turn negative and miss every range below.
  auto at = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  while (i < bytes.size()) {
    unsigned b0 = at(i);
    // Each branch tests `left` before it looks at a later byte, so a sequence cut off at the end
    // falls through to the failure instead of being read past the string.
    std::size_t left = bytes.size() - i;
    if (b0 <= 0x7F) {
      out.push_back(b0);
      i += 1;
    } else if (in(b0, 0xC2, 0xDF) && left >= 2 && in(at(i + 1), 0x80, 0xBF)) {
      out.push_back(((b0 & 0x1F) << 6) | (at(i + 1) & 0x3F));
      i += 2;
    } else if (left >= 3 &&
               ((b0 == 0xE0 && in(at(i + 1), 0xA0, 0xBF)) ||
                ((in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) && in(at(i + 1), 0x80, 0xBF)) ||
                (b0 == 0xED && in(at(i + 1), 0x80, 0x9F))) &&
               in(at(i + 2), 0x80, 0xBF)) {
      // The second byte's range depends on the first: after E0 it starts at A0, which shuts out
      // overlong forms, and after ED it stops at 9F, which shuts out surrogates. E2 80 A8 gives
      // 0x2000 | 0 | 0x28 = 0x2028, a separator in white_space.
      out.push_back(((b0 & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F));
      i += 3;
    } else if (left >= 4 &&
               ((b0 == 0xF0 && in(at(i + 1), 0x90, 0xBF)) || (in(b0, 0xF1, 0xF3) && in(at(i + 1), 0x80, 0xBF)) ||
                (b0 == 0xF4 && in(at(i + 1), 0x80, 0x8F))) &&
               in(at(i + 2), 0x80, 0xBF) && in(at(i + 3), 0x80, 0xBF)) {
      // F0 needs a second byte from 90 (no overlong forms) and F4 one up to 8F, so the largest
      // value is 0x10FFFF.
      out.push_back(((b0 & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) | (at(i + 3) & 0x3F));
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

bool white_space(char32_t c) {
  // Code points outside this list stay inside a token: 0x200B, for one, does not split it and then
  // fails the digit test.
  static char32_t const list[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                  0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                  0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t w : list)
    if (w == c) return true;
  return false;
}

// A number as the format has it: an optional '+', then digits whose value,
// leading zeros dropped, is at most 18446744073709551615 (compared as text).
std::optional<std::uint64_t> number_plainly(std::u32string token) {
  if (token == U"+" || token == U"-") return std::nullopt;
  // Only one '+' is dropped, so "+5" reads as 5 while "++5" and "-5" fail the digit test.
  if (!token.empty() && token[0] == U'+') token.erase(0, 1);
  if (token.empty()) return std::nullopt;
  for (char32_t c : token)
    if (c < U'0' || c > U'9') return std::nullopt;
  while (token.size() > 1 && token[0] == U'0') token.erase(0, 1);
  // Text order equals numeric order only for digit strings of equal length without leading zeros,
  // so the zeros must go first. What passes fits 64 bits, and the loop below cannot overflow.
  std::u32string const max = U"18446744073709551615";
  if (token.size() > max.size() || (token.size() == max.size() && token > max)) return std::nullopt;
  std::uint64_t value = 0;
  for (char32_t c : token) value = value * 10 + (c - U'0');
  return value;
}

std::string expected_outcome(std::string const& bytes) {
  auto decoded = decode_plainly(bytes);
  if (!decoded) return "cannot read candidate: stream did not contain valid UTF-8";
  std::vector<std::u32string> tokens;
  std::u32string current;
  for (char32_t c : *decoded) {
    if (white_space(c)) {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) tokens.push_back(current);
  if (tokens.size() != 2) return "expected exactly `k cutoff`, got " + std::to_string(tokens.size()) + " tokens";
  // Both tokens are read before either range is checked: "0 x" reports the cutoff as no integer,
  // not k as out of range.
  auto k = number_plainly(tokens[0]);
  if (!k) return "k is not a nonnegative integer";
  auto cutoff = number_plainly(tokens[1]);
  if (!cutoff) return "cutoff is not a nonnegative integer";
  if (*k < 1 || *k > 10) return "k must lie in 1..=10";
  if (*cutoff > 200000000) return "cutoff " + std::to_string(*cutoff) + " exceeds resource limit 200000000";
  // A block of length k that ends at e starts at e - k + 1, which must be at least 1. So "5 4"
  // fails here, and "5 5" gives "claim 5 5 total 120".
  if (*cutoff < *k) return "no length-k block ends by the claimed cutoff";
  std::uint64_t total = 1;
  for (std::uint64_t i = 2; i <= *k; ++i) total *= i;
  return "claim " + std::to_string(*k) + " " + std::to_string(*cutoff) + " total " + std::to_string(total);
}

// Flattens both steps, parsing and checking, into one string. A failure of either comes out as its
// bare text, so the comparison covers the wording as well as the verdict.
std::string actual_outcome(std::string const& bytes) {
  auto claim = quorvel::parse_claim(bytes);
  if (auto const* failure = std::get_if<quorvel::Failure>(&claim)) return failure->text;
  auto [k, cutoff] = std::get<quorvel::Claim>(claim);
  auto total = quorvel::check_claim(k, cutoff);
  if (auto const* failure = std::get_if<quorvel::Failure>(&total)) return failure->text;
  return "claim " + std::to_string(k) + " " + std::to_string(cutoff) + " total " +
         std::to_string(std::get<std::uint64_t>(total));
}

} // namespace

// The length is passed explicitly, so zero bytes in the input are kept. The abort is what makes
// the fuzzer report and save an input on which the two readers differ.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const bytes(reinterpret_cast<char const*>(data), size);
  if (actual_outcome(bytes) != expected_outcome(bytes)) std::abort();
  return 0;
}
