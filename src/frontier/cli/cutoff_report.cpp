// The certificate of a length's first cutoff: printed as text or JSON, and
// read back and checked claim by claim without any search.
#include "cutoff_report.hpp"

#include "bounds_table.hpp"
#include "inputs.hpp"
#include "options.hpp"
#include "thirds.hpp"
#include "witness_report.hpp"

#include <algorithm>

namespace frontier {

namespace {

// Prints a cutoff certificate as text or JSON, and rebuilds one from parsed JSON by recomputing
// what the file claims. check_certificate fills a CutoffCertificate in stages and returns a
// message at the first claim that fails. The stages depend on each other: the anchors need the
// denominator of the costly orders, and the search for open blocks needs both. conclude then
// derives the cutoff from the blocks gathered, and that result is compared with the claimed one.
constexpr std::uint32_t sieve_limit = 65536;

// Keeps the order of `primes`: of the primes up to 1000000, the 6542 up to 65521 remain. A
// different limit could change which blocks the bounds leave open, and so which ones a certificate
// has to factor.
std::vector<std::uint32_t> sieve_primes_of(std::vector<std::uint32_t> const& primes) {
  std::vector<std::uint32_t> sieve;
  for (std::uint32_t p : primes)
    if (p <= sieve_limit) sieve.push_back(p);
  return sieve;
}

// The digits go out as a JSON string because readers that hold numbers as doubles lose digits past
// 2^53. An empty value becomes a bare null, which `number` in check_certificate reads back as
// empty.
std::string quoted(std::optional<mpz_class> const& n) {
  if (!n) return "null";
  std::string text = "\"";
  text += n->get_str();
  text += '"';
  return text;
}

std::string pairs_json(std::vector<ForcedPair> const& pairs) {
  std::string json = "[";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) json += ", ";
    json += '[';
    json += std::to_string(pairs[i].alignment);
    json += ", ";
    json += std::to_string(pairs[i].low);
    json += ", ";
    json += std::to_string(pairs[i].high);
    json += ']';
  }
  return json + "]";
}

// The pointers must be non-null and stay valid during the call; an empty list gives [].
std::string witnesses_json(std::vector<Witness const*> const& list) {
  std::string json = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) json += ",\n  ";
    json += witness_json(*list[i]);
  }
  return json + "]";
}

} // namespace

// Works only from the blocks already in `c` and overwrites earlier conclusions. With costly orders
// first at 100 and 250 and the others seen by 90 and 240, the cutoff is 250. If one of the others
// is only known at 300, there is no exact cutoff, just at least 250 and at most 300. If a costly
// order has no block by a reach of 1000, the lower end is 1001 and the upper end stays empty.
void conclude(CutoffCertificate& c) {
  c.cutoff.reset();
  c.at_most.reset();
  mpz_class last_first = 0;
  bool every_first = true;
  for (auto const& [ranks, pairs] : c.costly.orders) {
    auto const first = c.blocks.first.find(ranks);
    if (first == c.blocks.first.end())
      every_first = false;
    else
      last_first = std::max(last_first, first->second.end);
  }
  mpz_class last_other = 0;
  bool every_other = true;
  for (Ranks const& ranks : patterns_of_length(c.length)) {
    // Costly orders were counted in the loop above, so a block listed for one of them in `others`
    // has no effect on the conclusion.
    if (c.costly.orders.count(ranks)) continue;
    auto const other = c.others.find(ranks);
    if (other == c.others.end())
      every_other = false;
    else
      last_other = std::max(last_other, other->second.end);
  }
  // A costly order without a first block by the reach first occurs after it.
  c.at_least = every_first ? last_first : mpz_class(c.blocks.reach + 1);
  // The ends in `others` are only known occurrences, not first ones, so they can raise the upper
  // end but never the lower. The cutoff is exact when they all lie at or before the last costly
  // first block: every order has then occurred by that end, and one had not occurred before it.
  if (every_first && every_other && last_other <= last_first) c.cutoff = last_first;
  if (every_first && every_other) c.at_most = std::max(last_first, last_other);
}

