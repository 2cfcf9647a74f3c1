// Numbers as typed, for the frontier's bounds of any size: terms separated
// by + or −, each digits, digits^digits or digits[.digits]e[+]digits (or
// ·10^ or *10^ for the e, as a line of text shows a short number), summed
// in GMP integers. A term's size is known from its exponent before it is
// computed, so no text makes a number past most_typed_digits digits.
// Cost: linear in the digits of the result.
#include "number_text.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// Two misreadings worth naming: a sign in front, and Python's power.
std::optional<std::string> misread(std::string_view text) {
  if (text.size() > 1 && text[0] == '-' && text[1] >= '0' && text[1] <= '9') return std::string("negative");
  if (text.find("**") != std::string_view::npos)
    return std::string("not a number (a power is written 10^30, not 10**30)");
  return std::nullopt;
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
  if (std::optional<std::string> why = misread(view)) return *why;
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

namespace {

// A power of ten past most_typed_digits at `at`: 10^E or M[.F] then an
// exponent marker and E, where E is digits (after the marker, an optional
// +) or a number in parentheses (10^(10^6)); where it ends, in `at`. None
// when the text there is not of that form; why when it is but cannot be
// read (an exponent past most_scaled_exponent, not whole).
std::optional<std::variant<ScaledNumber, std::string>> scaled_term_at(std::string_view text, std::size_t& at) {
  std::size_t end = at + digits_at(text, at);
  if (end == at) return std::nullopt;
  std::string digits(text.substr(at, end - at));
  bool const ten = digits == "10";
  std::size_t fraction = 0;
  if (end < text.size() && text[end] == '.') {
    fraction = digits_at(text, end + 1);
    digits += text.substr(end + 1, fraction);
    end += 1 + fraction;
  }
  if (ten && fraction == 0 && end < text.size() && text[end] == '^') {
    digits.resize(1); // "10^E": the mantissa 1
    end += 1;
  } else if (std::size_t const marker = exponent_marker_at(text, end)) {
    end += marker;
    if (end < text.size() && text[end] == '+') ++end;
  } else {
    return std::nullopt;
  }
  std::variant<mpz_class, std::string> exponent;
  if (end < text.size() && text[end] == '(') {
    std::size_t const close = text.find(')', end);
    if (close == std::string_view::npos) return std::nullopt;
    exponent = read_number_text(std::string(text.substr(end + 1, close - end - 1)));
    end = close + 1;
  } else if (std::size_t const e = digits_at(text, end)) {
    exponent = read_number_text(std::string(text.substr(end, e)));
    end += e;
  } else {
    return std::nullopt;
  }
  if (auto* why = std::get_if<std::string>(&exponent)) return *why;
  mpz_class const& e = std::get<mpz_class>(exponent);
  if (e > most_scaled_exponent) return std::string("larger than 10^") + std::to_string(most_scaled_exponent);
  if (digits.size() > most_typed_digits) return std::string("larger than 10^") + std::to_string(most_typed_digits);
  mpz_class mantissa(digits, 10);
  long shift = e.get_si() - static_cast<long>(fraction);
  // M.F·10^E = MF·10^(E − |F|): whole when the digits past the point that
  // the power does not reach are zeros.
  while (shift < 0 && mpz_divisible_ui_p(mantissa.get_mpz_t(), 10)) {
    mantissa /= 10;
    ++shift;
  }
  if (shift < 0) return std::string("not a whole number");
  at = end;
  return ScaledNumber{mantissa, shift, 0};
}

// The large terms' sum Σ ±m·10^e at their least exponent, when they lie
// within twice most_typed_digits of each other; why otherwise.
std::variant<ScaledNumber, std::string> sum_of(std::vector<std::pair<bool, ScaledNumber>> const& terms) {
  long low = terms.front().second.exponent, high = low;
  for (auto const& term : terms) {
    low = std::min(low, term.second.exponent);
    high = std::max(high, term.second.exponent);
  }
  if (high - low > 2 * static_cast<long>(most_typed_digits))
    return std::string("a sum of powers of ten more than ") + std::to_string(2 * most_typed_digits) + " places apart";
  ScaledNumber sum{0, low, 0};
  for (auto const& [subtract, term] : terms) {
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(term.exponent - low));
    if (subtract)
      sum.mantissa -= term.mantissa * scale;
    else
      sum.mantissa += term.mantissa * scale;
  }
  return sum;
}

} // namespace

