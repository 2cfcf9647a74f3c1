// Reading a bound in two passes: the form of the whole text first (so a text
// that is malformed anywhere is said to be so), then its value, term after
// term, in exact 128-bit signed integers. Every magnitude is kept at most
// 2^125, so the sum or difference of two never leaves the 128-bit range
// before it is checked.
#include "bound_text.hpp"

#include <vector>

namespace orvane {
namespace {

__extension__ typedef __int128 Int; // a GNU extension, in GCC and clang alike
constexpr Int cap = Int{1} << 125;

// One term as written: digits, digits^digits or digits[.digits]e[sign]digits.
struct Term {
  bool subtract = false;
  std::string_view mantissa; // the digits of A, without the point
  std::string_view fraction; // digits after the point
  char op = 0;               // '^', 'e' or 0
  bool negative_exponent = false;
  std::string_view exponent;
};

std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at;
}

// The terms of the text, or nothing when it is not of the form.
std::optional<std::vector<Term>> terms_of(std::string_view text) {
  std::vector<Term> terms;
  std::size_t at = 0;
  bool subtract = false;
  if (!text.empty() && text[0] == '-') subtract = true, ++at;
  for (;;) {
    Term term;
    term.subtract = subtract;
    std::size_t n = digits_at(text, at);
    if (n == 0) return std::nullopt;
    term.mantissa = text.substr(at, n);
    at += n;
    if (at < text.size() && text[at] == '^') {
      term.op = '^';
      n = digits_at(text, ++at);
      if (n == 0) return std::nullopt;
      term.exponent = text.substr(at, n);
      at += n;
    } else if (at < text.size() && (text[at] == '.' || text[at] == 'e' || text[at] == 'E')) {
      if (text[at] == '.') {
        n = digits_at(text, ++at);
        if (n == 0) return std::nullopt;
        term.fraction = text.substr(at, n);
        at += n;
      }
      if (at == text.size() || (text[at] != 'e' && text[at] != 'E')) return std::nullopt; // a point only in AeB
      term.op = 'e';
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) term.negative_exponent = text[at++] == '-';
      n = digits_at(text, at);
      if (n == 0) return std::nullopt;
      term.exponent = text.substr(at, n);
      at += n;
    }
    terms.push_back(term);
    if (at == text.size()) return terms;
    if (text[at] != '+' && text[at] != '-') return std::nullopt;
    subtract = text[at++] == '-';
  }
}

// Digits as an integer, or cap + 1 once it passes cap.
Int saturated(std::string_view digits) {
  Int value = 0;
  for (char c : digits) {
    if (value > cap / 10) return cap + 1;
    value = value * 10 + (c - '0');
    if (value > cap) return cap + 1;
  }
  return value;
}

// base^exponent, or cap + 1 once it passes cap.
Int saturated_power(Int base, Int exponent) {
  if (base <= 1) return exponent == 0 ? 1 : base;
  Int value = 1;
  for (Int i = 0; i < exponent; ++i) {
    if (value > cap / base) return cap + 1;
    value *= base;
  }
  return value;
}

// The term's value, cap + 1 when too large, or the fault.
std::optional<Int> value_of(Term const& term, BoundFault& fault) {
  if (term.op == 0) return saturated(term.mantissa);
  if (term.op == '^') return saturated_power(saturated(term.mantissa), saturated(term.exponent));
  // A.F e S = AF * 10^(S - |F|)
  Int const mantissa = saturated(std::string(term.mantissa) + std::string(term.fraction));
  if (mantissa > cap) return cap + 1;
  if (mantissa == 0) return 0;
  Int const exponent = saturated(term.exponent);
  Int const scale = (term.negative_exponent ? -exponent : exponent) - static_cast<Int>(term.fraction.size());
  if (scale >= 0) {
    Int const power = saturated_power(10, scale);
    return power > cap || mantissa > cap / power ? cap + 1 : mantissa * power;
  }
  Int const power = saturated_power(10, -scale);
  if (power > cap || mantissa % power != 0) { // mantissa <= cap < power: a fraction
    fault = BoundFault::not_whole;
    return std::nullopt;
  }
  return mantissa / power;
}

} // namespace

Bound read_bound(std::string_view text) {
  std::optional<std::vector<Term>> const terms = terms_of(text);
  if (!terms) return Bound{0, BoundFault::malformed};
  Int total = 0;
  for (Term const& term : *terms) {
    BoundFault fault = BoundFault::none;
    std::optional<Int> const value = value_of(term, fault);
    if (!value) return Bound{0, fault};
    if (*value > cap) return Bound{0, BoundFault::too_large};
    total = term.subtract ? total - *value : total + *value;
    if (total > cap || total < -cap) return Bound{0, BoundFault::too_large};
  }
  if (total < 0) return Bound{0, BoundFault::negative};
  if (total > Int{UINT64_MAX}) return Bound{0, BoundFault::too_large};
  return Bound{static_cast<std::uint64_t>(total), BoundFault::none};
}

} // namespace orvane
