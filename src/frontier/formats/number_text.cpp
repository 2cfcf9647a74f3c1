// Numbers as typed, for the frontier's bounds of any size: terms separated
// by + or −, each digits, digits^digits or digits[.digits]e[+]digits (or
// ·10^ or *10^ for the e, as a line of text shows a short number), summed
// in GMP integers. A term's size is known from its exponent before it is
// computed, so no text makes a number past most_typed_digits digits.
// Cost: linear in the digits of the result.
#include "number_text.hpp"

#include <algorithm>
#include <string_view>

namespace frontier {

namespace {

// The length of the exponent marker at `at`: "e" or "E", or "·10^" and
// "*10^" as lines of text show a short number (4.431·10^1125); 0 if none.
std::size_t exponent_marker_at(std::string_view text, std::size_t at) {
  std::string_view const rest = text.substr(std::min(at, text.size()));
  if (!rest.empty() && (rest[0] == 'e' || rest[0] == 'E')) return 1;
  for (std::string_view const marker : {std::string_view("\u00b710^"), std::string_view("*10^")})
    if (rest.substr(0, marker.size()) == marker) return marker.size();
  return 0;
}

std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at;
}

// A^B with B small enough that the result has at most most_typed_digits digits.
std::variant<mpz_class, std::string> power(mpz_class const& base, std::string_view exponent_text) {
  if (exponent_text.size() > 9) return std::string("larger than 10^") + std::to_string(most_typed_digits);
  unsigned long const exponent = std::stoul(std::string(exponent_text));
  if (base <= 1 || exponent == 0) return exponent == 0 ? mpz_class(1) : base;
  // A base of d digits gives at least (d − 1)·B + 1 digits, and any base ≥ 2
  // at least 0.3·B: past either, it is too large before it is computed (in
  // integers, so a base past a double's range is sized right); what is
  // computed has at most four times the limit's digits, and is checked.
  std::string const too_large = "larger than 10^" + std::to_string(most_typed_digits);
  unsigned long const digits = mpz_sizeinbase(base.get_mpz_t(), 10);
  if ((digits - 1) * exponent > most_typed_digits || exponent > 4 * most_typed_digits) return too_large;
  mpz_class result;
  mpz_pow_ui(result.get_mpz_t(), base.get_mpz_t(), exponent);
  if (mpz_sizeinbase(result.get_mpz_t(), 10) > most_typed_digits + 1) return too_large;
  return result;
}

// One term at `at`: its value, and where it ends; or why it is not one.
std::variant<mpz_class, std::string> term_at(std::string_view text, std::size_t& at) {
  std::size_t const whole = digits_at(text, at);
  if (whole == 0) return std::string("not a number");
  std::string_view const mantissa = text.substr(at, whole);
  at += whole;
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    std::size_t const after = digits_at(text, at + 1);
    fraction = text.substr(at + 1, after);
    at += 1 + after;
    if (exponent_marker_at(text, at) == 0) return std::string("not a number");
  }
  if (mantissa.size() > most_typed_digits) return std::string("larger than 10^") + std::to_string(most_typed_digits);
  mpz_class const base(std::string(mantissa), 10);
  if (at < text.size() && text[at] == '^') {
    std::size_t const exponent = digits_at(text, at + 1);
    if (exponent == 0) return std::string("not a number");
    auto value = power(base, text.substr(at + 1, exponent));
    at += 1 + exponent;
    return value;
  }
  if (std::size_t const marker = exponent_marker_at(text, at)) {
    std::size_t from = at + marker;
    bool const negative = from < text.size() && text[from] == '-';
    if (from < text.size() && (text[from] == '+' || text[from] == '-')) ++from;
    std::size_t const exponent = digits_at(text, from);
    if (exponent == 0) return std::string("not a number");
    std::string_view const exponent_text = text.substr(from, exponent);
    at = from + exponent;
    if (exponent_text.size() > 9) return std::string("larger than 10^") + std::to_string(most_typed_digits);
    // A.F·10^±e = AF·10^(±e − |F|): whole when the digits cut off are zeros.
    long const shift = (negative ? -1 : 1) * std::stol(std::string(exponent_text)) - static_cast<long>(fraction.size());
    mpz_class const digits(std::string(mantissa) + std::string(fraction), 10);
    auto scale = power(10, std::to_string(shift < 0 ? -shift : shift));
    if (auto* why = std::get_if<std::string>(&scale)) return shift < 0 ? std::string("not a whole number") : *why;
    mpz_class const& ten_power = std::get<mpz_class>(scale);
    if (shift >= 0) return digits * ten_power;
    if (!mpz_divisible_p(digits.get_mpz_t(), ten_power.get_mpz_t())) return std::string("not a whole number");
    return mpz_class(digits / ten_power);
  }
  return base;
}

} // namespace

