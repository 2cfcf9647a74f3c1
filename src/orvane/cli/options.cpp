// Parsing the census program's arguments. Options and N may come in any
// order; "--" ends the options.
#include "options.hpp"

#include "bound_text.hpp"

namespace orvane {
namespace {

// Turns the argument list into one Command: options to run with, a request for help or version, or
// a usage error. A single loop sorts the arguments, reads small numbers at once and keeps N and
// --from as text. Only after the loop are those two read as bounds and the options checked against
// each other, so the order of arguments does not matter to these checks. The first error found
// ends the parse.
std::optional<std::uint64_t> parse_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // The product is tested before the digit is added, as either step can overflow.
    // 18446744073709551615 is read, while a last digit of 6 fails in the addition.
    if (__builtin_mul_overflow(value, 10u, &value) ||
        __builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value))
      return std::nullopt;
  }
  return value;
}

// The usage error for a bound that cannot be read, naming the argument.
std::string bound_error(std::string const& name, std::string_view text, BoundFault fault) {
  std::string const head = "invalid " + name + " '" + std::string(text) + "': ";
  switch (fault) {
  case BoundFault::not_whole: return head + "not a whole number";
  case BoundFault::negative: return head + "negative";
  case BoundFault::too_large: return head + "larger than 18446744073709551615";
  // Malformed text gets the general hint below. The none case is listed only to complete the
  // switch, as callers come here with a fault.
  case BoundFault::malformed:
  case BoundFault::none: break;
  }
  return head + "expected digits, AeB (A times 10 to the B), A^B, or sums and differences of them, such as 2e8, "
                "1.5e9, 2^64-1 or 1e15+1e9";
}

// Whether argument is the option name, alone or as "name=value".
bool names_option(std::string_view argument, std::string_view name) {
  // Requiring the end or "=" after the name keeps --checkpoint from matching --checkpoint-every,
  // so the order of those two branches is free.
  return argument.starts_with(name) && (argument.size() == name.size() || argument[name.size()] == '=');
}

// The value of the option name in argument: after the "=", or the next
// argument (and at moves to it); nothing when there is none.
std::optional<std::string_view> option_value(std::string_view argument, std::string_view name,
                                             std::span<char const* const> arguments, std::size_t& at) {
  // The caller has already matched the name, so anything longer has "=" right after it. "--from="
  // yields an empty value, not nothing, and is refused later as a malformed bound.
  if (argument.size() > name.size()) return argument.substr(name.size() + 1);
  if (at + 1 == arguments.size()) return std::nullopt;
  // The next argument is taken whatever it looks like, even with a leading dash; moving at keeps
  // the loop from reading it again.
  return arguments[++at];
}

UsageError missing_value(std::string_view name, char const* placeholder) {
  return UsageError{std::string(name) + " needs a value: " + std::string(name) + " " + placeholder};
}

// The default form has no option of its own, hence the empty name; the conflict message asks only
// for a form already chosen.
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