std::string cutoff_text(CutoffCertificate const& c) {
  std::string text = "the first cutoff of length ";
  text += std::to_string(c.length);
  if (c.cutoff) {
    text += " is ";
    text += c.cutoff->get_str();
  } else {
    text += " is at least ";
    text += c.at_least.get_str();
    text += " and at most ";
    text += c.at_most ? c.at_most->get_str() : std::string("unknown");
  }
  text += '\n';
  for (auto const& [ranks, pairs] : c.costly.orders) {
    auto const first = c.blocks.first.find(ranks);
    // A costly order without a first block is reported as absent up to the reach, the only range
    // that was examined.
    if (first == c.blocks.first.end()) {
      text += pattern_text(ranks);
      text += " none by ";
      text += c.blocks.reach.get_str();
      text += '\n';
      continue;
    }
    std::string block = witness_text(first->second);
    // Relies on witness_text containing " at " after the pattern. Without it, find returns npos
    // and replace throws std::out_of_range.
    text += block.replace(block.find(" at "), 4, " first at ");
  }
  for (auto const& [ranks, witness] : c.others) {
    text += pattern_text(ranks);
    text += " occurs by ";
    text += witness.end.get_str();
    text += '\n';
  }
  return text;
}

// The keys and value shapes written here are those check_certificate reads, so the two must change
// together.
std::string cutoff_json(CutoffCertificate const& c) {
  std::string json =
      "{\"length\": " + std::to_string(c.length) + ", \"denominator\": " + std::to_string(c.costly.denominator);
  json += ", \"cutoff\": " + quoted(c.cutoff);
  json += ", \"cutoff_at_least\": " + quoted(c.at_least);
  json += ", \"cutoff_at_most\": " + quoted(c.at_most);
  json += ",\n \"reach\": " + quoted(c.blocks.reach);
  json += ", \"anchors\": [";
  for (std::size_t i = 0; i < c.blocks.anchors.size(); ++i) {
    if (i > 0) json += ", ";
    json += quoted(c.blocks.anchors[i]);
  }
  json += "],\n \"costly\": [";
  // A map has no index to test, so this flag puts the separator before each entry but the first.
  bool first_entry = true;
  for (auto const& [ranks, pairs] : c.costly.orders) {
    if (!first_entry) json += ",\n  ";
    first_entry = false;
    json += "{\"ranks\": " + pattern_text(ranks) + ", \"pairs\": " + pairs_json(pairs) + ", \"first\": ";
    auto const first = c.blocks.first.find(ranks);
    json += first == c.blocks.first.end() ? std::string("null") : witness_json(first->second);
    json += "}";
  }
  // These lists point into `c`, which stays unchanged while they are in use; no witness is copied.
  std::vector<Witness const*> factored, others;
  for (Witness const& w : c.blocks.factored) factored.push_back(&w);
  for (auto const& [ranks, w] : c.others) others.push_back(&w);
  json += "],\n \"factored\": " + witnesses_json(factored);
  json += ",\n \"others\": " + witnesses_json(others);
  json += "}\n";
  return json;
}

