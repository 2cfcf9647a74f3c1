// The files orvane-frontier reads back: the census's atlas (to know which
// patterns occur and where first), and witnesses printed before, every one
// of which is verified again from its factorisations as it is read.
#include "inputs.hpp"

#include "json_value.hpp"
#include "number_text.hpp"
#include "pari_threads.hpp"

#include "pattern_text.hpp"
#include <orvane/census.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace frontier {

std::variant<JsonValue, std::string> read_json_file(std::string const& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return "cannot read '" + path + "': " + std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "cannot read '" + path + "': " + std::strerror(EISDIR);
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read '" + path + "': " + std::strerror(errno);
  std::string text;
  std::vector<char> chunk(std::size_t{1} << 16); // 64 KiB at a time, up to one past the limit
  while (in && text.size() <= max_file_bytes) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return "cannot read '" + path + "'";
  if (text.size() > max_file_bytes)
    return "'" + path + "' is larger than " + std::to_string(max_file_bytes >> 20) +
           " MiB, more than any file it reads needs";
  auto parsed = parse_json(text);
  if (auto* why = std::get_if<std::string>(&parsed)) return "'" + path + "' is not JSON: " + *why;
  return std::get<JsonValue>(std::move(parsed));
}

std::optional<mpz_class> whole_number(JsonValue const* value, std::size_t most_digits) {
  if (!value) return std::nullopt;
  std::string const* text = nullptr;
  if (auto const* number = std::get_if<JsonValue::Number>(&value->value))
    text = &number->text;
  else if (auto const* string = std::get_if<std::string>(&value->value))
    text = string;
  if (!text || text->empty() || text->size() > most_digits ||
      text->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return mpz_class(*text, 10); // base 10: a leading 0 is not octal
}

std::optional<std::string> inexact_number(JsonValue const& value) {
  if (auto const* number = std::get_if<JsonValue::Number>(&value.value)) {
    if (number->text.find_first_of(".eE") == std::string::npos) return std::nullopt;
    return "a bare JSON number (read as " + number->text +
           ") is not a whole number below 2^64; a whole number past 2^64 is written as a string of digits";
  }
  if (auto const* array = std::get_if<JsonValue::Array>(&value.value))
    for (JsonValue const& item : *array)
      if (auto why = inexact_number(item)) return why;
  if (auto const* object = std::get_if<JsonValue::Object>(&value.value))
    for (auto const& member : *object)
      if (auto why = inexact_number(member.second)) return why;
  return std::nullopt;
}

namespace {

// The distinct long factors named anywhere under `value` (as digits without leading zeros).
void long_factors(JsonValue const& value, std::set<std::string>& found) {
  if (auto const* array = std::get_if<JsonValue::Array>(&value.value)) {
    for (JsonValue const& item : *array) long_factors(item, found);
    return;
  }
  auto const* object = std::get_if<JsonValue::Object>(&value.value);
  if (!object) return;
  for (auto const& [name, item] : *object) {
    auto const* factors = name == "factors" ? std::get_if<JsonValue::Array>(&item.value) : nullptr;
    if (!factors) {
      long_factors(item, found);
      continue;
    }
    for (JsonValue const& factor : *factors) {
      auto const* pair = std::get_if<JsonValue::Array>(&factor.value);
      if (!pair || pair->empty()) continue;
      std::string const* text = std::get_if<std::string>(&pair->front().value);
      if (auto const* number = std::get_if<JsonValue::Number>(&pair->front().value)) text = &number->text;
      if (!text) continue;
      std::string const digits = text->substr(std::min(text->find_first_not_of('0'), text->size()));
      if (digits.size() > long_prime_digits) found.insert(digits);
    }
  }
}

} // namespace

std::optional<std::string> refuse_costly_proofs(JsonValue const& root) {
  std::set<std::string> found;
  long_factors(root, found);
  if (found.size() <= most_long_primes) return std::nullopt;
  return "it asks to prove " + std::to_string(found.size()) + " primes of more than " +
         std::to_string(long_prime_digits) + " digits, more than the " + std::to_string(most_long_primes) +
         " a file may (no file made here needs one)";
}

bool has_exactly(JsonValue const& json, std::set<std::string> const& keys) {
  auto const* object = std::get_if<JsonValue::Object>(&json.value);
  if (!object || object->size() != keys.size()) return false;
  for (auto const& [key, value] : *object)
    if (!keys.count(key)) return false;
  return true;
}

std::optional<Ranks> read_ranks(JsonValue const* value, std::size_t most) {
  auto const* array = value ? std::get_if<JsonValue::Array>(&value->value) : nullptr;
  if (!array) return std::nullopt;
  std::string text = "[";
  for (std::size_t i = 0; i < array->size(); ++i) {
    auto const* number = std::get_if<JsonValue::Number>(&(*array)[i].value);
    if (!number) return std::nullopt;
    if (i > 0) text += ", ";
    text += number->text;
  }
  auto parsed = parse_pattern(text + "]", most);
  if (auto* ranks = std::get_if<Ranks>(&parsed)) return *ranks;
  return std::nullopt;
}

namespace {

// A sieved witness named by its end and B alone: its members derived (each
// one's primes up to B, proven prime, and the rest), to be checked as any
// others. It claims an order, never a tie.
std::variant<Witness, std::string> sieved_witness_of(Ranks const& ranks, mpz_class const& end,
                                                     JsonValue const& sieved_to, std::size_t k) {
  std::optional<mpz_class> B = whole_number(&sieved_to);
  if (!B || *B < 2 || *B > max_sieved_to)
    return pattern_text(ranks) + ": a sieved witness has \"sieved_to\" from 2 to " + std::to_string(max_sieved_to);
  if (ranks.empty()) return std::string("a sieved witness proves an order, never a tie");
  if (k != 0 && ranks.size() != k) // refused before any member is derived
    return "the block of " + pattern_text(ranks) + " at " + short_number(end) + " has " + std::to_string(ranks.size()) +
           " members, not " + std::to_string(k);
  if (end < static_cast<unsigned long>(ranks.size()))
    return pattern_text(ranks) + " at " + short_number(end) + ": the block would start below 1";
  std::optional<std::vector<FactoredMember>> members = sieved_members(end, ranks.size(), B->get_ui());
  if (!members)
    return pattern_text(ranks) + " at " + short_number(end) + ": a prime up to " + B->get_str() +
           " of its members is not proven prime";
  return Witness{ranks, end, std::move(*members)};
}

// The numbers of a witness object, not yet checked; a tie (null ranks) only
// where allowed; of length k unless k is 0. `derived` is set when the members
// were derived from the end and B, so that only their order is left to check.
std::variant<Witness, std::string> witness_of(JsonValue const& value, bool may_tie, std::size_t k, bool& derived) {
  derived = false;
  JsonValue const* ranks_value = value.member("ranks");
  bool const tie = may_tie && ranks_value && std::holds_alternative<std::nullptr_t>(ranks_value->value);
  std::optional<Ranks> ranks = tie ? Ranks{} : read_ranks(ranks_value);
  if (!ranks) return std::string("a witness needs \"ranks\", a strict pattern");
  std::optional<mpz_class> end = whole_number(value.member("end"), max_witness_digits);
  auto const* members =
      value.member("members") ? std::get_if<JsonValue::Array>(&value.member("members")->value) : nullptr;
  if (!end && whole_number(value.member("end"), std::string::npos))
    return pattern_text(*ranks) + ": its end has more than " + std::to_string(max_witness_digits) +
           " digits, past the reach of the witnesses' certificates";
  if (end && !members && value.member("sieved_to")) {
    derived = true;
    return sieved_witness_of(*ranks, *end, *value.member("sieved_to"), k);
  }
  if (!end || !members) return pattern_text(*ranks) + ": a witness needs \"end\" and \"members\" (or \"sieved_to\")";
  if ((!ranks->empty() && members->size() != ranks->size()) || members->size() > max_pattern_length)
    return pattern_text(*ranks) + " at " + short_number(*end) + ": " + std::to_string(members->size()) +
           " members, not one for each rank";
  Witness witness{*ranks, *end, {}};
  for (JsonValue const& item : *members) {
    FactoredMember member;
    std::optional<mpz_class> number = whole_number(item.member("value"), max_witness_digits);
    JsonValue const* sieved_to = item.member("sieved_to");
    std::optional<mpz_class> phi = sieved_to ? mpz_class(0) : whole_number(item.member("phi"));
    auto const* factors =
        item.member("factors") ? std::get_if<JsonValue::Array>(&item.member("factors")->value) : nullptr;
    if (!number || !phi || !factors)
      return pattern_text(*ranks) + ": each member needs \"value\", \"factors\" and \"phi\" (or \"sieved_to\")";
    member.value = *number;
    member.phi = *phi;
    if (sieved_to) {
      std::optional<mpz_class> B = whole_number(sieved_to);
      if (!B || *B < 2 || *B > max_sieved_to || item.member("phi"))
        return pattern_text(*ranks) + ": a sieved member has \"sieved_to\" (2 to " + std::to_string(max_sieved_to) +
               ") and no \"phi\"";
      member.sieved_to = B->get_ui();
    }
    for (JsonValue const& factor : *factors) {
      auto const* pair = std::get_if<JsonValue::Array>(&factor.value);
      std::optional<mpz_class> p = pair && pair->size() == 2 ? whole_number(&(*pair)[0]) : std::nullopt;
      std::optional<mpz_class> a = pair && pair->size() == 2 ? whole_number(&(*pair)[1]) : std::nullopt;
      if (!p || !a || !a->fits_uint_p()) return pattern_text(*ranks) + ": a factor is written [\"p\", a]";
      member.factors.emplace_back(*p, static_cast<unsigned>(a->get_ui()));
    }
    if (member.sieved_to != 0) member.rest = sieved_rest(member);
    witness.members.push_back(std::move(member));
  }
  return witness;
}

} // namespace

std::variant<CensusAtlas, std::string> read_atlas(std::string const& path, std::size_t k) {
  auto json = read_json_file(path);
  if (auto* why = std::get_if<std::string>(&json)) return *why;
  JsonValue const& root = std::get<JsonValue>(json);
  std::string const not_atlas = "'" + path + "' is not an atlas of orvane (orvane --atlas --json N): ";
  std::optional<mpz_class> n = whole_number(root.member("n"));
  std::optional<mpz_class> from = whole_number(root.member("from"));
  auto const* lengths = root.member("atlas") ? std::get_if<JsonValue::Array>(&root.member("atlas")->value) : nullptr;
  if (!n || !lengths) return not_atlas + "it needs \"n\" and \"atlas\"";
  if (from && *from != 1)
    return not_atlas + "its census starts at " + short_number(*from) + ", not 1, so it has no first ends";
  for (JsonValue const& length : *lengths) {
    std::optional<mpz_class> const of = whole_number(length.member("length"));
    if (!of || *of != static_cast<unsigned long>(k)) continue;
    auto const* patterns =
        length.member("patterns") ? std::get_if<JsonValue::Array>(&length.member("patterns")->value) : nullptr;
    if (!patterns) return not_atlas + "length " + std::to_string(k) + " has no \"patterns\"";
    CensusAtlas atlas{*n, {}};
    for (JsonValue const& pattern : *patterns) {
      std::optional<Ranks> ranks = read_ranks(pattern.member("ranks"));
      JsonValue const* first = pattern.member("first");
      if (!ranks || ranks->size() != k || !first)
        return not_atlas + "a pattern needs \"ranks\" of length " + std::to_string(k) + " and \"first\"";
      std::optional<mpz_class> end;
      if (!std::holds_alternative<std::nullptr_t>(first->value)) {
        end = whole_number(first);
        if (!end || *end > *n || *end < static_cast<unsigned long>(k))
          return not_atlas + "a first end is not a block's end within the census";
      }
      atlas.first[*ranks] = end;
    }
    unsigned long total = 1;
    for (std::size_t i = 2; i <= k; ++i) total *= i;
    if (atlas.first.size() != total)
      return not_atlas + "it lists " + std::to_string(atlas.first.size()) + " of the " + std::to_string(total) +
             " patterns of length " + std::to_string(k);
    return atlas;
  }
  return not_atlas + "it has no patterns of length " + std::to_string(k) + " (orvane --atlas --length " +
         std::to_string(k) + " --json N)";
}

std::vector<WitnessRead> read_in_parallel(std::size_t count, unsigned threads,
                                          std::function<WitnessRead(std::size_t)> const& read,
                                          std::string const& stopped, ReadWatch const& watch) {
  std::vector<WitnessRead> results(count); // each a witness of up to 7 members of 40000 digits
  on_pari_threads(count, threads, [&](std::size_t i) {
    if (watch.stopped()) {
      results[i] = stopped;
      return false;
    }
    watch.step();
    results[i] = read(i);
    return !std::holds_alternative<std::string>(results[i]);
  });
  return results;
}

std::variant<std::optional<Witness>, std::string> read_witness(JsonValue const& value, std::size_t k, MayBe may_be) {
  JsonValue const* end = value.member("end");
  if (may_be == MayBe::nothing && (std::holds_alternative<std::nullptr_t>(value.value) ||
                                   (end && std::holds_alternative<std::nullptr_t>(end->value))))
    return std::optional<Witness>{};
  bool derived = false;
  auto witness = witness_of(value, may_be == MayBe::tie, k, derived);
  if (auto* why = std::get_if<std::string>(&witness)) return *why;
  Witness& found = std::get<Witness>(witness);
  if (found.members.size() != k || (!found.ranks.empty() && found.ranks.size() != k))
    return "the block of " + pattern_text(found.ranks) + " at " + short_number(found.end) + " has " +
           std::to_string(found.members.size()) + " members, not " + std::to_string(k);
  if (std::optional<std::string> wrong = derived ? refute_derived_order(found) : refute_witness(found, k))
    return "the block of " + pattern_text(found.ranks) + " at " + short_number(found.end) + " is wrong: " + *wrong;
  return std::optional<Witness>(std::move(found));
}

namespace {

// One item of a witnesses file, read and checked: its witness (nothing for
// a pattern without one), or why the file cannot be used.
std::variant<std::optional<Witness>, std::string> listed_witness(JsonValue const& item, std::string const& path) {
  JsonValue const* end = item.member("end");
  if (end && std::holds_alternative<std::nullptr_t>(end->value)) return std::optional<Witness>{};
  bool derived = false;
  auto witness = witness_of(item, false, 0, derived);
  if (auto* why = std::get_if<std::string>(&witness)) return "'" + path + "': " + *why;
  Witness& found = std::get<Witness>(witness);
  if (std::optional<std::string> wrong =
          derived ? refute_derived_order(found) : refute_witness(found, found.ranks.size()))
    return "'" + path + "': the witness of " + pattern_text(found.ranks) + " at " + short_number(found.end) +
           " is wrong: " + *wrong;
  return std::optional<Witness>(std::move(found));
}

} // namespace

std::variant<std::vector<Witness>, std::string> read_witnesses(std::string const& path, ReadWatch const& watch,
                                                               unsigned threads) {
  auto json = read_json_file(path);
  if (auto* why = std::get_if<std::string>(&json)) return *why;
  auto const* list = std::get_if<JsonValue::Array>(&std::get<JsonValue>(json).value);
  if (!list) return "'" + path + "' is not a JSON list of witnesses";
  if (std::optional<std::string> why = refuse_costly_proofs(std::get<JsonValue>(json)))
    return "'" + path + "': " + *why;
  watch.start(list->size());
  auto items = read_in_parallel(
      list->size(), threads, [&](std::size_t i) { return listed_witness((*list)[i], path); },
      "'" + path + "': reading stopped", watch);
  std::vector<Witness> witnesses;
  for (auto& item : items) {
    if (auto const* why = std::get_if<std::string>(&item)) return *why;
    if (auto& found = std::get<std::optional<Witness>>(item)) witnesses.push_back(std::move(*found));
  }
  return witnesses;
}

std::optional<std::vector<std::uint64_t>> census_first_ends(std::uint64_t n, std::size_t k, unsigned threads,
                                                            std::atomic<bool> const* stop) {
  struct Stopped {};
  orvane::CensusHooks hooks;
  if (stop)
    hooks.watch = [&](orvane::CensusRecord const&) {
      if (stop->load()) throw Stopped{}; // ends the census's threads too
    };
  try {
    return orvane::census({.from = 1, .n = n, .lengths = k}, hooks, threads).first_ends.at(k - 1);
  } catch (Stopped const&) {
    return std::nullopt;
  }
}

std::optional<std::string> confirm_atlas(CensusAtlas const& atlas, std::size_t k, unsigned threads,
                                         std::atomic<bool> const* stop) {
  if (!atlas.n.fits_ulong_p() || atlas.n.get_ui() > census_rerun_limit)
    return "the atlas reaches " + short_number(atlas.n) + ", past the " + std::to_string(census_rerun_limit) +
           " to which its census is run again here";
  std::optional<std::vector<std::uint64_t>> const rerun = census_first_ends(atlas.n.get_ui(), k, threads, stop);
  if (!rerun) return std::string("its census stopped before it was confirmed");
  std::vector<std::uint64_t> const& first_ends = *rerun;
  for (auto const& [ranks, first] : atlas.first) {
    std::uint64_t const end = first_ends.at(lexicographic_index(ranks));
    if (first ? *first != end : end != 0)
      return "the census to " + atlas.n.get_str() + " first sees " + pattern_text(ranks) +
             (end == 0 ? std::string(" nowhere") : " at " + std::to_string(end)) + ", not where the atlas says";
  }
  return std::nullopt;
}

std::variant<std::map<Ranks, Witness>, std::string> least_witnesses(std::string const& path, ReadWatch const& watch,
                                                                    unsigned threads) {
  auto read = read_witnesses(path, watch, threads);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  std::map<Ranks, Witness> least;
  for (Witness& witness : std::get<std::vector<Witness>>(read)) {
    auto const have = least.find(witness.ranks);
    if (have == least.end() || witness.end < have->second.end) least[witness.ranks] = std::move(witness);
  }
  return least;
}

std::variant<std::map<Ranks, Witness>, std::string> census_blocks(CensusAtlas const& atlas, std::size_t k,
                                                                  ReadWatch const& watch) {
  std::map<Ranks, Witness> blocks;
  watch.start(atlas.first.size());
  for (auto const& [ranks, first] : atlas.first) {
    if (watch.stopped()) return std::string("the census's blocks: stopped");
    watch.step();
    if (!first) continue;
    std::optional<Witness> block = certify_block(*first, k);
    if (!block || block->ranks != ranks)
      return "the atlas says " + pattern_text(ranks) + " first ends at " + first->get_str() +
             ", but that block has another order";
    blocks[ranks] = std::move(*block);
  }
  return blocks;
}

std::variant<CensusAtlas, std::string> read_confirmed_atlas(std::string const& path, std::size_t k, unsigned threads,
                                                            std::atomic<bool> const* stop) {
  auto atlas = read_atlas(path, k);
  if (auto* why = std::get_if<std::string>(&atlas)) return *why;
  if (std::optional<std::string> why = confirm_atlas(std::get<CensusAtlas>(atlas), k, threads, stop))
    return "'" + path + "': " + *why;
  return atlas;
}

} // namespace frontier
