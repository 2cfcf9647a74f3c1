// F(n) at any n, as text and as JSON: exactly where the known first cutoffs
// decide it, otherwise the range it lies in; then the first cutoffs it rests
// on (the longest length complete by n and the next), each end on its own
// line with where it comes from ("census", the certificate, a proven bound).
// The text shows numbers past 60 digits short, lower ends cut
// (4.431·10^1125) and upper ends rounded up (1.943·10^3494); the JSON has
// them whole, and a lower end in certified logarithms as its power of ten.
#include "f_at_report.hpp"

#include "number_text.hpp"

namespace frontier {

namespace {

// The lines of a length's first cutoff c_k: "  c4 = 185910725: census", or
// each end on its own line with its source, a lower end cut and an upper end
// rounded up when shown short.
std::string cutoff_lines(KnownCutoff const& c) {
  std::string const name = "  c" + std::to_string(c.length);
  if (c.at_most && *c.at_most == c.at_least) return name + " = " + short_number(c.at_least) + ": " + c.source + "\n";
  std::string const lower_end = tower_text(lower_end_of(c));
  std::string text = name + " ≥ " + lower_end + ": " + c.at_least_source + "\n";
  if (c.at_most) return text + name + " ≤ " + short_number_up(*c.at_most) + ": " + c.at_most_source + "\n";
  if (c.at_most_power_of_ten > 0)
    return text + name + " ≤ 10^" + std::to_string(c.at_most_power_of_ten) + ": " + c.at_most_source + "\n";
  return text + name + ": no upper end known (no block of every order of length " + std::to_string(c.length) +
         " is known)\n";
}

std::string quoted(mpz_class const& n) {
  std::string text = "\"";
  text += n.get_str();
  text += '"';
  return text;
}

} // namespace

std::string n_as_read(std::string const& typed, Tower const& n) {
  if (n.height == 0 && n.top.exponent == 0) return typed;
  std::string const exact = exact_tower_text(n);
  return exact.size() <= most_digits_shown ? exact : tower_text(n);
}

std::string f_at_text(std::string const& n, FAt const& f) {
  std::string text = "F(" + n + ")";
  if (f.at_most && *f.at_most == f.at_least)
    text += " = " + std::to_string(f.at_least);
  else if (f.at_most && *f.at_most == f.at_least + 1)
    text += " is " + std::to_string(f.at_least) + " or " + std::to_string(*f.at_most);
  else if (f.at_most)
    text += " is from " + std::to_string(f.at_least) + " to " + std::to_string(*f.at_most);
  else if (f.past_every_length)
    text += " is at least " + std::to_string(f.at_least) + " and below 5 log log log of it";
  else
    text += " is at least " + std::to_string(f.at_least);
  text += "\n";
  if (f.complete) text += cutoff_lines(*f.complete);
  if (f.next) text += cutoff_lines(*f.next);
  if (f.ruled_out && f.ruled_out != f.next) text += cutoff_lines(*f.ruled_out); // what sets the upper end
  if (f.past_every_length)
    text += "  c_k > e^(e^(e^(k/5))) for every k ≥ 15: lemma 11's corollary (past every length it is evaluated "
            "for, to 2^62)\n";
  if (f.every_length > 0)
    text += "  c" + std::to_string(f.every_length) + " ≥ " + tower_text(f.every_length_end) + ": " +
            every_length_source(f.every_length) + "\n";
  return text;
}

std::string every_length_source(std::uint64_t k) {
  return "lemma 11, the increasing order of length " + std::to_string(k) + " (its " + std::to_string((k - 1) / 2) +
         " odd members below an even one)";
}

std::string f_at_json(Tower const& n, FAt const& f, std::vector<KnownCutoff> const& known) {
  std::string json = "{\"n\": \"" + exact_tower_text(n) + "\", \"f\": ";
  json += f.at_most && *f.at_most == f.at_least ? std::to_string(f.at_least) : std::string("null");
  json += ", \"f_at_least\": " + std::to_string(f.at_least);
  json += ", \"f_at_most\": " + (f.at_most ? std::to_string(*f.at_most) : std::string("null"));
  if (f.past_every_length) json += ", \"f_below\": \"5 log log log n\"";
  json += ", \"cutoffs\": [";
  for (std::size_t i = 0; i < known.size(); ++i) {
    KnownCutoff const& c = known[i];
    if (i > 0) json += ", ";
    json += "{\"length\": " + std::to_string(c.length) + ", \"at_least\": " + quoted(c.at_least) +
            (c.at_least_power_of_ten > 0 ? ", \"at_least_power_of_ten\": " + std::to_string(c.at_least_power_of_ten)
                                         : std::string()) +
            (c.at_least_tower ? ", \"at_least_tower\": \"" + exact_tower_text(*c.at_least_tower) + "\""
                              : std::string()) +
            ", \"at_most\": " + (c.at_most ? quoted(*c.at_most) : std::string("null")) +
            (c.at_most_power_of_ten > 0 ? ", \"at_most_power_of_ten\": " + std::to_string(c.at_most_power_of_ten)
                                        : std::string()) +
            ", \"source\": \"" + c.source + "\"}";
  }
  json += "]";
  if (f.every_length > 0)
    json += ", \"every_length\": {\"length\": " + std::to_string(f.every_length) + ", \"at_least_tower\": \"" +
            exact_tower_text(f.every_length_end) + "\", \"source\": \"" + every_length_source(f.every_length) + "\"}";
  return json + "}\n";
}

} // namespace frontier
