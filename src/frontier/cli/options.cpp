// The command line of orvane-frontier: what to bound, how to print it, and on
// how many threads; patterns as "[r0, r1, ...]".
#include "options.hpp"

#include <algorithm>
#include <charconv>

namespace frontier {

namespace {

std::optional<std::uint64_t> parse_count(std::string const& text) {
  std::uint64_t value = 0;
  if (text.empty() || text.size() > 19 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

} // namespace

std::variant<Ranks, std::string> parse_pattern(std::string const& text) {
  std::string const invalid = "invalid pattern '" + text + "': ";
  std::string compact;
  for (char c : text)
    if (c != ' ') compact += c;
  if (compact.size() < 2 || compact.front() != '[' || compact.back() != ']')
    return invalid + "write it as [r0, r1, ...]";
  Ranks ranks;
  std::string const body = compact.substr(1, compact.size() - 2);
  std::size_t at = 0;
  while (at <= body.size()) {
    std::size_t const comma = std::min(body.find(',', at), body.size());
    std::optional<std::uint64_t> const rank = parse_count(body.substr(at, comma - at));
    if (!rank || ranks.size() > 64) return invalid + "write it as [r0, r1, ...]";
    ranks.push_back(static_cast<unsigned>(std::min<std::uint64_t>(*rank, 1000)));
    at = comma + 1;
  }
  if (ranks.size() < 2 || ranks.size() > max_pattern_length)
    return invalid + "its length must be 2 to " + std::to_string(max_pattern_length);
  std::vector<bool> seen(ranks.size(), false);
  for (unsigned rank : ranks) {
    if (rank >= ranks.size() || seen[rank]) return invalid + "the ranks must be 0 to its length less one, each once";
    seen[rank] = true;
  }
  return ranks;
}

std::string pattern_text(Ranks const& ranks) {
  std::string text = "[";
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(ranks[i]);
  }
  return text + "]";
}

std::variant<Options, UsageError> parse_options(std::vector<std::string> const& arguments, unsigned hardware_threads) {
  Options options;
  options.threads = std::max(hardware_threads, 1u);
  options.node_limit = default_node_limit;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string const& argument = arguments[i];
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
    } else if (argument == "--atlas" || argument == "--known") {
      std::optional<std::string> const text = value();
      if (!text) return UsageError{argument + " needs a file"};
      (argument == "--atlas" ? options.atlas : options.known) = *text;
    } else if (argument == "--seconds") {
      std::optional<std::string> const text = value();
      std::optional<std::uint64_t> const seconds = text ? parse_count(*text) : std::nullopt;
      if (!seconds || *seconds < 1 || *seconds > 1000000000)
        return UsageError{"--seconds needs a whole number of seconds from 1 to 10^9"};
      options.seconds = static_cast<double>(*seconds);
    } else if (argument == "--below") {
      std::optional<std::string> const text = value();
      if (!text || text->empty() || text->size() > 10000 ||
          !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          text->find_first_not_of('0') == std::string::npos)
        return UsageError{"--below needs a positive whole number in decimal digits"};
      options.below = *text;
    } else if (argument == "-t" || argument == "--threads") {
      std::optional<std::string> const text = value();
      std::optional<std::uint64_t> const threads = text ? parse_count(*text) : std::nullopt;
      if (!threads || *threads < 1 || *threads > 1024)
        return UsageError{"--threads needs a number of threads from 1 to 1024"};
      options.threads = static_cast<unsigned>(*threads);
    } else if (argument == "--nodes") {
      std::optional<std::string> const text = value();
      std::optional<std::uint64_t> const nodes = text ? parse_count(*text) : std::nullopt;
      if (!nodes || *nodes < 1) return UsageError{"--nodes needs a positive number of nodes"};
      options.node_limit = *nodes;
    } else {
      return UsageError{"unexpected argument '" + argument + "'"};
    }
  }
  if (options.help || options.version) return options;
  int const modes = (options.length != 0) + options.single.has_value() + options.witness.has_value() +
                    (options.witnesses != 0) + (options.bracket != 0) + (options.cutoff != 0) +
                    options.check.has_value();
  if (modes != 1)
    return UsageError{"say what to do: one of --bounds K, --pattern P, --witness P, --witnesses K, --bracket K, "
                      "--cutoff K or --check FILE"};
  if (options.bracket != 0 && !options.atlas) return UsageError{"--bracket needs the census's atlas: --atlas FILE"};
  if (options.atlas && options.witnesses == 0 && options.bracket == 0 && options.cutoff == 0)
    return UsageError{"--atlas goes with --witnesses K, --bracket K or --cutoff K"};
  if (options.known && options.bracket == 0 && options.cutoff == 0)
    return UsageError{"--known goes with --bracket K or --cutoff K"};
  return options;
}

} // namespace frontier
