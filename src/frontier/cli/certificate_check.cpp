// Checking a certificate of a length's first cutoff claim by claim, without
// any search: every block verified from its factors (primes proven again),
// the forced pairs recomputed from the residues, every residue's bound
// searched again, the anchors listed again, every block around an anchor
// either ruled out by exact bounds of φ or among the factored ones, the first
// blocks, and a block of every other order by the cutoff.
#include "cutoff_report.hpp"

#include "inputs.hpp"
#include "options.hpp"
#include "pattern_bound.hpp"

#include <algorithm>

namespace frontier {

// Returns the certificate rebuilt in `c`, or a text naming the first claim that fails; nothing
// after a failed claim is looked at. The order of the steps matters: the anchorings and the
// anchors decide which blocks stay open, the open blocks decide the first block of each costly
// order, and only then can the claimed first blocks be compared. `conclude` comes last because it
// works from what the earlier steps put in `c`.
std::variant<CutoffCertificate, std::string> check_certificate(JsonValue const& json,
                                                               std::vector<std::uint32_t> const& primes) {
  CutoffCertificate c;
  // Takes a JSON number or a string, so that values too long for a JSON reader's native numbers
  // can be quoted. A null pointer, which is what an absent member gives, yields nothing.
  auto number = [](JsonValue const* value) -> std::optional<mpz_class> {
    if (!value) return std::nullopt;
    std::string text;
    if (auto const* n = std::get_if<JsonValue::Number>(&value->value))
      text = n->text;
    else if (auto const* s = std::get_if<std::string>(&value->value))
      text = *s;
    // Digits only: "-5", "1.5" and "1e9" are all refused, so no value below is negative. The
    // length limit bounds the cost of converting a hostile or damaged file's text.
    if (text.empty() || text.size() > 100000 || text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return mpz_class(text);
  };
  // An absent member and one of another type both give null, so the callers need a single test.
  auto array = [](JsonValue const* value) { return value ? std::get_if<JsonValue::Array>(&value->value) : nullptr; };
  std::optional<mpz_class> const length = number(json.member("length"));
  std::optional<mpz_class> const denominator = number(json.member("denominator"));
  std::optional<mpz_class> const reach = number(json.member("reach"));
  auto const* anchors = array(json.member("anchors"));
  auto const* costly = array(json.member("costly"));
  auto const* factored = array(json.member("factored"));
  auto const* others = array(json.member("others"));
  if (!length || *length < 2 || *length > 8 || !denominator || !reach || !anchors || !costly || !factored || !others)
    return std::string("it is not a certificate of orvane-frontier --cutoff --json");
  c.length = length->get_ui();
  std::size_t const k = c.length;

  // Each costly order's anchoring: the forced pairs recomputed, and each
  // other residue's bound searched again and past the reach.
  c.costly.denominator = static_cast<unsigned>(denominator->get_ui());
  if (c.costly.denominator != 2 && c.costly.denominator != 3) return std::string("the denominator must be 2 or 3");
  // The first block each order claims, held back until the open blocks have been walked; an empty
  // value claims that there is none by the reach.
  std::map<Ranks, std::optional<Witness>> claimed_first;
  for (JsonValue const& entry : *costly) {
    std::optional<Ranks> ranks = read_ranks(entry.member("ranks"));
    auto const* pairs = array(entry.member("pairs"));
    auto const* bounds = array(entry.member("bounds"));
    if (!ranks || ranks->size() != k || !pairs || !bounds)
      return std::string("a costly order needs \"ranks\", \"pairs\" and \"bounds\"");
    std::vector<std::optional<ForcedPair>> const forced = forced_pairs(*ranks, c.costly.denominator);
    Anchoring anchoring;
    // One flag for each residue of m mod 6, shared by the pairs and the bounds, so a residue named
    // twice is refused whichever list repeats it.
    std::vector<bool> covered(6, false);
    for (JsonValue const& pair : *pairs) {
      auto const* p = std::get_if<JsonValue::Array>(&pair.value);
      std::optional<mpz_class> a = p && p->size() == 3 ? number(&(*p)[0]) : std::nullopt;
      // The test against 5 must come before the indexing, which it keeps in range.
      if (!a || *a > 5 || !forced[a->get_ui()] || covered[a->get_ui()])
        return "a forced pair of " + pattern_text(*ranks) + " is not one its residues force";
      covered[a->get_ui()] = true;
      // Only the residue is taken from the file's triple; the pair kept is the recomputed one.
      anchoring.pairs.push_back(*forced[a->get_ui()]);
    }
    for (JsonValue const& bound : *bounds) {
      auto const* b = std::get_if<JsonValue::Array>(&bound.value);
      std::optional<mpz_class> a = b && b->size() == 3 ? number(&(*b)[0]) : std::nullopt;
      std::optional<mpz_class> below = b && b->size() == 3 ? number(&(*b)[1]) : std::nullopt;
      std::optional<mpz_class> nodes = b && b->size() == 3 ? number(&(*b)[2]) : std::nullopt;
      // The node count must fit an unsigned long because get_ui would otherwise silently keep only
      // its low bits.
      if (!a || *a > 5 || covered[a->get_ui()] || !below || !nodes || !nodes->fits_ulong_p())
        return "a bound of " + pattern_text(*ranks) + " is not [residue, \"bound\", nodes]";
      covered[a->get_ui()] = true;
      // The file's node count is the limit of the new search, so the same search is repeated and
      // must end at the same bound.
      PatternBound const again = pattern_bound(*ranks, primes, nodes->get_ui(), static_cast<unsigned>(a->get_ui()));
      // The bound has to lie strictly past the reach: with a reach of 1000, a bound of 1000 fails
      // and 1001 passes.
      if (again.below != *below || !(again.below > *reach))
        return "the bound of " + pattern_text(*ranks) + " with m ≡ " + a->get_str() + " (mod 6) is " +
               again.below.get_str() + ", not " + below->get_str() + " past the reach";
      anchoring.bounds.push_back(AlignmentBound{static_cast<unsigned>(a->get_ui()), *below, nodes->get_ui()});
    }
    // Repeats were refused above, so six flags mean each residue is settled once, for example 0, 2
    // and 4 by pairs and 1, 3 and 5 by bounds.
    if (std::count(covered.begin(), covered.end(), true) != 6)
      return "the anchoring of " + pattern_text(*ranks) + " leaves a residue mod 6 uncovered";
    // A missing "first" is read as JSON null, the same as an explicit claim of no block.
    auto parsed = read_witness(entry.member("first") ? *entry.member("first") : JsonValue{nullptr}, true);
    if (auto* why = std::get_if<std::string>(&parsed)) return *why;
    claimed_first[*ranks] = std::get<std::optional<Witness>>(parsed);
    c.costly.orders[*ranks] = std::move(anchoring);
  }

  // The anchors: listed again, exactly.
  c.blocks.reach = *reach;
  std::optional<std::vector<mpz_class>> const all = anchors_up_to(*reach, k, c.costly.denominator, primes);
  if (!all) return std::string("too many anchors to list");
  std::vector<mpz_class> listed;
  for (JsonValue const& anchor : *anchors) {
    std::optional<mpz_class> const y = number(&anchor);
    if (!y) return std::string("an anchor is not a whole number");
    listed.push_back(*y);
  }
  // The vectors are compared element by element, so a missing, repeated or misplaced anchor fails
  // as a wrong one does.
  if (listed != *all)
    return "the anchors up to " + reach->get_str() + " are " + std::to_string(all->size()) + " numbers, not the " +
           std::to_string(listed.size()) + " listed";
  c.blocks.anchors = listed;

  // Every block the bounds leave open must be among the factored ones, each verified.
  std::map<mpz_class, Witness> by_end;
  // Indexed by end for the lookup below; if two entries share an end, emplace keeps the earlier
  // one in the index.
  for (JsonValue const& item : *factored) {
    auto parsed = read_witness(item, false);
    if (auto* why = std::get_if<std::string>(&parsed)) return *why;
    Witness const& w = *std::get<std::optional<Witness>>(parsed);
    by_end.emplace(w.end, w);
    c.blocks.factored.push_back(w);
  }
  for (mpz_class const& end :
       open_blocks(k, c.costly, c.blocks.anchors, *reach, sieve_primes_of(primes), c.blocks.blocks)) {
    auto const block = by_end.find(end);
    if (block == by_end.end())
      return "the block ending at " + end.get_str() + " is not ruled out by the bounds and not factored";
    // The first block met for an order stays, so this relies on open_blocks giving the ends in
    // increasing order. Orders that are not costly are passed over here.
    if (c.costly.orders.count(block->second.ranks) && !c.blocks.first.count(block->second.ranks))
      c.blocks.first.emplace(block->second.ranks, block->second);
  }
  for (auto const& [ranks, first] : claimed_first) {
    auto const found = c.blocks.first.find(ranks);
    // With no block found, the claim must be empty; with one found at 500, say, the claim must
    // exist and end at 500.
    bool const same = found == c.blocks.first.end() ? !first : first && first->end == found->second.end;
    if (!same)
      return "the first block of " + pattern_text(ranks) + " is " +
             (found == c.blocks.first.end() ? std::string("not by the reach") : "at " + found->second.end.get_str());
  }

  // The census's first blocks: verified as blocks; that they are first is
  // the census's claim (orvane, checked by quorvel), up to its reach.
  if (auto const* census = array(json.member("census"))) {
    std::optional<mpz_class> const census_to = number(json.member("census_to"));
    if (!census_to) return std::string("a census needs \"census_to\"");
    c.census_to = *census_to;
    for (JsonValue const& item : *census) {
      auto parsed = read_witness(item, false);
      if (auto* why = std::get_if<std::string>(&parsed)) return *why;
      Witness const& w = *std::get<std::optional<Witness>>(parsed);
      if (w.end > *census_to) return "a first block of the census ends past its reach: " + w.end.get_str();
      c.census[w.ranks] = w;
    }
  }
  for (JsonValue const& item : *others) {
    auto parsed = read_witness(item, false);
    if (auto* why = std::get_if<std::string>(&parsed)) return *why;
    Witness const& w = *std::get<std::optional<Witness>>(parsed);
    auto const have = c.others.find(w.ranks);
    // Several blocks of one order may be given and the least end wins: 900 followed by 700 leaves
    // 700, as does the reverse.
    if (have == c.others.end() || w.end < have->second.end) c.others[w.ranks] = w;
  }
  std::optional<mpz_class> const lower = number(json.member("lower"));
  c.lower = lower ? *lower : mpz_class(0);
  conclude(c);
  std::optional<mpz_class> const cutoff = number(json.member("cutoff"));
  if (!c.cutoff) return std::string("the certificate proves no exact first cutoff");
  // An absent or malformed "cutoff" is an empty optional, which never equals the value proven, so
  // it is refused here too.
  if (cutoff != c.cutoff)
    return std::string("the blocks give ") +
           (c.cutoff ? "the first cutoff " + c.cutoff->get_str() : std::string("no exact first cutoff")) +
           ", not the one claimed";
  return c;
}

} // namespace frontier