std::variant<CutoffCertificate, std::string> check_certificate(JsonValue const& json,
                                                               std::vector<std::uint32_t> const& primes) {
  CutoffCertificate c;
  // Accepts a JSON number or a string, provided it is 1 to 100000 decimal digits. A sign, a
  // fraction or an exponent gives nothing, as do null and a missing member, so -3 and 1e6 are both
  // refused.
  auto number = [](JsonValue const* value) -> std::optional<mpz_class> {
    if (!value) return std::nullopt;
    std::string text;
    if (auto const* n = std::get_if<JsonValue::Number>(&value->value))
      text = n->text;
    else if (auto const* s = std::get_if<std::string>(&value->value))
      text = *s;
    if (text.empty() || text.size() > 100000 || text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return mpz_class(text);
  };
  auto array = [](JsonValue const* value) { return value ? std::get_if<JsonValue::Array>(&value->value) : nullptr; };
  std::optional<mpz_class> const length = number(json.member("length"));
  std::optional<mpz_class> const denominator = number(json.member("denominator"));
  std::optional<mpz_class> const reach = number(json.member("reach"));
  auto const* anchors = array(json.member("anchors"));
  auto const* costly = array(json.member("costly"));
  auto const* factored = array(json.member("factored"));
  auto const* others = array(json.member("others"));
  // The range test comes before get_ui, so the conversion cannot truncate. A document that is not
  // an object also ends here, because member then returns null for each name.
  if (!length || *length < 2 || *length > 8 || !denominator || !reach || !anchors || !costly || !factored || !others)
    return std::string("it is not a certificate of orvane-frontier --cutoff --json");
  c.length = length->get_ui();
  std::size_t const k = c.length;

  // The forced pairs: recomputed, they must be the ones claimed.
  c.costly = costly_orders(k);
  // The anchors are listed from the recomputed denominator, so a differing claim has to stop the
  // check before that.
  if (c.costly.denominator != *denominator)
    return "the costly orders of length " + std::to_string(k) + " force an anchor below 1/" +
           std::to_string(c.costly.denominator) + ", not 1/" + denominator->get_str();
  if (costly->size() != c.costly.orders.size())
    return "there are " + std::to_string(c.costly.orders.size()) + " costly orders, not " +
           std::to_string(costly->size());
  std::map<Ranks, std::optional<Witness>> claimed_first;
  for (JsonValue const& entry : *costly) {
    // A missing "first" is treated like null: the claim that the order has no block by the reach.
    // The claim is only stored here, since it can be tested only after the open blocks are known.
    auto parsed = read_witness(entry.member("first") ? *entry.member("first") : JsonValue{nullptr}, true);
    std::optional<Ranks> ranks = read_ranks(entry.member("ranks"));
    if (!ranks || !c.costly.orders.count(*ranks)) return std::string("a costly order is not one that forces an anchor");
    if (auto* why = std::get_if<std::string>(&parsed)) return *why;
    claimed_first[*ranks] = std::get<std::optional<Witness>>(parsed);
  }

  // The anchors: listed again, exactly.
  c.blocks.reach = *reach;
  // The reach comes from the file, so the listing can be refused as too large; that is a failed
  // check, not an empty list.
  std::optional<std::vector<mpz_class>> const all = anchors_up_to(*reach, k, c.costly.denominator, primes);
  if (!all) return std::string("too many anchors to list");
  std::vector<mpz_class> listed;
  for (JsonValue const& anchor : *anchors) {
    std::optional<mpz_class> const y = number(&anchor);
    if (!y) return std::string("an anchor is not a whole number");
    listed.push_back(*y);
  }
  // The comparison covers order as well as values, so the same anchors in another order do not
  // match.
  if (listed != *all)
    return "the anchors up to " + reach->get_str() + " are " + std::to_string(all->size()) + " numbers, not the " +
           std::to_string(listed.size()) + " listed";
  c.blocks.anchors = listed;

  // Every block the bounds leave open must be among the factored ones, each verified.
  std::map<mpz_class, Witness> by_end;
  for (JsonValue const& item : *factored) {
    auto parsed = read_witness(item, false);
    if (auto* why = std::get_if<std::string>(&parsed)) return *why;
    // With `may_be_null` false, read_witness yields either a message or a witness, which is why
    // the optional is dereferenced without a test.
    Witness const& w = *std::get<std::optional<Witness>>(parsed);
    // emplace keeps the earlier witness when two share an end, while `factored` keeps both.
    by_end.emplace(w.end, w);
    c.blocks.factored.push_back(w);
  }
  // The blocks to account for come from the bounds, not from the file. A factored block that the
  // bounds already rule out does no harm, but an open one that is absent from by_end fails the
  // check.
  for (mpz_class const& end :
       open_blocks(k, c.costly, c.blocks.anchors, *reach, sieve_primes_of(primes), c.blocks.blocks)) {
    auto const block = by_end.find(end);
    if (block == by_end.end())
      return "the block ending at " + end.get_str() + " is not ruled out by the bounds and not factored";
    // Only the first open block met for each costly order is kept, so calling it the order's first
    // block depends on open_blocks giving its ends in ascending order.
    if (c.costly.orders.count(block->second.ranks) && !c.blocks.first.count(block->second.ranks))
      c.blocks.first.emplace(block->second.ranks, block->second);
  }
  for (auto const& [ranks, first] : claimed_first) {
    auto const found = c.blocks.first.find(ranks);
    // With no block found, the claim must be null; with one found, the claim must be present and
    // end at the same number.
    bool const same = found == c.blocks.first.end() ? !first : first && first->end == found->second.end;
    if (!same)
      return "the first block of " + pattern_text(ranks) + " is " +
             (found == c.blocks.first.end() ? std::string("not by the reach") : "at " + found->second.end.get_str());
  }

  for (JsonValue const& item : *others) {
    auto parsed = read_witness(item, false);
    if (auto* why = std::get_if<std::string>(&parsed)) return *why;
    Witness const& w = *std::get<std::optional<Witness>>(parsed);
    auto const have = c.others.find(w.ranks);
    // When an order is listed several times, the least end wins, which gives conclude the tightest
    // upper end.
    if (have == c.others.end() || w.end < have->second.end) c.others[w.ranks] = w;
  }
  conclude(c);
  std::optional<mpz_class> const cutoff = number(json.member("cutoff"));
  // Two empty optionals compare equal, so a null cutoff is accepted exactly when conclude finds
  // none.
  if (cutoff != c.cutoff)
    return std::string("the blocks give ") +
           (c.cutoff ? "the first cutoff " + c.cutoff->get_str() : std::string("no exact first cutoff")) +
           ", not the one claimed";
  return c;
}

} // namespace frontier
