// The table of bounds as lines of text or as one JSON object; integers that
// may pass 2^53 are JSON strings of decimal digits.
#include "report.hpp"

#include "pattern_text.hpp"

#include <cstdio>

namespace frontier {

namespace {

std::string json_string(std::string const& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

} // namespace

std::string bound_line(Ranks const& ranks, PatternBound const& bound) {
  // A positive power of ten takes the place of `below`, and brings its own reason with it.
  if (bound.power_of_ten > 0)
    return pattern_text(ranks) + " none below 10^" + std::to_string(bound.power_of_ten) + ": " + bound.power_reason +
           "\n";
  return pattern_text(ranks) + " none below " + bound.below.get_str() + ": " + bound.reason + "\n";
}

std::string cutoff_bound_line(BoundsTable const& table) {
  // Without this return, front() below would be called on an empty vector.
  if (table.patterns.empty()) return "";
  if (table.cutoff_power_of_ten > 0)
    return "the first cutoff of length " + std::to_string(table.patterns.front().size()) + " is at least 10^" +
           std::to_string(table.cutoff_power_of_ten) + ", the bound of " +
           pattern_text(table.patterns[table.cutoff_pattern]) + "\n";
  return "the first cutoff of length " + std::to_string(table.patterns.front().size()) + " is at least " +
         table.cutoff_at_least.get_str() + "\n";
}

std::string bounds_text(BoundsTable const& table, bool whole_length) {
  std::string text;
  // Patterns and bounds are parallel: bounds[i] belongs to patterns[i], so the table needs a bound
  // for each pattern.
  for (std::size_t i = 0; i < table.patterns.size(); ++i) text += bound_line(table.patterns[i], table.bounds[i]);
  if (whole_length) text += cutoff_bound_line(table);
  return text;
}

// `below` and its reason are written even when there is a power of ten, whereas bound_line prints
// one or the other. No newline is added, so the caller decides how objects are separated.
std::string bound_json(Ranks const& ranks, PatternBound const& bound) {
  std::string json;
  json += "{\"ranks\": ";
  // The ranks go in unquoted because their text form, "[r0, ...]", already reads as a JSON array.
  json += pattern_text(ranks);
  json += ", \"below\": \"";
  json += bound.below.get_str();
  json += "\", \"reason\": ";
  json += json_string(bound.reason);
  if (bound.power_of_ten > 0) {
    json += ", \"power_of_ten\": " + std::to_string(bound.power_of_ten);
    json += ", \"power_reason\": " + json_string(bound.power_reason);
  }
  json += "}";
  return json;
}

std::string bounds_json(BoundsTable const& table, bool whole_length) {
  // All patterns are taken to have the first one's length; an empty table gives length 0, an empty
  // list and a null cutoff.
  std::size_t const k = table.patterns.empty() ? 0 : table.patterns.front().size();
  std::string json = "{\"length\": " + std::to_string(k) + ", \"patterns\": [";
  for (std::size_t i = 0; i < table.patterns.size(); ++i) {
    if (i > 0) json += ", ";
    json += bound_json(table.patterns[i], table.bounds[i]);
  }
  json += "], \"cutoff_at_least\": ";
  if (whole_length && !table.patterns.empty()) {
    json += "\"";
    // The string holds either plain digits or a form such as "10^40", so a reader has to accept
    // both.
    json += table.cutoff_power_of_ten > 0 ? "10^" + std::to_string(table.cutoff_power_of_ten)
                                          : table.cutoff_at_least.get_str();
    json += "\", \"cutoff_pattern\": ";
    json += pattern_text(table.patterns[table.cutoff_pattern]);
  } else {
    json += "null";
  }
  json += "}\n";
  return json;
}

} // namespace frontier