std::variant<mpz_class, std::string> read_number_text(std::string const& text) {
  std::string_view const view(text);
  std::size_t at = 0;
  mpz_class total = 0;
  bool subtract = false;
  for (;;) {
    auto term = term_at(view, at);
    if (auto* why = std::get_if<std::string>(&term)) return *why;
    if (subtract)
      total -= std::get<mpz_class>(term);
    else
      total += std::get<mpz_class>(term);
    if (mpz_sizeinbase(total.get_mpz_t(), 10) > most_typed_digits + 1)
      return std::string("larger than 10^") + std::to_string(most_typed_digits);
    if (at == view.size()) break;
    if (view[at] != '+' && view[at] != '-') return std::string("not a number");
    subtract = view[at] == '-';
    ++at;
  }
  if (total < 0) return std::string("negative");
  return total;
}

std::variant<ScaledNumber, std::string> read_scaled_number_text(std::string const& text) {
  auto exact = read_number_text(text);
  if (auto* n = std::get_if<mpz_class>(&exact)) return ScaledNumber{*n, 0};
  std::string const why = std::get<std::string>(exact);
  // M[.F] then ^ (M = 10) or an exponent marker, then E or (E).
  std::string_view const view(text);
  std::size_t at = digits_at(view, 0);
  if (at == 0) return why;
  std::string digits(view.substr(0, at));
  bool const ten = digits == "10";
  std::size_t fraction = 0;
  if (at < view.size() && view[at] == '.') {
    fraction = digits_at(view, at + 1);
    digits += view.substr(at + 1, fraction);
    at += 1 + fraction;
  }
  if (ten && fraction == 0 && at < view.size() && view[at] == '^') {
    digits.resize(1); // "10^E": the mantissa 1
    at += 1;
  } else if (std::size_t const marker = exponent_marker_at(view, at)) {
    at += marker;
  } else {
    return why;
  }
  std::string exponent_text(view.substr(at));
  if (exponent_text.size() >= 2 && exponent_text.front() == '(' && exponent_text.back() == ')')
    exponent_text = exponent_text.substr(1, exponent_text.size() - 2);
  auto exponent = read_number_text(exponent_text);
  if (std::holds_alternative<std::string>(exponent)) return why;
  mpz_class const& e = std::get<mpz_class>(exponent);
  if (e > most_scaled_exponent) return std::string("larger than 10^") + std::to_string(most_scaled_exponent);
  long const shift = e.get_si() - static_cast<long>(fraction);
  if (digits.size() > most_typed_digits || shift < 0) return why; // a number of those sizes reads exactly
  return ScaledNumber{mpz_class(digits, 10), shift};
}

std::string short_number(ScaledNumber const& n) {
  if (n.exponent == 0) return short_number(n.mantissa);
  std::string digits = n.mantissa.get_str();
  long const exponent = n.exponent + static_cast<long>(digits.size()) - 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text(1, digits[0]);
  if (digits.size() > 1) {
    text += '.';
    text.append(digits, 1, 3);
  }
  text += digits == "1" ? "0^" : "·10^"; // 10^E when the mantissa is 1
  text += std::to_string(exponent);
  return text;
}

std::string short_number(mpz_class const& n) {
  std::string digits = n.get_str();
  bool const negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (digits.size() <= most_digits_shown) return n.get_str();
  std::string text = negative ? "-" : "";
  text += digits[0];
  text += '.';
  text.append(digits, 1, 3);
  text += "·10^";
  text += std::to_string(digits.size() - 1);
  return text;
}

} // namespace frontier
