// The lower ends of lengths 9 and beyond as lines and as JSON: the order of
// each length whose lemma-8 bound is largest among its candidates (with the
// groups of every round, so that a second program can replay the rounds
// without searching), and lemma 11's end of any length. Towers print as
// number_text prints them, cut, so that a line's end stays an end.
#include "lower_report.hpp"

#include "number_text.hpp"
#include "pattern_bound.hpp"
#include "pattern_text.hpp"

namespace frontier {

namespace {

std::string quoted(std::string const& text) { return "\"" + text + "\""; }

// x to two places, rounded down (or up).
std::string two_places(Real const& x, mpfr_rnd_t round = MPFR_RNDD) {
  Real hundred;
  mpfr_mul_ui(hundred.get(), x.get(), 100, round);
  mpz_class h;
  mpfr_get_z(h.get_mpz_t(), hundred.get(), round);
  bool const negative = h < 0;
  if (negative) h = -h;
  mpz_class const whole = h / 100, part = h % 100;
  std::string text = negative ? "-" : "";
  text += whole.get_str();
  text += part < 10 ? ".0" : ".";
  text += part.get_str();
  return text;
}

// λ as a line shows it: to two places while below 10^6, else as a whole
// number cut to four digits (both rounded down).
std::string point_text(Real const& lambda) {
  if (mpfr_cmp_ui(lambda.get(), 1000000) < 0) return two_places(lambda);
  return short_number(whole_below(lambda));
}

} // namespace

Tower tower_of(LogBound const& bound) { return Tower{1, ScaledNumber{bound.power_mantissa, bound.power_shift, 0}}; }

std::string lower_line(Ranks const& ranks, LogBound const& bound) {
  return pattern_text(ranks) + " none below " + tower_text(tower_of(bound)) + ": " + bound.reason + "\n";
}

std::string lower_ends_text(std::vector<LongerLowerEnd> const& ends) {
  std::string text;
  for (LongerLowerEnd const& end : ends) {
    std::string line = lower_line(end.order, end.bound);
    line.pop_back();
    text += line + " (the largest of " + std::to_string(end.candidates) + " candidates)\n";
    text += "the first cutoff of length " + std::to_string(end.length) + " is at least " +
            tower_text(tower_of(end.bound)) + "\n";
  }
  return text;
}

std::string lower_ends_json(std::vector<LongerLowerEnd> const& ends) {
  std::string json = "{\"lengths\": [";
  for (std::size_t e = 0; e < ends.size(); ++e) {
    LongerLowerEnd const& end = ends[e];
    LogBound const& bound = end.bound;
    json += e > 0 ? ",\n  {" : "\n  {";
    json += "\"length\": " + std::to_string(end.length) + ", \"ranks\": " + pattern_text(end.order);
    json += ", \"at_least\": " + quoted(exact_tower_text(tower_of(bound)));
    json += ", \"residue\": " + std::to_string(bound.residue) +
            ", \"modulus\": " + std::to_string(case_modulus(end.length)) + ", \"group\": [";
    for (std::size_t g = 0; g < bound.group.size(); ++g) json += (g > 0 ? ", " : "") + std::to_string(bound.group[g] + 1);
    json += "], \"reason\": " + quoted(bound.reason) + ", \"candidates\": " + std::to_string(end.candidates);
    json += ", \"round_groups\": [";
    for (std::size_t r = 0; r < bound.round_groups.size(); ++r) {
      json += r > 0 ? ", [" : "[";
      for (std::size_t a = 0; a < bound.round_groups[r].size(); ++a)
        json += (a > 0 ? ", " : "") + std::to_string(bound.round_groups[r][a]);
      json += "]";
    }
    json += "]}";
  }
  return json + "\n]}\n";
}

std::string every_length_text(EveryLengthEnd const& end) {
  std::string const k = std::to_string(end.length);
  std::string const h = std::to_string(end.odd_members);
  if (!end.applies)
    return "lemma 11 gives no lower end of length " + k + ": its " + h +
           " odd members need too little (it applies from length 15)\n";
  return "the first cutoff of length " + k + " is at least " + tower_text(tower_below_exp_exp(end.log_log_end)) +
         ": lemma 11, the increasing order's " + h + " odd members below an even one need primes above " +
         std::to_string(2 * end.odd_members) + " with ∏ (1 − 1/p) below e^" + two_places(end.log_need, MPFR_RNDU) +
         ", more than lie up to e^" + point_text(end.lambda) + "\n";
}

std::string every_length_json(EveryLengthEnd const& end) {
  std::string json = "{\"length\": " + std::to_string(end.length) +
                     ", \"odd_members\": " + std::to_string(end.odd_members) + ", \"at_least\": ";
  if (!end.applies) return json + "null}\n";
  return json + quoted(exact_tower_text(tower_below_exp_exp(end.log_log_end))) + ", \"log_need_at_most\": " +
         quoted(two_places(end.log_need, MPFR_RNDU)) + ", \"log_point_at_least\": " + quoted(mpfr_cmp_ui(end.lambda.get(), 1000000) < 0 ? two_places(end.lambda)
                                                    : exact_number_text(whole_below(end.lambda))) +
         "}\n";
}

} // namespace frontier
