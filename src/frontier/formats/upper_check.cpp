// Checking a table of upper ends by the sieve: its shape read strictly, then
// each order's design proven again from the supply and the constants of its
// own z and truncation (lemma 9 of docs/frontier.md), and the powers of ten
// compared with those proven.
#include "upper_check.hpp"

#include "bounds_table.hpp"
#include "inputs.hpp"
#include "pattern_text.hpp"
#include "sieve_upper.hpp"

#include <charconv>
#include <map>
#include <set>

namespace frontier {

namespace {

// Takes JSON claims of upper ends and accepts them only when a fresh proof gives the same
// exponent. Each entry passes through read_claim into a Claim; proven_design then proves a single
// one, while check_upper_table proves a whole length over one shared supply and keeps the largest
// exponent. The first failure ends the work and comes back as a message. Counts are compared with
// the 64-bit maximum before std::stoull, which would throw past it.
std::optional<std::uint64_t> count_of(JsonValue const* value) {
  std::optional<mpz_class> const n = whole_number(value, 20);
  if (!n || *n > mpz_class("18446744073709551615")) return std::nullopt;
  return std::stoull(n->get_str());
}

// "10^E" with E from 1 to 10^15.
std::optional<long> power_of_ten(JsonValue const* value) {
  auto const* text = value ? std::get_if<std::string>(&value->value) : nullptr;
  // Nineteen characters leave 16 digits for the exponent, enough for 10^15 and within a 64-bit
  // integer. A leading zero is refused, so each exponent has one spelling.
  if (!text || text->rfind("10^", 0) != 0 || text->size() < 4 || text->size() > 19 || (*text)[3] == '0') return {};
  long e = 0;
  auto const [end, error] = std::from_chars(text->data() + 3, text->data() + text->size(), e);
  // The end pointer must reach the end of the text, or "10^12x" would pass as 12.
  if (error != std::errc{} || end != text->data() + text->size() || e < 1 || e > 1000000000000000) return {};
  return e;
}

// One table entry as read, not yet proven. Without power_of_ten the design, z and truncation keep
// their defaults, so test it before using them.
struct Claim {
  Ranks ranks;
  std::optional<long> power_of_ten; // none: the table claims no end
  SieveDesign design;
  std::uint64_t z = 0;
  unsigned truncation = 0;
};

// Reads the shape of one entry and proves nothing. The ranks come first because every later
// message names the pattern by them. An entry has either two keys with a null end or all six.
std::variant<Claim, std::string> read_claim(JsonValue const& json, std::size_t k) {
  Claim claim;
  std::optional<Ranks> ranks = read_ranks(json.member("ranks"));
  if (!ranks || ranks->size() != k)
    return std::string("a pattern's \"ranks\" are not an order of length ") + std::to_string(k);
  claim.ranks = *ranks;
  std::string const name = pattern_text(claim.ranks);
  JsonValue const* end = json.member("upper_end");
  if (end && std::holds_alternative<std::nullptr_t>(end->value) && has_exactly(json, {"ranks", "upper_end"}))
    return claim;
  if (!has_exactly(json, {"ranks", "upper_end", "residue", "ranges", "z", "truncation"}))
    return name + ": the keys are \"ranks\", \"upper_end\", \"residue\", \"ranges\", \"z\" and \"truncation\"";
  claim.power_of_ten = power_of_ten(end);
  std::optional<std::uint64_t> const residue = count_of(json.member("residue"));
  std::optional<std::uint64_t> const z = count_of(json.member("z"));
  std::optional<std::uint64_t> const truncation = count_of(json.member("truncation"));
  // The limit on truncation also makes the later narrowing to unsigned lossless.
  if (!claim.power_of_ten || !residue || !z || !truncation || *truncation > 999)
    return name + ": \"upper_end\" is 10^E, \"residue\", \"z\" and \"truncation\" (at most 999) whole numbers";
  auto const* ranges = json.member("ranges") ? std::get_if<JsonValue::Array>(&json.member("ranges")->value) : nullptr;
  if (!ranges || ranges->size() != k) return name + ": \"ranges\" has one [after, through] a member";
  claim.design = {claim.ranks, static_cast<unsigned long>(*residue), {}};
  for (JsonValue const& range : *ranges) {
    auto const* pair = std::get_if<JsonValue::Array>(&range.value);
    // The size is tested before either element is touched; a range of another shape leaves both
    // counts empty and fails below.
    std::optional<std::uint64_t> const after = pair && pair->size() == 2 ? count_of(&(*pair)[0]) : std::nullopt;
    std::optional<std::uint64_t> const through = pair && pair->size() == 2 ? count_of(&(*pair)[1]) : std::nullopt;
    if (!after || !through) return name + ": \"ranges\" has one [after, through] a member";
    claim.design.ranges.push_back({*after, *through});
  }
  claim.z = *z;
  claim.truncation = static_cast<unsigned>(*truncation);
  return claim;
}

} // namespace

// Proves one entry outside a table. A null upper end is an error here, since there is nothing to
// prove, whereas check_upper_table accepts it.
std::variant<SieveUpperEnd, std::string> proven_design(JsonValue const& json, std::size_t k,
                                                       SieveSupply const& supply) {
  auto read = read_claim(json, k);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  Claim const& claim = std::get<Claim>(read);
  std::string const name = pattern_text(claim.ranks);
  if (!claim.power_of_ten) return name + ": its design has no upper end";
  std::optional<SieveConstants> const constants = sieve_constants(supply, claim.z, claim.truncation);
  if (!constants)
    return name + ": the sieve to z = " + std::to_string(claim.z) +
           " truncated at L = " + std::to_string(claim.truncation) + " proves no count";
  SieveVerdict verdict = prove_sieve_upper_end(claim.design, supply, *constants);
  if (!verdict.end) return name + ": " + verdict.error;
  // Equality is required both ways: a claim of 10^40 is refused when the proof gives 10^39,
  // although the larger end would follow from it.
  if (verdict.end->power_of_ten != *claim.power_of_ten)
    return name + ": its upper end 10^" + std::to_string(*claim.power_of_ten) + " is not the 10^" +
           std::to_string(verdict.end->power_of_ten) + " the check proves";
  return std::move(*verdict.end);
}

// Goes by the keys alone. A table of lower bounds also has "length" and "patterns", so the cutoff
// key tells the two apart.
bool is_upper_table(JsonValue const& json) {
  return json.member("patterns") && json.member("cutoff_at_most") && json.member("length") &&
         !json.member("cutoff_at_least");
}

std::variant<UpperCheck, std::string> check_upper_table(JsonValue const& json, unsigned threads) {
  // The later dereferences of json.member() rely on this check of the keys.
  if (!has_exactly(json, {"length", "patterns", "cutoff_at_most"}))
    return std::string("the keys of a table of upper ends are \"length\", \"patterns\" and \"cutoff_at_most\"");
  std::optional<std::uint64_t> const k = count_of(json.member("length"));
  // The length is bounded before the orders are listed, as their number is its factorial: 8 gives
  // 40320.
  if (!k || *k < 2 || *k > max_pattern_length) return "\"length\" is from 2 to " + std::to_string(max_pattern_length);
  auto const* patterns = std::get_if<JsonValue::Array>(&json.member("patterns")->value);
  std::vector<Ranks> const every = patterns_of_length(*k);
  if (!patterns || patterns->size() != every.size())
    return "\"patterns\" holds every order of length " + std::to_string(*k) + " once";
  SieveSupply const supply = upper_end_supply(*k, threads);
  // Constants depend on z and truncation once the supply is fixed, so orders sharing that pair
  // share one computation.
  std::map<std::pair<std::uint64_t, unsigned>, std::optional<SieveConstants>> constants;
  UpperCheck check;
  check.length = *k;
  bool every_end = true;
  for (std::size_t i = 0; i < every.size(); ++i) {
    auto read = read_claim((*patterns)[i], *k);
    if (auto* why = std::get_if<std::string>(&read)) return *why;
    Claim const& claim = std::get<Claim>(read);
    std::string const name = pattern_text(claim.ranks);
    // Comparing place by place, with the counts already equal, rules out a repeated or omitted
    // order.
    if (claim.ranks != every[i]) return name + ": the orders are not every order of the length in lexicographic order";
    if (!claim.power_of_ten) {
      every_end = false;
      // The other entries are still proven, so one null end does not excuse a wrong claim later.
      continue;
    }
    auto [at, fresh] = constants.try_emplace({claim.z, claim.truncation});
    if (fresh) at->second = sieve_constants(supply, claim.z, claim.truncation);
    if (!at->second)
      return name + ": the sieve to z = " + std::to_string(claim.z) +
             " truncated at L = " + std::to_string(claim.truncation) + " proves no count";
    SieveVerdict const verdict = prove_sieve_upper_end(claim.design, supply, *at->second);
    if (!verdict.end) return name + ": " + verdict.error;
    if (verdict.end->power_of_ten != *claim.power_of_ten)
      return name + ": its upper end 10^" + std::to_string(*claim.power_of_ten) + " is not the 10^" +
             std::to_string(verdict.end->power_of_ten) + " the check proves";
    // An empty order means no maximum yet. The comparison is strict, so with exponents 12, 15, 15
    // the second order is kept.
    if (check.order.empty() || check.power_of_ten < *claim.power_of_ten) {
      check.power_of_ten = *claim.power_of_ten;
      check.order = claim.ranks;
    }
  }
  JsonValue const* cutoff = json.member("cutoff_at_most");
  if (!every_end) {
    if (!std::holds_alternative<std::nullptr_t>(cutoff->value))
      return std::string("\"cutoff_at_most\" is null while an order has no upper end");
    // The largest end among some orders does not bound the whole length, so the partial maximum is
    // dropped; an empty order and exponent 0 report that there is none.
    check.order.clear();
    check.power_of_ten = 0;
    return check;
  }
  // Malformed text reads as an empty optional, which equals no exponent, so it is refused just as
  // a wrong power is.
  if (power_of_ten(cutoff) != check.power_of_ten)
    return "\"cutoff_at_most\" is not the largest upper end, 10^" + std::to_string(check.power_of_ten);
  return check;
}

} // namespace frontier
