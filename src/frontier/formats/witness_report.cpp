// Witnesses as text and as JSON: every member with its factorisation and its
// totient, big integers as decimal digits (JSON strings); a sieved witness in
// JSON as its end and sieving bound alone, from which a reader derives its
// members again (a tenth of the size, and nothing taken on trust).
#include "witness_report.hpp"

#include "pattern_text.hpp"

namespace frontier {

namespace {

std::string factorisation(FactoredMember const& member) {
  std::string text;
  for (auto const& [p, a] : member.factors) {
    if (!text.empty()) text += " · ";
    text += p.get_str();
    if (a > 1) {
      text += '^';
      text += std::to_string(a);
    }
  }
  return text.empty() ? "1" : text;
}

} // namespace

std::string witness_text(Witness const& witness) {
  std::string text = pattern_text(witness.ranks);
  text += " at ";
  text += witness.end.get_str();
  text += '\n';
  for (FactoredMember const& member : witness.members) {
    text += "  ";
    text += member.value.get_str();
    text += " = ";
    text += factorisation(member);
    if (member.sieved_to != 0) {
      text += " · r, r of ";
      text += std::to_string(member.rest.get_str().size());
      text += " digits with no prime factor up to ";
      text += std::to_string(member.sieved_to);
      text += '\n';
      continue;
    }
    text += ", φ = ";
    text += member.phi.get_str();
    text += '\n';
  }
  return text;
}

std::string witness_json(Witness const& witness) {
  std::string json = "{\"ranks\": ";
  json += witness.ranks.empty() ? std::string("null") : pattern_text(witness.ranks); // null: a tie
  json += ", \"end\": \"";
  json += witness.end.get_str();
  if (std::uint64_t const B = sieved_bound(witness); B != 0) { // the members are derived again from end and B
    json += "\", \"sieved_to\": ";
    json += std::to_string(B);
    json += "}";
    return json;
  }
  json += "\", \"members\": [";
  for (std::size_t i = 0; i < witness.members.size(); ++i) {
    FactoredMember const& member = witness.members[i];
    if (i > 0) json += ", ";
    json += "{\"value\": \"";
    json += member.value.get_str();
    json += "\", \"factors\": [";
    for (std::size_t j = 0; j < member.factors.size(); ++j) {
      if (j > 0) json += ", ";
      json += "[\"";
      json += member.factors[j].first.get_str();
      json += "\", ";
      json += std::to_string(member.factors[j].second);
      json += "]";
    }
    if (member.sieved_to != 0) { // the rest is value / ∏ p^a
      json += "], \"sieved_to\": ";
      json += std::to_string(member.sieved_to);
      json += "}";
      continue;
    }
    json += "], \"phi\": \"";
    json += member.phi.get_str();
    json += "\"}";
  }
  json += "]}";
  return json;
}

std::string no_witness_json(Ranks const& ranks) {
  std::string json = "{\"ranks\": ";
  json += pattern_text(ranks);
  json += ", \"end\": null, \"members\": []}";
  return json;
}

std::string search_summary(Ranks const& ranks, SearchResult const& result, double seconds,
                           std::optional<std::string> const& below) {
  std::string text = pattern_text(ranks);
  text += " no block found";
  if (below) {
    text += " below ";
    text += *below;
  }
  if (result.timed_out) {
    text += " in ";
    text += std::to_string(static_cast<long long>(seconds));
    text += " s";
  }
  text += ": ";
  text += std::to_string(result.designs_scanned);
  text += " scans of ";
  text += std::to_string(result.designs);
  text += " residue classes, ";
  text += std::to_string(result.blocks_scanned);
  text += " blocks sieved, ";
  text += std::to_string(result.blocks_factored);
  text += " factored\n";
  return text;
}

} // namespace frontier
