// Fuzzes the census program's command line: the input, split at NUL bytes,
// is the argument vector. Parsing must not fail in any other way than a
// usage error, and N must be read as a plain reading of the forms reads it.
#include "bound_text.hpp"
#include "options.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// Numbers as decimal strings without leading zeros ("0" for zero): a plain
// reading, nothing shared with the program's own.
using Decimal = std::string;

Decimal trimmed(std::string s) {
  while (s.size() > 1 && s[0] == '0') s.erase(0, 1);
  return s.empty() ? "0" : s;
}

bool less(Decimal const& a, Decimal const& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; }

Decimal plus(Decimal const& a, Decimal const& b) {
  std::string out;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    out.insert(out.begin(), static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  return trimmed(out);
}

Decimal minus(Decimal const& a, Decimal const& b) { // a >= b
  std::string out;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0;
    out.insert(out.begin(), static_cast<char>('0' + (d + 10) % 10));
  }
  return trimmed(out);
}

Decimal times(Decimal const& a, Decimal const& b) {
  std::vector<int> digits(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) digits[i + j + 1] += (a[i] - '0') * (b[j] - '0');
  for (std::size_t i = digits.size() - 1; i > 0; --i) digits[i - 1] += digits[i] / 10, digits[i] %= 10;
  std::string out;
  for (int d : digits) out.push_back(static_cast<char>('0' + d));
  return trimmed(out);
}

Decimal const two_125 = [] {
  Decimal p = "1";
  for (int i = 0; i < 125; ++i) p = plus(p, p);
  return p;
}();
Decimal const two_64_less_1 = "18446744073709551615";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A signed running total: its sign and its size.
struct Signed {
  bool negative = false;
  Decimal size = "0";
};

Signed add(Signed a, bool subtract, Decimal const& b) {
  bool const b_negative = subtract && b != "0";
  if (a.negative == b_negative) return {a.negative && (a.size != "0" || b != "0"), plus(a.size, b)};
  if (less(a.size, b)) return {b_negative, minus(b, a.size)};
  Decimal const d = minus(a.size, b);
  return {d != "0" && a.negative, d};
}

