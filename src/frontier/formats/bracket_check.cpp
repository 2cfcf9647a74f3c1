// Checking a bracket of a length's first cutoff: the census run again to the
// reach it claims (every order's first end, or that it has none there), each
// witness verified from its factors, and the one bound that makes the lower
// end searched again. The ends proven are compared with those claimed: the
// lower end may be no larger than proven, the upper end is exactly the
// largest first end or least witness. Cost: the census to its reach (about
// 45 s to 2·10^10 on 2 cores), the witnesses' primality and roughness
// checks, and one bound's search (3 s for the lower end of length 6; from
// length 7 on also the supply in logarithms, 10 s).
#include "bracket_check.hpp"

#include "bounds_table.hpp"
#include "inputs.hpp"
#include "log_supply.hpp"
#include "number_text.hpp"
#include "pattern_bound.hpp"
#include "pattern_text.hpp"
#include "upper_check.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace frontier {

namespace {

using Result = std::variant<Bracket, std::string>;

// A lower end: a whole number, or 10^power_of_ten when power_of_ten > 0.
struct LowerEnd {
  mpz_class exact;
  long power_of_ten = 0;
};

bool exceeds(LowerEnd const& a, LowerEnd const& b) {
  return lower_end_exceeds(a.exact, a.power_of_ten, b.exact, b.power_of_ten);
}

std::string text_of(LowerEnd const& end) {
  return end.power_of_ten > 0 ? "10^" + std::to_string(end.power_of_ten) : short_number(end.exact);
}

struct Claimed {
  std::optional<mpz_class> first;
  std::optional<LowerEnd> at_least;
  std::optional<mpz_class> at_most;
  long at_most_power_of_ten = 0; // or "10^E": an upper end by the sieve
};

// A whole number (of at most `most_digits` digits), or null when
// `may_be_null`; nothing when it is neither.
std::optional<std::optional<mpz_class>> number_or_null(JsonValue const* value, bool may_be_null,
                                                       std::size_t most_digits = max_number_digits) {
  if (value && may_be_null && std::holds_alternative<std::nullptr_t>(value->value)) return std::optional<mpz_class>{};
  std::optional<mpz_class> n = whole_number(value, most_digits);
  if (!n) return std::nullopt;
  return std::optional<mpz_class>(std::move(*n));
}

// A lower end as --bracket --json writes it: "10^E" (E from 1 to 10^15),
// or a whole number; nothing when it is neither.
std::optional<LowerEnd> lower_end_of(JsonValue const* value) {
  auto const* text = value ? std::get_if<std::string>(&value->value) : nullptr;
  if (text && text->rfind("10^", 0) == 0) {
    std::string const e = text->substr(3);
    if (e.empty() || e.size() > 16 || e[0] == '0' || e.find_first_not_of("0123456789") != std::string::npos ||
        std::stoll(e) > 1000000000000000)
      return std::nullopt;
    return LowerEnd{0, static_cast<long>(std::stoll(e))};
  }
  std::optional<mpz_class> n = whole_number(value);
  if (!n) return std::nullopt;
  return LowerEnd{std::move(*n), 0};
}

// An upper end as --bracket --json writes it: a whole number, null, or
// "10^E" (the sieve's, E from 1 to 10^15) as the power of ten; nothing when
// it is none of those.
std::optional<std::pair<std::optional<mpz_class>, long>> upper_end_of(JsonValue const* value) {
  auto const* text = value ? std::get_if<std::string>(&value->value) : nullptr;
  if (text && text->rfind("10^", 0) == 0) {
    std::optional<LowerEnd> const power = lower_end_of(value);
    if (!power) return std::nullopt;
    return std::pair{std::optional<mpz_class>{}, power->power_of_ten};
  }
  auto n = number_or_null(value, true, max_witness_digits);
  if (!n) return std::nullopt;
  return std::pair{*n, 0L};
}

std::optional<std::string> unknown_field(JsonValue const& object, std::set<std::string> const& known) {
  auto const* fields = std::get_if<JsonValue::Object>(&object.value);
  if (!fields) return std::string("(not an object)");
  for (auto const& field : *fields)
    if (!known.count(field.first)) return field.first;
  return std::nullopt;
}

// The patterns as claimed, each order once, all k! of them.
std::variant<std::map<Ranks, Claimed>, std::string> read_patterns(JsonValue const* list, std::size_t k) {
  auto const* patterns = list ? std::get_if<JsonValue::Array>(&list->value) : nullptr;
  if (!patterns) return std::string("the certificate has no list \"patterns\"");
  std::map<Ranks, Claimed> claimed;
  for (JsonValue const& pattern : *patterns) {
    if (unknown_field(pattern, {"ranks", "first", "at_least", "at_most"}))
      return std::string("a pattern has \"ranks\", \"first\", \"at_least\" and \"at_most\", nothing else");
    std::optional<Ranks> ranks = read_ranks(pattern.member("ranks"));
    auto first = number_or_null(pattern.member("first"), true);
    auto at_least = lower_end_of(pattern.member("at_least"));
    auto at_most = upper_end_of(pattern.member("at_most"));
    if (!ranks || ranks->size() != k || !first || !at_least || !at_most)
      return "a pattern needs \"ranks\" of length " + std::to_string(k) +
             ", \"first\" (a whole number or null), \"at_least\" (a whole number or 10^E) and \"at_most\" (a "
             "whole number, 10^E or null)";
    if (claimed.count(*ranks)) return pattern_text(*ranks) + " is listed twice";
    claimed[*ranks] = Claimed{*first, *at_least, at_most->first, at_most->second};
  }
  if (claimed.size() != patterns_of_length(k).size())
    return "it lists " + std::to_string(claimed.size()) + " of the " + std::to_string(patterns_of_length(k).size()) +
           " orders of length " + std::to_string(k);
  return claimed;
}

// The witnesses, each verified (on `threads` threads), at most one an order.
std::variant<std::map<Ranks, Witness>, std::string>
read_bracket_witnesses(JsonValue const* list, std::size_t k, unsigned threads, std::atomic<bool> const* stop) {
  auto const* items = list ? std::get_if<JsonValue::Array>(&list->value) : nullptr;
  if (!items) return std::string("the certificate has no list \"witnesses\"");
  auto parsed =
      read_in_parallel(items->size(), threads,
                       [&](std::size_t i) { return read_witness((*items)[i], k, MayBe::block); }, "stopped", {stop});
  std::map<Ranks, Witness> witnesses;
  for (auto& item : parsed) {
    if (auto* why = std::get_if<std::string>(&item)) return *why;
    Witness& w = *std::get<std::optional<Witness>>(item);
    if (witnesses.count(w.ranks)) return pattern_text(w.ranks) + " has two witnesses";
    witnesses.emplace(w.ranks, std::move(w));
  }
  return witnesses;
}

// The claims of each order against the census run again, the witnesses and
// the lower end's bound. An unseen order's own lower end is re-derived only
// for the lower end's order; any other must lie past the census's reach and
// within the bracket (at most its least block and the cutoff's lower end).
std::optional<std::string> compare_orders(std::map<Ranks, Claimed> const& claimed, Bracket const& proven,
                                          LowerEnd const& cutoff_at_least) {
  for (Bracket::Entry const& entry : proven.entries) {
    Claimed const& c = claimed.at(entry.ranks);
    std::string const name = pattern_text(entry.ranks);
    if (c.first != entry.first)
      return "the census to " + proven.census_to.get_str() + " first sees " + name + " " +
             (entry.first ? "at " + entry.first->get_str() : std::string("nowhere")) + ", not " +
             (c.first ? "at " + c.first->get_str() : std::string("nowhere"));
    if (c.at_most != entry.at_most)
      return name + ": its least block known ends " +
             (entry.at_most ? "at " + short_number(*entry.at_most) : std::string("nowhere")) + ", not " +
             (c.at_most ? "at " + short_number(*c.at_most) : std::string("nowhere"));
    if (c.at_most_power_of_ten != entry.at_most_power_of_ten)
      return name + ": its upper end by the sieve is " +
             (entry.at_most_power_of_ten > 0 ? "10^" + std::to_string(entry.at_most_power_of_ten)
                                             : std::string("none")) +
             ", not the one claimed";
    bool const searched = proven.bound_order && *proven.bound_order == entry.ranks;
    LowerEnd const& at_least = *c.at_least;
    bool const holds = entry.first ? at_least.power_of_ten == 0 && at_least.exact == *entry.first
                       : searched  ? !exceeds(at_least, {entry.at_least, entry.at_least_power_of_ten})
                                   : exceeds(at_least, {proven.census_to}) && !exceeds(at_least, cutoff_at_least) &&
                                        (!entry.at_most || !exceeds(at_least, {*entry.at_most}));
    if (!holds) return name + ": its lower end " + text_of(at_least) + " is not what the check proves";
  }
  return std::nullopt;
}

} // namespace

