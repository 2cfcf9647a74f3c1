// The certificate of a length's first cutoff, printed as text or as JSON
// (every big integer a string of decimal digits).
#include "cutoff_report.hpp"

#include "bounds_table.hpp"
#include "inputs.hpp"
#include "pattern_bound.hpp"
#include "pattern_text.hpp"
#include "witness_report.hpp"

#include <algorithm>

namespace frontier {

namespace {

// Turns a finished CutoffCertificate into strings and computes no new claim on the way.
// cutoff_text gives one line of conclusion and then the blocks behind it, while cutoff_json also
// writes out the evidence: forced pairs, bounds, anchors and factored blocks. Both look each
// costly order up in blocks.first, and an order missing there has no block within the reach. The
// JSON is built by plain concatenation through small helpers, and big integers pass through quotes
// so that a reader of JSON numbers cannot round them.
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

// Each bound becomes a triple with only the big integer quoted: alignment 3, below 1000 and 12
// nodes give [3, "1000", 12].
std::string bounds_json(std::vector<AlignmentBound> const& bounds) {
  std::string json = "[";
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    if (i > 0) json += ", ";
    json += '[';
    json += std::to_string(bounds[i].alignment);
    json += ", \"";
    json += bounds[i].below.get_str();
    json += "\", ";
    json += std::to_string(bounds[i].nodes);
    json += ']';
  }
  return json + "]";
}

// Takes pointers so that witnesses kept in a list and witnesses kept as map values print through
// the same code. Each pointer must be non-null and outlive the call.
std::string witnesses_json(std::vector<Witness const*> const& list) {
  std::string json = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) json += ",\n  ";
    json += witness_json(*list[i]);
  }
  return json + "]";
}

} // namespace

std::string cutoff_text(CutoffCertificate const& c) {
  std::string text = "the first cutoff of length ";
  text += std::to_string(c.length);
  // Without an exact cutoff the text gives a bracket, whose lower end is always there but whose
  // upper end may be unknown.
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
  for (auto const& [ranks, anchoring] : c.costly.orders) {
    auto const first = c.blocks.first.find(ranks);
    if (first == c.blocks.first.end()) {
      text += pattern_text(ranks);
      text += " none by ";
      text += c.blocks.reach.get_str();
      text += '\n';
      continue;
    }
    std::string block = witness_text(first->second);
    // Only the first " at " is replaced, and 4 is its length. witness_text must contain it:
    // otherwise find gives npos and replace throws std::out_of_range. No newline is added here,
    // unlike in the loops below.
    text += block.replace(block.find(" at "), 4, " first at ");
  }
  for (auto const& [ranks, witness] : c.census) {
    text += pattern_text(ranks);
    text += " first at ";
    text += witness.end.get_str();
    text += " (census)\n";
  }
  for (auto const& [ranks, witness] : c.others) {
    text += pattern_text(ranks);
    text += " occurs by ";
    text += witness.end.get_str();
    text += '\n';
  }
  return text;
}

std::string cutoff_json(CutoffCertificate const& c) {
  std::string json =
      "{\"length\": " + std::to_string(c.length) + ", \"denominator\": " + std::to_string(c.costly.denominator);
  json += ", \"cutoff\": " + quoted(c.cutoff);
  if (!c.cutoff) { // a bracket, not a certificate: --check refuses it
    json += ", \"cutoff_at_least\": " + quoted(c.at_least);
    json += ", \"lower\": " + quoted(c.lower);
    json += ", \"cutoff_at_most\": " + quoted(c.at_most);
  }
  json += ",\n \"reach\": " + quoted(c.blocks.reach);
  json += ", \"anchors\": [";
  for (std::size_t i = 0; i < c.blocks.anchors.size(); ++i) {
    if (i > 0) json += ", ";
    json += quoted(c.blocks.anchors[i]);
  }
  json += "],\n \"costly\": [";
  // The loop over the orders has no index, so this flag keeps the comma off the first entry.
  bool first_entry = true;
  for (auto const& [ranks, anchoring] : c.costly.orders) {
    if (!first_entry) json += ",\n  ";
    first_entry = false;
    json += "{\"ranks\": ";
    json += pattern_text(ranks);
    json += ", \"pairs\": ";
    json += pairs_json(anchoring.pairs);
    json += ", \"bounds\": ";
    json += bounds_json(anchoring.bounds);
    json += ", \"first\": ";
    auto const first = c.blocks.first.find(ranks);
    json += first == c.blocks.first.end() ? std::string("null") : witness_json(first->second);
    json += "}";
  }
  // These hold addresses of witnesses inside c, not copies, which is sound because c stays
  // unchanged until the string is built.
  std::vector<Witness const*> factored, census, others;
  for (Witness const& w : c.blocks.factored) factored.push_back(&w);
  for (auto const& [ranks, w] : c.census) census.push_back(&w);
  for (auto const& [ranks, w] : c.others) others.push_back(&w);
  json += "],\n \"factored\": " + witnesses_json(factored);
  json += ",\n \"census_to\": " + quoted(c.census_to);
  json += ", \"census\": " + witnesses_json(census);
  json += ",\n \"others\": " + witnesses_json(others);
  json += "}\n";
  return json;
}

} // namespace frontier