// What the bound text means: the value or the fault, read from its
// description: terms joined by + and -, the first with an optional -; a
// term is digits, digits^digits, or A e B with A digits with an optional
// point and B digits with an optional sign; a term, its digits or a running
// total past 2^125 is too large.
orvane::Bound bound_plainly(std::string const& text) {
  using orvane::Bound;
  using orvane::BoundFault;
  // Cut into signed terms: a + or - right after e or E belongs to the exponent.
  std::vector<std::pair<bool, std::string>> terms;
  std::size_t at = 0;
  bool subtract = false;
  if (!text.empty() && text[0] == '-') subtract = true, at = 1;
  std::string current;
  for (; at <= text.size(); ++at) {
    bool const end = at == text.size();
    char const c = end ? '\0' : text[at];
    bool const exponent_sign =
        (c == '+' || c == '-') && !current.empty() && (current.back() == 'e' || current.back() == 'E');
    if (end || ((c == '+' || c == '-') && !exponent_sign)) {
      terms.emplace_back(subtract, current);
      current.clear();
      subtract = c == '-';
    } else {
      current.push_back(c);
    }
  }
  // The form of each term: [digits, point digits, e, sign, digits] pieces.
  struct Parsed {
    std::string a, fraction, b;
    char op = 0;
    bool negative_b = false;
  };
  std::vector<Parsed> parsed;
  for (auto const& [minus_sign, t] : terms) {
    Parsed p;
    std::size_t i = 0;
    while (i < t.size() && is_digit(t[i])) p.a.push_back(t[i++]);
    if (p.a.empty()) return Bound{0, BoundFault::malformed};
    if (i < t.size() && t[i] == '^') {
      p.op = '^';
      for (++i; i < t.size() && is_digit(t[i]); ++i) p.b.push_back(t[i]);
      if (p.b.empty() || i != t.size()) return Bound{0, BoundFault::malformed};
    } else if (i < t.size()) {
      if (t[i] == '.') {
        for (++i; i < t.size() && is_digit(t[i]); ++i) p.fraction.push_back(t[i]);
        if (p.fraction.empty()) return Bound{0, BoundFault::malformed};
      }
      if (i == t.size() || (t[i] != 'e' && t[i] != 'E')) return Bound{0, BoundFault::malformed};
      p.op = 'e';
      ++i;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) p.negative_b = t[i++] == '-';
      for (; i < t.size() && is_digit(t[i]); ++i) p.b.push_back(t[i]);
      if (p.b.empty() || i != t.size()) return Bound{0, BoundFault::malformed};
    }
    parsed.push_back(p);
  }
  Signed total;
  for (std::size_t n = 0; n < parsed.size(); ++n) {
    Parsed const& p = parsed[n];
    Decimal value;
    if (p.op == 0) {
      value = trimmed(p.a);
    } else if (p.op == '^') {
      Decimal const base = trimmed(p.a), exponent = trimmed(p.b);
      if (exponent == "0")
        value = "1";
      else if (base == "0" || base == "1")
        value = base;
      else {
        value = "1";
        for (Decimal i = "0"; less(i, exponent) && !less(two_125, value); i = plus(i, "1")) value = times(value, base);
      }
    } else {
      Decimal const digits = trimmed(p.a + p.fraction);
      if (less(two_125, digits)) return Bound{0, BoundFault::too_large};
      if (digits == "0") {
        value = "0";
      } else {
        // digits * 10^(+-B - places), B compared as a number however long.
        Decimal const b = trimmed(p.b), places = std::to_string(p.fraction.size());
        bool up = !p.negative_b && !less(b, places);
        Decimal const shift = p.negative_b ? plus(b, places) : (up ? minus(b, places) : minus(places, b));
        if (up) {
          if (less("40", shift)) return Bound{0, BoundFault::too_large};
          value = digits + std::string(std::stoul(shift), '0');
          if (value != "0") value = trimmed(value);
        } else {
          // Whole only when the digits end in that many zeros.
          if (less("40", shift)) return Bound{0, BoundFault::not_whole};
          std::size_t const zeros = std::stoul(shift);
          if (digits.size() <= zeros || digits.substr(digits.size() - zeros) != std::string(zeros, '0'))
            return Bound{0, BoundFault::not_whole};
          value = digits.substr(0, digits.size() - zeros);
        }
      }
    }
    if (less(two_125, value)) return Bound{0, BoundFault::too_large};
    total = add(total, terms[n].first, value);
    if (less(two_125, total.size)) return Bound{0, BoundFault::too_large};
  }
  if (total.negative) return Bound{0, BoundFault::negative};
  if (less(two_64_less_1, total.size)) return Bound{0, BoundFault::too_large};
  return Bound{std::stoull(total.size), BoundFault::none};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back().push_back(static_cast<char>(data[i]));
  }
  for (auto const& argument : arguments)
    if (orvane::read_bound(argument) != bound_plainly(argument)) std::abort();

  std::vector<char const*> argv;
  for (auto const& argument : arguments) argv.push_back(argument.c_str());
  orvane::Command const command = orvane::parse_command_line(argv);
  if (auto const* options = std::get_if<orvane::Options>(&command)) {
    // The one argument that is not an option nor an option's value is N;
    // the window starts at that value, 1 without it, and lies within 1..N.
    bool found = false;
    bool options_ended = false;
    std::uint64_t from = 1;
    bool from_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      std::string const& argument = arguments[i];
      bool const is_option =
          !options_ended && argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
      if (argument == "--" && !options_ended) {
        options_ended = true;
        continue;
      }
      if (is_option && argument == "--from" && i + 1 < arguments.size()) {
        from = bound_plainly(arguments[++i]).value;
        from_given = true;
        continue;
      }
      if (is_option && (argument == "-t" || argument == "--threads" || argument == "--length" ||
                        argument == "--checkpoint" || argument == "--checkpoint-every")) {
        ++i; // the value of an option that takes one
        continue;
      }
      if (is_option && argument.starts_with("--from=")) {
        from = bound_plainly(argument.substr(7)).value;
        from_given = true;
      }
      if (is_option) continue;
      orvane::Bound const n = bound_plainly(argument);
      if (found || n.fault != orvane::BoundFault::none || n.value != options->n) std::abort();
      found = true;
    }
    if (!found || options->from != from || from < 1 || (from > options->n && from_given)) std::abort();
  }
  return 0;
}
