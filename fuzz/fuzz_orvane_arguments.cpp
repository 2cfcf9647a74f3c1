// Fuzzes the census program's command line: the input, split at NUL bytes,
// is the argument vector. Parsing must not fail in any other way than a
// usage error, and N must be read as a plain reading of the format reads it.
#include "options.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

std::string const max_text = "18446744073709551615";

bool all_digits(std::string const& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string without_leading_zeros(std::string s) {
  while (s.size() > 1 && s[0] == '0') s.erase(0, 1);
  return s;
}

bool fits(std::string const& digits) {
  std::string const s = without_leading_zeros(digits);
  return s.size() < max_text.size() || (s.size() == max_text.size() && s <= max_text);
}

// N as digits, or A e B with A * 10^B written out as text; B itself must be
// a 64-bit number.
std::optional<std::uint64_t> bound_plainly(std::string const& text) {
  std::string digits;
  std::size_t const e = text.find('e');
  if (e == std::string::npos) {
    if (!all_digits(text)) return std::nullopt;
    digits = text;
  } else {
    std::string const a = text.substr(0, e), b = text.substr(e + 1);
    if (!all_digits(a) || !all_digits(b) || !fits(b)) return std::nullopt;
    if (without_leading_zeros(a) == "0") return 0;
    if (without_leading_zeros(b).size() > 2) return std::nullopt; // 10^100 and up never fit
    digits = without_leading_zeros(a) + std::string(std::stoul(b), '0');
  }
  if (!fits(digits)) return std::nullopt;
  return std::stoull(without_leading_zeros(digits));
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
    if (orvane::parse_bound(argument) != bound_plainly(argument)) std::abort();

  std::vector<char const*> argv;
  for (auto const& argument : arguments) argv.push_back(argument.c_str());
  orvane::Command const command = orvane::parse_command_line(argv);
  if (auto const* options = std::get_if<orvane::Options>(&command)) {
    // The one argument that is not an option nor the value of --from is N;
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
        from = bound_plainly(arguments[++i]).value_or(0);
        from_given = true;
        continue;
      }
      if (is_option && argument.starts_with("--from=")) {
        from = bound_plainly(argument.substr(7)).value_or(0);
        from_given = true;
      }
      if (is_option) continue;
      if (found || bound_plainly(argument) != options->n) std::abort();
      found = true;
    }
    if (!found || options->from != from || from < 1 || (from > options->n && from_given)) std::abort();
  }
  return 0;
}