Result check_bracket(JsonValue const& json, std::vector<std::uint32_t> const& primes, unsigned threads,
                     CertificateLimits const& limits) {
  if (std::optional<std::string> why = inexact_number(json)) return *why;
  if (std::optional<std::string> field =
          unknown_field(json, {"length", "census_to", "patterns", "cutoff_at_least", "cutoff_at_most", "lower_end",
                               "witnesses", "upper_ends"}))
    return *field == "(not an object)" ? std::string("it is not a bracket of orvane-frontier --bracket --json")
                                       : "the field \"" + *field + "\" is not part of a bracket";
  std::optional<mpz_class> const length = whole_number(json.member("length"));
  if (!length || *length < 2 || *length > max_pattern_length)
    return "the length must be 2 to " + std::to_string(max_pattern_length);
  std::size_t const k = length->get_ui();
  if (std::optional<std::string> why = refuse_costly_proofs(json)) return *why;
  auto const census_to = number_or_null(json.member("census_to"), false);
  auto const at_least = lower_end_of(json.member("cutoff_at_least"));
  auto const at_most = upper_end_of(json.member("cutoff_at_most"));
  if (!census_to || !at_least || !at_most)
    return std::string("\"census_to\", \"cutoff_at_least\" and \"cutoff_at_most\" are whole numbers (the last may be "
                       "null) of at most ") +
           std::to_string(max_number_digits) + " digits (" + std::to_string(max_witness_digits) +
           " for the last), \"cutoff_at_least\" and \"cutoff_at_most\" also 10^E";
  auto patterns = read_patterns(json.member("patterns"), k);
  if (auto* why = std::get_if<std::string>(&patterns)) return *why;
  std::map<Ranks, Claimed> const& claimed = std::get<std::map<Ranks, Claimed>>(patterns);

  // The lower end's order and its node budget.
  JsonValue const* lower = json.member("lower_end");
  std::optional<Ranks> bound_order;
  std::uint64_t nodes = 0;
  if (!lower) return std::string("the certificate has no \"lower_end\"");
  if (!std::holds_alternative<std::nullptr_t>(lower->value)) {
    bound_order = read_ranks(lower->member("ranks"));
    std::optional<mpz_class> const n = whole_number(lower->member("nodes"));
    if (unknown_field(*lower, {"ranks", "nodes"}) || !bound_order || bound_order->size() != k || !n)
      return "\"lower_end\" is null or {\"ranks\": an order of length " + std::to_string(k) + ", \"nodes\": N}";
    if (*n > limits.node_budget)
      return "the lower end's bound asks for more than " + std::to_string(limits.node_budget) +
             " nodes of search, more than a bracket needs";
    nodes = n->get_ui();
  }
  auto witnesses = read_bracket_witnesses(json.member("witnesses"), k, threads, limits.stop);
  if (auto* why = std::get_if<std::string>(&witnesses)) return *why;

  // The census to its reach, run again.
  if (!census_to->value().fits_ulong_p() || census_to->value().get_ui() > limits.census_limit)
    return "its census reaches " + short_number(census_to->value()) + ", past the " +
           std::to_string(limits.census_limit) + " to which a census is run again here";
  std::optional<std::vector<std::uint64_t>> const first_ends =
      census_to->value() < k ? std::optional(std::vector<std::uint64_t>(patterns_of_length(k).size(), 0))
                             : census_first_ends(census_to->value().get_ui(), k, threads, limits.stop);
  if (!first_ends) return std::string("stopped");
  CensusAtlas atlas{census_to->value(), {}};
  for (Ranks const& ranks : patterns_of_length(k)) {
    std::uint64_t const end = first_ends->at(lexicographic_index(ranks));
    atlas.first[ranks] = end == 0 ? std::nullopt : std::optional<mpz_class>(end);
  }

  // Only the lower end's order is searched again; the others' bounds count as 0.
  BoundsTable bounds;
  bounds.patterns = patterns_of_length(k);
  bounds.bounds.resize(bounds.patterns.size());
  // From length 7 on it is bounded as --bracket bounded it: from the
  // census's reach, in certified logarithms too (the supply of primes to
  // 2^32 made again, 10 s), and from its two restrictions.
  if (bound_order && k >= log_bounds_from) {
    bounds.bounds[lexicographic_index(*bound_order)] =
        proven_bounds({.patterns = {*bound_order}, .reaches = {census_to->value()}, .node_limit = nodes}, primes,
                      {.threads = threads, .stop = limits.stop})
            .bounds.front();
    if (limits.stop && limits.stop->load()) return std::string("stopped");
  } else if (bound_order) {
    bounds.bounds[lexicographic_index(*bound_order)] =
        pattern_bound(*bound_order, primes, nodes, std::nullopt, limits.stop);
    if (limits.stop && limits.stop->load()) return std::string("stopped");
  }
  std::map<Ranks, Witness> usable; // witnesses of the orders the census does not see
  for (auto& [ranks, w] : std::get<std::map<Ranks, Witness>>(witnesses)) {
    if (atlas.first.at(ranks)) return pattern_text(ranks) + " has a first end in the census; it needs no witness";
    usable.emplace(ranks, std::move(w));
  }
  // The upper ends by the sieve, each design proven again (the supply of
  // primes to 2^32 made again, 2 s), each of an order with neither a first
  // end nor a witness.
  std::map<Ranks, SieveUpperEnd> sieved;
  if (JsonValue const* designs = json.member("upper_ends")) {
    auto const* items = std::get_if<JsonValue::Array>(&designs->value);
    if (!items) return std::string("\"upper_ends\" is a list of designs");
    if (!items->empty()) {
      SieveSupply const supply = upper_end_supply(k, threads);
      for (JsonValue const& item : *items) {
        auto end = proven_design(item, k, supply);
        if (auto* why = std::get_if<std::string>(&end)) return *why;
        SieveUpperEnd& proven_end = std::get<SieveUpperEnd>(end);
        Ranks const ranks = proven_end.design.ranks;
        if (atlas.first.at(ranks) || usable.count(ranks) || sieved.count(ranks))
          return pattern_text(ranks) + " has a first end, a witness or another design; it needs no upper end by the "
                                       "sieve";
        sieved.emplace(ranks, std::move(proven_end));
      }
    }
  }
  Bracket proven = make_bracket(atlas, bounds, usable, nodes, sieved);
  if (std::optional<std::string> why = crossed(proven)) return *why;
  if (std::optional<std::string> why = compare_orders(claimed, proven, *at_least)) return *why;
  LowerEnd const proven_lower{proven.cutoff_at_least, proven.cutoff_power_of_ten};
  if (exceeds(*at_least, proven_lower))
    return "the census and the lower end's bound prove a lower end of " + text_of(proven_lower) + ", not the " +
           text_of(*at_least) + " claimed";
  if (at_most->first != proven.cutoff_at_most || at_most->second != proven.cutoff_at_most_power_of_ten)
    return std::string(proven.upper_ends.empty() ? "the first ends and witnesses"
                                                 : "the first ends, witnesses and upper ends by the sieve") +
           " give an upper end of " +
           (proven.cutoff_at_most                    ? short_number(*proven.cutoff_at_most)
            : proven.cutoff_at_most_power_of_ten > 0 ? "10^" + std::to_string(proven.cutoff_at_most_power_of_ten)
                                                     : std::string("none")) +
           ", not the one claimed";
  proven.cutoff_at_least = at_least->exact; // what is claimed, and proven
  proven.cutoff_power_of_ten = at_least->power_of_ten;
  return proven;
}

} // namespace frontier