std::variant<ScaledNumber, std::string> read_scaled_number_text(std::string const& text) {
  auto exact = read_number_text(text);
  if (auto* n = std::get_if<mpz_class>(&exact)) return ScaledNumber{*n, 0, 0};
  std::string const why = std::get<std::string>(exact);
  if (misread(text)) return why;
  // Terms as read_number_text reads them, each also a power of ten past its
  // limit: the powers summed exactly at their least exponent, the others
  // into the offset.
  std::string_view const view(text);
  std::vector<std::pair<bool, ScaledNumber>> powers;
  mpz_class offset = 0;
  std::size_t at = 0;
  bool subtract = false;
  for (;;) {
    std::size_t const from = at;
    auto term = term_at(view, at);
    auto* small = std::get_if<mpz_class>(&term);
    if (small && mpz_sizeinbase(small->get_mpz_t(), 10) <= most_typed_digits) {
      offset += subtract ? mpz_class(-*small) : *small;
      if (mpz_sizeinbase(offset.get_mpz_t(), 10) > most_typed_digits + 1)
        return std::string("larger than 10^") + std::to_string(most_typed_digits);
    } else {
      if (small) term = std::string("larger than 10^") + std::to_string(most_typed_digits);
      at = from;
      auto power = scaled_term_at(view, at);
      if (!power) return std::get<std::string>(term);
      if (auto* reason = std::get_if<std::string>(&*power)) return *reason;
      powers.emplace_back(subtract, std::get<ScaledNumber>(*power));
    }
    if (at == view.size()) break;
    if (view[at] != '+' && view[at] != '-') return std::string("not a number");
    subtract = view[at] == '-';
    ++at;
  }
  if (powers.empty()) return why;
  auto summed = sum_of(powers);
  if (auto* reason = std::get_if<std::string>(&summed)) return *reason;
  ScaledNumber n = std::get<ScaledNumber>(summed);
  n.offset = offset;
  // Written out when the power is no larger than four times the offset
  // or has at most twice most_typed_digits digits.
  mpz_class value;
  bool const short_power = n.exponent + static_cast<long>(mpz_sizeinbase(n.mantissa.get_mpz_t(), 10)) <=
                           2 * static_cast<long>(most_typed_digits);
  if (short_power) {
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(n.exponent));
    value = n.mantissa * scale + n.offset;
  }
  if (short_power || written_out(n, value)) {
    if (value < 0) return std::string("negative");
    if (mpz_sizeinbase(value.get_mpz_t(), 10) <= most_typed_digits + 1) return ScaledNumber{value, 0, 0};
    n = ScaledNumber{value, 0, 0}; // the power and offset of its digits, below
  }
  if (n.mantissa < 0) return std::string("negative");
  while (mpz_divisible_ui_p(n.mantissa.get_mpz_t(), 10)) { // 10^E, not 10·10^(E − 1)
    n.mantissa /= 10;
    ++n.exponent;
  }
  if (n.exponent > most_scaled_exponent) return std::string("larger than 10^") + std::to_string(most_scaled_exponent);
  return n;
}

namespace {

// M·10^E as digits: "10^E" when M is 1, else the first digit, a point and
// the rest (`shown` of them at most, cut), "·10^" and the exponent.
std::string power_text(mpz_class const& mantissa, long exponent, std::size_t shown) {
  std::string digits = mantissa.get_str();
  long const power = exponent + static_cast<long>(digits.size()) - 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "1") return "10^" + std::to_string(power);
  std::string text(1, digits[0]);
  if (digits.size() > 1) {
    text += '.';
    text.append(digits, 1, shown);
  }
  return text + "·10^" + std::to_string(power);
}

std::string offset_text(mpz_class const& offset, bool whole) {
  if (offset == 0) return "";
  std::string const digits = whole ? mpz_class(abs(offset)).get_str() : short_number(mpz_class(abs(offset)));
  return (offset < 0 ? "-" : "+") + digits;
}

} // namespace

std::string short_number(ScaledNumber const& n) {
  if (n.exponent == 0) return short_number(mpz_class(n.mantissa + n.offset));
  return power_text(n.mantissa, n.exponent, 3) + offset_text(n.offset, false);
}

std::string exact_number_text(ScaledNumber const& n) {
  if (n.exponent == 0) return mpz_class(n.mantissa + n.offset).get_str();
  return power_text(n.mantissa, n.exponent, std::string::npos) + offset_text(n.offset, true);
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

std::string short_number_up(mpz_class const& n) {
  std::string const digits = n.get_str();
  if (n < 0 || digits.size() <= most_digits_shown) return short_number(n);
  // The first four digits, one more unless every digit after them is 0.
  unsigned long leading = std::stoul(digits.substr(0, 4));
  long exponent = static_cast<long>(digits.size()) - 1;
  if (digits.find_first_not_of('0', 4) != std::string::npos) ++leading;
  if (leading == 10000) {
    leading = 1000;
    ++exponent;
  }
  std::string const four = std::to_string(leading);
  return four.substr(0, 1) + "." + four.substr(1) + "·10^" + std::to_string(exponent);
}

} // namespace frontier

namespace frontier {

std::variant<Tower, std::string> read_tower_text(std::string const& text) {
  auto scaled = read_scaled_number_text(text);
  if (auto* n = std::get_if<ScaledNumber>(&scaled)) return Tower{0, *n};
  std::string const open = "10^(";
  bool const parenthesized =
      text.size() > open.size() + 1 && text.compare(0, open.size(), open) == 0 && text.back() == ')';
  bool const digits =
      text.size() > 3 && text.compare(0, 3, "10^") == 0 && text.find_first_not_of("0123456789", 3) == std::string::npos;
  if (parenthesized || digits) { // 10^(X), or 10^E past 10^15
    auto inner =
        read_tower_text(parenthesized ? text.substr(open.size(), text.size() - open.size() - 1) : text.substr(3));
    auto* t = std::get_if<Tower>(&inner);
    if (!t) return inner;
    Tower tower{t->height + 1, t->top};
    ScaledNumber& top = tower.top; // 10^(10^1000), not 10^(1000…0 written out); 30 digits stay
    while (top.offset == 0 && mpz_sizeinbase(top.mantissa.get_mpz_t(), 10) > 30 &&
           mpz_divisible_ui_p(top.mantissa.get_mpz_t(), 10)) {
      top.mantissa /= 10;
      ++top.exponent;
    }
    return tower;
  }
  return std::get<std::string>(scaled);
}

namespace {

std::string tower_with(Tower const& t, std::string const& top) {
  if (t.height == 0) return top;
  bool const plain = top.find_first_not_of("0123456789") == std::string::npos;
  std::string text = plain ? top : "(" + top + ")";
  for (unsigned level = 1; level < t.height; ++level) text = "(10^" + text + ")";
  return "10^" + text;
}

} // namespace

std::string tower_text(Tower const& t) { return tower_with(t, short_number(t.top)); }

std::string exact_tower_text(Tower const& t) { return tower_with(t, exact_number_text(t.top)); }

} // namespace frontier
