// The bracket of a length's first cutoff as text, a line a pattern ("first
// at E" where the census saw it or its bound meets its witness) and the
// cutoff's two ends last, numbers past 60 digits short; and as one JSON
// object with every number whole, which is also a certificate of the bracket:
// the order and node budget of the bound that is its lower end, and the
// witness of each order the census did not see (docs/certificate.md).
#include "bracket_report.hpp"

#include "number_text.hpp"
#include "pattern_text.hpp"
#include "witness_report.hpp"

namespace frontier {

std::string bracket_text(Bracket const& bracket) {
  std::string text;
  for (Bracket::Entry const& entry : bracket.entries) {
    text += pattern_text(entry.ranks);
    if (entry.first) {
      text += " first at ";
      text += short_number(*entry.first);
    } else if (entry.at_most && *entry.at_most == entry.at_least) { // its bound meets its witness
      text += " first at ";
      text += short_number(entry.at_least);
    } else {
      text += " at least ";
      text += short_number(entry.at_least);
      if (entry.at_most) {
        text += ", at most ";
        text += short_number(*entry.at_most);
      } else {
        text += ", no witness known";
      }
    }
    text += '\n';
  }
  text += "the first cutoff of length ";
  text += std::to_string(bracket.length);
  text += " is at least ";
  text += short_number(bracket.cutoff_at_least);
  text += " and at most ";
  text += bracket.cutoff_at_most ? short_number(*bracket.cutoff_at_most) : std::string("unknown");
  text += '\n';
  return text;
}

std::string bracket_json(Bracket const& bracket) {
  auto quoted = [](std::optional<mpz_class> const& n) {
    if (!n) return std::string("null");
    std::string text = "\"";
    text += n->get_str();
    text += '"';
    return text;
  };
  std::string json = "{\"length\": " + std::to_string(bracket.length);
  json += ", \"census_to\": \"";
  json += bracket.census_to.get_str();
  json += "\", \"patterns\": [";
  for (std::size_t i = 0; i < bracket.entries.size(); ++i) {
    Bracket::Entry const& entry = bracket.entries[i];
    if (i > 0) json += ", ";
    json += "{\"ranks\": ";
    json += pattern_text(entry.ranks);
    json += ", \"first\": ";
    json += quoted(entry.first);
    json += ", \"at_least\": ";
    json += quoted(entry.at_least);
    json += ", \"at_most\": ";
    json += quoted(entry.at_most);
    json += "}";
  }
  json += "], \"cutoff_at_least\": ";
  json += quoted(bracket.cutoff_at_least);
  json += ", \"cutoff_at_most\": ";
  json += quoted(bracket.cutoff_at_most);
  json += ",\n \"lower_end\": ";
  if (bracket.bound_order) {
    json += "{\"ranks\": ";
    json += pattern_text(*bracket.bound_order);
    json += ", \"nodes\": ";
    json += std::to_string(bracket.nodes);
    json += "}";
  } else {
    json += "null";
  }
  json += ",\n \"witnesses\": [";
  for (std::size_t i = 0; i < bracket.witnesses.size(); ++i) {
    json += i > 0 ? ",\n  " : "\n  ";
    json += witness_json(bracket.witnesses[i]);
  }
  json += bracket.witnesses.empty() ? "]}\n" : "\n ]}\n";
  return json;
}

} // namespace frontier