Command parse_command_line(std::span<char const* const> arguments) {
  Options options;
  std::optional<std::string_view> bound;
  std::optional<std::string_view> from;
  // Help and version answer only a command line that is otherwise sound,
  // wherever they stand in it.
  std::optional<Command> answer;
  bool options_ended = false;
  bool every_given = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    std::string_view const argument = arguments[at];
    // A dash before a digit starts a bound, not an option, so "-5+10" reaches read_bound and gives
    // 5. A lone "-" also counts as N, and is then refused as malformed.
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
      // The first of help and version wins, and the loop goes on so that later mistakes are still
      // reported.
      if (!answer) answer = ShowHelp{};
    } else if (argument == "-V" || argument == "--version") {
      if (!answer) answer = ShowVersion{};
    } else if (names_option(argument, "--from")) {
      from = option_value(argument, "--from", arguments, at);
      if (!from) return missing_value("--from", "A");
    } else if (argument == "-t" || names_option(argument, "--threads")) {
      std::string_view const name = argument == "-t" ? "-t" : "--threads";
      std::optional<std::string_view> const value = option_value(argument, name, arguments, at);
      if (!value) return missing_value(name, "N");
      std::optional<std::uint64_t> threads = parse_digits(*value);
      if (!threads || *threads < 1 || *threads > 4096)
        return UsageError{"invalid thread count '" + std::string(*value) + "': expected a number from 1 to 4096"};
      options.threads = static_cast<unsigned>(*threads);
    } else if (names_option(argument, "--length")) {
      std::optional<std::string_view> const value = option_value(argument, "--length", arguments, at);
      if (!value) return missing_value("--length", "K");
      std::optional<std::uint64_t> k = parse_digits(*value);
      if (!k || *k < 1 || *k > max_swept_length)
        return UsageError{"invalid length '" + std::string(*value) + "': expected a number from 1 to " +
                          std::to_string(max_swept_length)};
      options.lengths = *k;
    } else if (names_option(argument, "--checkpoint")) {
      std::optional<std::string_view> const value = option_value(argument, "--checkpoint", arguments, at);
      if (!value) return missing_value("--checkpoint", "FILE");
      if (value->empty()) return UsageError{"--checkpoint needs a file name"};
      options.checkpoint = *value;
    } else if (names_option(argument, "--checkpoint-every")) {
      std::optional<std::string_view> const value = option_value(argument, "--checkpoint-every", arguments, at);
      if (!value) return missing_value("--checkpoint-every", "SECONDS");
      std::optional<std::uint64_t> seconds = parse_digits(*value);
      if (!seconds || *seconds > 1000000000)
        return UsageError{"invalid --checkpoint-every '" + std::string(*value) +
                          "': expected seconds from 0 to 1000000000"};
      options.checkpoint_every = *seconds;
      // Remembered apart from the value, because the default of 60 seconds cannot show whether the
      // option was given.
      every_given = true;
    } else if (argument == "--counts") {
      options.counts = true;
      // Counts are printed within the atlas, so asking for them turns it on.
      options.atlas = true;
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
      // Repeating the same form is allowed; only two different ones clash.
      if (options.form != OutputForm::lines && options.form != form)
        return UsageError{std::string(form_name(options.form)) + " and " + std::string(argument) +
                          " cannot be used together"};
      options.form = form;
    } else {
      return UsageError{"unknown option '" + std::string(argument) + "'"};
    }
  }
  if (bound) {
    // Read after the loop, so a bad option is reported before a bad N, even when N stands first.
    Bound const n = read_bound(*bound);
    if (n.fault != BoundFault::none) return UsageError{bound_error("N", *bound, n.fault)};
    options.n = n.value;
  }
  if (from) {
    Bound const a = read_bound(*from);
    if (a.fault != BoundFault::none) return UsageError{bound_error("--from", *from, a.fault)};
    options.from = a.value;
  }
  // Help and version need no N and skip the checks below, but a bound that was given must still be
  // readable.
  if (answer) return *answer;
  if (!bound) return UsageError{"missing N"};
  // Tested only when --from was given: N = 0 alone passes although from defaults to 1, while
  // "--from 1 0" is refused.
  if (from && (options.from < 1 || options.from > options.n))
    return UsageError{"--from " + std::string(*from) + " must lie in 1.." + std::to_string(options.n)};
  if (from && options.form == OutputForm::candidate)
    return UsageError{"--from and --candidate cannot be used together: a candidate's claim counts from 1"};
  if (every_given && options.checkpoint.empty()) return UsageError{"--checkpoint-every needs --checkpoint FILE"};
  // Must come before the atlas test: --counts also sets atlas, and the message would otherwise
  // name an option the user did not type.
  if (options.counts && options.form == OutputForm::candidate)
    return UsageError{"--counts and --candidate cannot be used together"};
  if (options.atlas && options.form == OutputForm::candidate)
    return UsageError{"--atlas and --candidate cannot be used together"};
  // A given length is at least 1, so 0 here means the option was absent.
  if (options.lengths && options.form == OutputForm::candidate)
    return UsageError{"--length and --candidate cannot be used together"};
  return options;
}

} // namespace orvane
