#include "report.hpp"

namespace orvane {
namespace {

using std::to_string;

std::string next_length_line(std::uint64_t n, FCensusResult const& r) {
  return to_string(r.next_seen) + " of " + to_string(*r.next_total) + " strict patterns of length " +
         to_string(r.f + 1) + " occurred by " + to_string(n) + "\n";
}

std::string json(std::uint64_t n, Census const& census) {
  FCensusResult const& r = census.result;
  std::string text = "{\"n\": " + to_string(n) + ", \"f\": " + to_string(r.f) +
                     ", \"next_seen\": " + to_string(r.next_seen) +
                     ", \"next_total\": " + (r.next_total ? to_string(*r.next_total) : "null") + ", \"cutoffs\": [";
  for (std::size_t i = 0; i < census.cutoffs.size(); ++i) {
    if (i > 0) text += ", ";
    text += to_string(census.cutoffs[i]);
  }
  return text + "]}\n";
}

} // namespace

std::string format_report(OutputForm form, std::uint64_t n, Census const& census) {
  FCensusResult const& r = census.result;
  if (form == OutputForm::json) return json(n, census);
  if (form == OutputForm::candidate) return to_string(r.f) + " " + to_string(census.cutoffs.back()) + "\n";
  std::string text = "F(" + to_string(n) + ") = " + to_string(r.f) + "\n";
  if (form == OutputForm::cutoffs)
    for (std::size_t k = 1; k <= census.cutoffs.size(); ++k)
      text += "first cutoff for length " + to_string(k) + ": " + to_string(census.cutoffs[k - 1]) + "\n";
  if (r.next_total) text += next_length_line(n, r);
  return text;
}

} // namespace orvane
