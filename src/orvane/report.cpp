// The census program's report: the lines, the first cutoffs, the candidate
// or one JSON object, and the atlas of every pattern's first block. A window
// from 1 says "by N"; any other says "in A..N".
#include "report.hpp"

#include <algorithm>
#include <numeric>

namespace orvane {
namespace {

using std::to_string;

// "by N", or "in A..N" for a window that starts past 1.
std::string range_words(Options const& options, char const* by) {
  if (options.from <= 1) return std::string(by) + " " + to_string(options.n);
  return "in " + to_string(options.from) + ".." + to_string(options.n);
}

std::string census_name(Options const& options) {
  if (options.from <= 1) return "F(" + to_string(options.n) + ")";
  return "F(" + to_string(options.from) + ".." + to_string(options.n) + ")";
}

std::string next_length_line(Options const& options, FCensusResult const& r) {
  return to_string(r.next_seen) + " of " + to_string(*r.next_total) + " strict patterns of length " +
         to_string(r.f + 1) + " occurred " + range_words(options, "by") + "\n";
}

std::string ranks_text(std::vector<std::uint64_t> const& ranks) {
  std::string text = "[";
  for (std::size_t i = 0; i < ranks.size(); ++i) text += (i > 0 ? ", " : "") + to_string(ranks[i]);
  return text + "]";
}

// Calls visit(ranks, first end) for every pattern of each length in the
// census's record, in lexicographic order; heading(k) before each length.
template <typename Heading, typename Visit> void walk_atlas(Census const& census, Heading&& heading, Visit&& visit) {
  for (std::size_t i = 0; i < census.first_ends.size(); ++i) {
    std::vector<std::uint64_t> ranks(i + 1);
    std::iota(ranks.begin(), ranks.end(), std::uint64_t{0});
    heading(i + 1);
    std::size_t at = 0;
    do {
      visit(ranks, census.first_ends[i][at++]);
    } while (std::next_permutation(ranks.begin(), ranks.end()));
  }
}

std::string atlas_lines(Options const& options, Census const& census) {
  std::string text;
  std::string const none = "none " + range_words(options, "by") + "\n";
  walk_atlas(
      census, [&](std::size_t k) { text += "patterns of length " + to_string(k) + ":\n"; },
      [&](std::vector<std::uint64_t> const& ranks, std::uint64_t first) {
        text += ranks_text(ranks) + " " + (first ? "first at " + to_string(first) + "\n" : none);
      });
  return text;
}

std::string atlas_json(Census const& census) {
  std::string text = ", \"atlas\": [";
  bool first_length = true, first_pattern = true;
  walk_atlas(
      census,
      [&](std::size_t k) {
        text += std::string(first_length ? "" : "]}, ") + "{\"length\": " + to_string(k) + ", \"patterns\": [";
        first_length = false;
        first_pattern = true;
      },
      [&](std::vector<std::uint64_t> const& ranks, std::uint64_t first) {
        text += std::string(first_pattern ? "" : ", ") + "{\"ranks\": " + ranks_text(ranks) +
                ", \"first\": " + (first ? to_string(first) : "null") + "}";
        first_pattern = false;
      });
  return text + (first_length ? "]" : "]}]");
}

std::string json(Options const& options, Census const& census) {
  FCensusResult const& r = census.result;
  std::string text = "{\"n\": " + to_string(options.n) + ", \"from\": " + to_string(options.from) +
                     ", \"f\": " + to_string(r.f) + ", \"next_seen\": " + to_string(r.next_seen) +
                     ", \"next_total\": " + (r.next_total ? to_string(*r.next_total) : "null") + ", \"cutoffs\": [";
  for (std::size_t i = 0; i < census.cutoffs.size(); ++i) text += (i > 0 ? ", " : "") + to_string(census.cutoffs[i]);
  text += "]";
  if (options.atlas) text += atlas_json(census);
  return text + "}\n";
}

} // namespace

std::string format_report(Options const& options, Census const& census) {
  FCensusResult const& r = census.result;
  if (options.form == OutputForm::json) return json(options, census);
  if (options.form == OutputForm::candidate) return to_string(r.f) + " " + to_string(census.cutoffs.back()) + "\n";
  std::string text = census_name(options) + " = " + to_string(r.f) + "\n";
  if (options.form == OutputForm::cutoffs)
    for (std::size_t k = 1; k <= census.cutoffs.size(); ++k)
      text += "first cutoff for length " + to_string(k) + ": " + to_string(census.cutoffs[k - 1]) + "\n";
  if (r.next_total) text += next_length_line(options, r);
  if (options.atlas) text += atlas_lines(options, census);
  return text;
}

} // namespace orvane
