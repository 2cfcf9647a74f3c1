// The command line of orvane-frontier: what to bound, how to print it, and on
// how many threads; patterns as "[r0, r1, ...]".
#include "options.hpp"

#include "bounds_table.hpp"
#include "every_length.hpp"
#include "longer_lower.hpp"
#include "number_text.hpp"

#include <algorithm>
#include <charconv>

namespace frontier {

std::variant<Options, UsageError> parse_options(std::vector<std::string> const& arguments, unsigned hardware_threads) {
  Options options;
  options.threads = std::max(hardware_threads, 1u);
  options.node_limit = default_node_limit;
  std::vector<std::string> given; // the options given besides the mode, by their long names
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string const& argument = arguments[i];
    if (argument == "-t") given.push_back("--threads");
    for (char const* name : {"--json", "--atlas", "--known", "--resume", "--seconds", "--below", "--threads", "--nodes",
                             "--sieved", "--status"})
      if (argument == name) given.push_back(name);
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 == arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "-V" || argument == "--version") {
      options.version = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--sieved") {
      options.sieved = true;
    } else if (argument == "--status") {
      options.status = true;
    } else if (argument == "--bounds") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{"--bounds needs a length K"};
      std::optional<std::uint64_t> const k = parse_count(*text);
      if (!k || *k < 2 || *k > max_pattern_length)
        return UsageError{"invalid length '" + *text + "': K must be 2 to " + std::to_string(max_pattern_length)};
      options.length = static_cast<std::size_t>(*k);
    } else if (argument == "--pattern") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{"--pattern needs a pattern such as \"[4, 3, 2, 1, 0]\""};
      auto parsed = parse_pattern(*text);
      if (auto* why = std::get_if<std::string>(&parsed)) return UsageError{*why};
      options.single = std::get<Ranks>(parsed);
    } else if (argument == "--witness") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{"--witness needs a pattern such as \"[4, 3, 2, 1, 0]\""};
      auto parsed = parse_pattern(*text);
      if (auto* why = std::get_if<std::string>(&parsed)) return UsageError{*why};
      options.witness = std::get<Ranks>(parsed);
    } else if (argument == "--upper") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{"--upper needs a pattern such as \"[4, 3, 2, 1, 0]\" or a length K"};
      if (text->find('[') != std::string::npos) {
        auto parsed = parse_pattern(*text);
        if (auto* why = std::get_if<std::string>(&parsed)) return UsageError{*why};
        options.upper = {std::get<Ranks>(parsed)};
      } else {
        std::optional<std::uint64_t> const k = parse_count(*text);
        if (!k || *k < 2 || *k > max_pattern_length)
          return UsageError{"invalid length '" + *text + "': K must be 2 to " + std::to_string(max_pattern_length)};
        options.upper = patterns_of_length(static_cast<std::size_t>(*k));
      }
    } else if (argument == "--lower") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{"--lower needs a pattern of length 9 to 12 or a length K from 9"};
      if (text->find('[') != std::string::npos) {
        auto parsed = parse_pattern(*text, max_lower_length);
        if (auto* why = std::get_if<std::string>(&parsed)) return UsageError{*why};
        if (std::get<Ranks>(parsed).size() < longer_from)
          return UsageError{"--lower P takes orders of length 9 to 12; shorter ones are bounded by --pattern P"};
        options.lower_pattern = std::get<Ranks>(parsed);
      } else {
        std::optional<std::uint64_t> const k = parse_count(*text);
        if (!k || *k < longer_from || *k > every_length_most)
          return UsageError{"invalid length '" + *text + "': K must be 9 to 2^62 (" +
                            std::to_string(every_length_most) + ")"};
        options.lower_length = static_cast<std::size_t>(*k);
      }
    } else if (argument == "--check") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{"--check needs a file"};
      options.check = *text;
    } else if (argument == "--witnesses" || argument == "--bracket" || argument == "--cutoff") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{argument + " needs a length K"};
      std::optional<std::uint64_t> const k = parse_count(*text);
      if (!k || *k < 2 || *k > max_pattern_length)
        return UsageError{"invalid length '" + *text + "': K must be 2 to " + std::to_string(max_pattern_length)};
      (argument == "--witnesses" ? options.witnesses
       : argument == "--bracket" ? options.bracket
                                 : options.cutoff) = static_cast<std::size_t>(*k);
    } else if (argument == "--atlas" || argument == "--known" || argument == "--resume") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{argument + " needs a file"};
      (argument == "--atlas" ? options.atlas : argument == "--known" ? options.known : options.resume) = *text;
    } else if (argument == "--seconds") {
      std::optional<std::string> const text = value();
      std::optional<std::uint64_t> const seconds = text ? parse_count(*text) : std::nullopt;
      if (!seconds || *seconds > 1000000000)
        return UsageError{"--seconds needs a whole number of seconds from 0 (no search) to 10^9"};
      options.seconds = static_cast<double>(*seconds);
    } else if (argument == "--at") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{argument + " needs a number, such as 10^30, 1e60 or 2^200+1"};
      auto read = read_tower_text(*text);
      if (auto* why = std::get_if<std::string>(&read))
        return UsageError{"invalid " + argument + " '" + *text + "': " + *why};
      options.at = *text;
      options.at_value = std::get<Tower>(read);
    } else if (argument == "--below") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{argument + " needs a number, such as 10^30, 1e60 or 2^200+1"};
      auto read = read_number_text(*text);
      if (auto* why = std::get_if<std::string>(&read))
        return UsageError{"invalid " + argument + " '" + *text + "': " + *why};
      if (argument == "--below" && std::get<mpz_class>(read) == 0)
        return UsageError{"invalid --below '" + *text + "': no block ends below 1"};
      options.below = *text;
      options.below_value = std::get<mpz_class>(read);
    } else if (argument == "-t" || argument == "--threads") {
      std::optional<std::string> const text = value();
      std::optional<std::uint64_t> const threads = text ? parse_count(*text) : std::nullopt;
      if (!threads || *threads < 1 || *threads > 1024)
        return UsageError{"--threads needs a number of threads from 1 to 1024"};
      options.threads = static_cast<unsigned>(*threads);
    } else if (argument == "--nodes") {
      std::optional<std::string> const text = value();
      std::optional<std::uint64_t> const nodes = text ? parse_count(*text) : std::nullopt;
      if (!nodes) return UsageError{"--nodes needs a number of nodes (0: the roots' keys alone)"};
      options.node_limit = *nodes;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return UsageError{"unknown option '" + argument + "'"};
    } else {
      return UsageError{"unexpected argument '" + argument + "'"};
    }
  }
  if (options.help || options.version) return options;
  int const modes = (options.length != 0) + options.single.has_value() + options.witness.has_value() +
                    (options.witnesses != 0) + (options.bracket != 0) + (options.cutoff != 0) +
                    options.check.has_value() + options.at.has_value() + !options.upper.empty() +
                    (options.lower_length != 0 || !options.lower_pattern.empty());
  std::string const all_modes = "--bounds K, --pattern P, --witness P, --witnesses K, --bracket K, --cutoff K, "
                                "--upper P|K, --lower P|K, --check FILE or --at N";
  if (modes == 0) return UsageError{"say what to do: one of " + all_modes};
  if (modes > 1) return UsageError{"only one of " + all_modes};
  // What each mode takes besides its own argument (as its synopsis in --help says).
  struct Mode {
    bool on;
    char const* name;
    std::vector<std::string> takes;
  } const table[] = {
      {options.length != 0, "--bounds K", {"--atlas", "--resume", "--json", "--threads", "--nodes", "--status"}},
      {options.single.has_value(), "--pattern P", {"--atlas", "--json", "--nodes"}},
      {options.witness.has_value(),
       "--witness P",
       {"--seconds", "--below", "--json", "--threads", "--sieved", "--status"}},
      {options.witnesses != 0,
       "--witnesses K",
       {"--atlas", "--known", "--seconds", "--json", "--threads", "--sieved", "--status"}},
      {options.bracket != 0,
       "--bracket K",
       {"--atlas", "--known", "--seconds", "--json", "--threads", "--nodes", "--status"}},
      {options.cutoff != 0,
       "--cutoff K",
       {"--atlas", "--known", "--seconds", "--json", "--threads", "--nodes", "--status"}},
      {options.check.has_value(), "--check FILE", {"--threads"}},
      {!options.upper.empty(), "--upper P|K", {"--json", "--threads", "--status"}},
      {options.lower_length != 0 || !options.lower_pattern.empty(), "--lower P|K", {"--json", "--threads", "--status"}},
      {options.at.has_value(), "--at N", {"--json"}},
  };
  for (Mode const& mode : table) {
    if (!mode.on) continue;
    std::vector<std::string> idle;
    for (std::string const& option : given)
      if (std::find(mode.takes.begin(), mode.takes.end(), option) == mode.takes.end() &&
          std::find(idle.begin(), idle.end(), option) == idle.end())
        idle.push_back(option);
    if (idle.empty()) break;
    std::string names = idle[0];
    for (std::size_t j = 1; j < idle.size(); ++j) names += (j + 1 == idle.size() ? " and " : ", ") + idle[j];
    return UsageError{names + (idle.size() == 1 ? " does" : " do") + " nothing with " + mode.name};
  }
  if (options.bracket != 0 && !options.atlas) return UsageError{"--bracket needs the census's atlas: --atlas FILE"};
  return options;
}

} // namespace frontier
