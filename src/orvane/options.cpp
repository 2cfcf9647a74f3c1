// Parsing the census program's arguments. Options and N may come in any
// order; "--" ends the options.
#include "options.hpp"

namespace orvane {
namespace {

// Takes digits alone: an empty text, a sign, a space or a value past 64 bits gives nothing.
std::optional<std::uint64_t> parse_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // 18446744073709551615 still fits; with a last digit of 6 the multiplication passes and the
    // addition overflows.
    if (__builtin_mul_overflow(value, 10u, &value) ||
        __builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value))
      return std::nullopt;
  }
  return value;
}

// The plain lines have no option of their own, hence the empty name; the conflict message asks
// only for a form already chosen.
char const* form_name(OutputForm form) {
  switch (form) {
  case OutputForm::cutoffs: return "--cutoffs";
  case OutputForm::candidate: return "--candidate";
  case OutputForm::json: return "--json";
  case OutputForm::lines: break;
  }
  return "";
}

} // namespace

std::optional<std::uint64_t> parse_bound(std::string_view text) {
  // Splits at the first e: 12e3 gives 12 and 3, so 12000. An empty side, as in e3 or 1e, fails in
  // parse_digits, and so does a second e, which stays in the exponent.
  std::size_t const e = text.find('e');
  if (e == std::string_view::npos) return parse_digits(text);
  std::optional<std::uint64_t> mantissa = parse_digits(text.substr(0, e));
  std::string_view const exponent_digits = text.substr(e + 1);
  std::optional<std::uint64_t> exponent = parse_digits(exponent_digits);
  if (!mantissa || !exponent) return std::nullopt;
  std::uint64_t value = *mantissa;
  // 0 stays 0 under any exponent; otherwise 20 steps of 10 always overflow.
  for (std::uint64_t i = 0; value != 0 && i < *exponent; ++i)
    if (__builtin_mul_overflow(value, 10u, &value)) return std::nullopt;
  return value;
}

Command parse_command_line(std::span<char const* const> arguments) {
  Options options;
  // Both stay text until the loop ends, since the range check needs the two values and the
  // messages quote what was typed.
  std::optional<std::string_view> bound;
  std::optional<std::string_view> from;
  // Help and version answer only a command line that is otherwise sound,
  // wherever they stand in it.
  std::optional<Command> answer;
  bool options_ended = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    std::string_view const argument = arguments[at];
    // A lone dash, or a dash before a digit, is taken as N, so -5 by itself is reported as an
    // invalid N, not as an unknown option.
    bool const is_option =
        !options_ended && argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
    if (!is_option) {
      if (bound)
        return UsageError{"unexpected argument '" + std::string(argument) + "': N is already " + std::string(*bound)};
      bound = argument;
      continue;
    }
    if (argument == "--") {
      options_ended = true;
    } else if (argument == "-h" || argument == "--help") {
      if (!answer) answer = ShowHelp{};
    } else if (argument == "-V" || argument == "--version") {
      if (!answer) answer = ShowVersion{};
    } else if (argument == "--from" || argument.starts_with("--from=")) {
      if (argument == "--from") {
        if (at + 1 == arguments.size()) return UsageError{"--from needs a value: --from A"};
        // Takes the next argument whatever it looks like, even one that starts with a dash; ++at
        // keeps the loop from reading it again.
        from = arguments[++at];
      } else {
        from = argument.substr(7);
      }
    } else if (argument == "-t" || argument == "--threads" || argument.starts_with("--threads=")) {
      std::string_view value;
      if (argument.starts_with("--threads=")) {
        value = argument.substr(10);
      } else {
        if (at + 1 == arguments.size())
          return UsageError{std::string(argument) + " needs a value: " + std::string(argument) + " N"};
        value = arguments[++at];
      }
      // Digits only, so 1e2 is refused here. 0 is refused too: in Options it means that no count
      // was given.
      std::optional<std::uint64_t> threads = parse_digits(value);
      if (!threads || *threads < 1 || *threads > 4096)
        return UsageError{"invalid thread count '" + std::string(value) + "': expected a number from 1 to 4096"};
      options.threads = static_cast<unsigned>(*threads);
    } else if (argument == "--atlas") {
      options.atlas = true;
    } else if (argument == "--status") {
      options.status = StatusMode::on;
    } else if (argument == "--no-status") {
      options.status = StatusMode::off;
    } else if (argument == "--cutoffs" || argument == "--candidate" || argument == "--json") {
      OutputForm const form = argument == "--cutoffs"     ? OutputForm::cutoffs
                              : argument == "--candidate" ? OutputForm::candidate
                                                          : OutputForm::json;
      // OutputForm::lines means no form was chosen yet; naming the same form twice is accepted.
      if (options.form != OutputForm::lines && options.form != form)
        return UsageError{std::string(form_name(options.form)) + " and " + std::string(argument) +
                          " cannot be used together"};
      options.form = form;
    } else {
      return UsageError{"unknown option '" + std::string(argument) + "'"};
    }
  }
  // Bad numbers are reported even when help or version was asked for.
  if (bound) {
    std::optional<std::uint64_t> n = parse_bound(*bound);
    if (!n)
      return UsageError{"invalid N '" + std::string(*bound) +
                        "': expected digits or AeB (A times 10 to the B), at most 18446744073709551615"};
    options.n = *n;
  }
  if (from) {
    std::optional<std::uint64_t> a = parse_bound(*from);
    if (!a)
      return UsageError{"invalid --from '" + std::string(*from) +
                        "': expected digits or AeB (A times 10 to the B), at most 18446744073709551615"};
    options.from = *a;
  }
  // Past this point N is required, so --help alone is answered here, while --help with an unknown
  // option has already failed.
  if (answer) return *answer;
  if (!bound) return UsageError{"missing N"};
  // With N = 0 no --from can pass, since A must be at least 1 and at most N; without --from, 0 is
  // accepted as N.
  if (from && (options.from < 1 || options.from > options.n))
    return UsageError{"--from " + std::string(*from) + " must lie in 1.." + std::to_string(options.n)};
  // Tests whether --from was given, so even --from 1 is refused here.
  if (from && options.form == OutputForm::candidate)
    return UsageError{"--from and --candidate cannot be used together: a candidate's claim counts from 1"};
  if (options.atlas && options.form == OutputForm::candidate)
    return UsageError{"--atlas and --candidate cannot be used together"};
  return options;
}

} // namespace orvane
