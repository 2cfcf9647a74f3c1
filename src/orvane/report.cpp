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
  // 0 and 1 both count as a window from the start; a later start is spelled out, as in 5..90.
  if (options.from <= 1) return std::string(by) + " " + to_string(options.n);
  return "in " + to_string(options.from) + ".." + to_string(options.n);
}

std::string census_name(Options const& options) {
  if (options.from <= 1) return "F(" + to_string(options.n) + ")";
  return "F(" + to_string(options.from) + ".." + to_string(options.n) + ")";
}

// Reads next_total without a check: the caller must make sure that it is set, as format_report
// does.
std::string next_length_line(Options const& options, FCensusResult const& r) {
  return to_string(r.next_seen) + " of " + to_string(*r.next_total) + " strict patterns of length " +
         to_string(r.f + 1) + " occurred " + range_words(options, "by") + "\n";
}

// How many patterns of length k occurred: those with a first end.
std::uint64_t seen_of_length(Census const& census, std::uint64_t k) {
  // Lists are stored from length 1, hence k - 1; k must be at least 1 and within the record. An
  // end of 0 marks a pattern that never occurred.
  std::vector<std::uint64_t> const& ends = census.first_ends[k - 1];
  return static_cast<std::uint64_t>(std::count_if(ends.begin(), ends.end(), [](std::uint64_t e) { return e != 0; }));
}

// With --length K: the lengths f + 2 .. K, in the form of the f + 1 line.
std::string longer_length_lines(Options const& options, Census const& census) {
  std::string text;
  // Length f + 1 has its own line, so this starts one later: with f = 5 and K = 8 it prints
  // lengths 7 and 8, and with K = 6 or 0 nothing. The record must reach length K.
  for (std::uint64_t k = census.result.f + 2; k <= options.lengths; ++k)
    text += to_string(seen_of_length(census, k)) + " of " + to_string(census.first_ends[k - 1].size()) +
            " strict patterns of length " + to_string(k) + " occurred " + range_words(options, "by") + "\n";
  return text;
}

std::string blocks_text(std::uint64_t c) { return to_string(c) + (c == 1 ? " block" : " blocks"); }

std::string ranks_text(std::vector<std::uint64_t> const& ranks) {
  std::string text = "[";
  for (std::size_t i = 0; i < ranks.size(); ++i) text += (i > 0 ? ", " : "") + to_string(ranks[i]);
  return text + "]";
}

// Calls visit(ranks, first end, blocks) for every pattern of each length in
// the census's record, in lexicographic order (blocks 0 when not counted);
// heading(k) before each length.
template <typename Heading, typename Visit> void walk_atlas(Census const& census, Heading&& heading, Visit&& visit) {
  for (std::size_t i = 0; i < census.first_ends.size(); ++i) {
    std::vector<std::uint64_t> ranks(i + 1);
    // next_permutation reaches every order only from the sorted one, and returns false once it
    // wraps back to it.
    std::iota(ranks.begin(), ranks.end(), std::uint64_t{0});
    heading(i + 1);
    std::size_t at = 0;
    do {
      // The lists are indexed by the pattern's place in this order: for length 3, [0, 1, 2] is at
      // 0, [0, 2, 1] at 1 and [2, 1, 0] at 5, so a list for length k needs k! entries. The block
      // count is read before the call, because at++ there moves the index on.
      std::uint64_t const blocks = i < census.blocks.size() ? census.blocks[i][at] : 0;
      visit(ranks, census.first_ends[i][at++], blocks);
    } while (std::next_permutation(ranks.begin(), ranks.end()));
  }
}

std::string atlas_lines(Options const& options, Census const& census) {
  std::string text;
  std::string const none = "none " + range_words(options, "by") + "\n";
  walk_atlas(
      census, [&](std::size_t k) { text += "patterns of length " + to_string(k) + ":\n"; },
      [&](std::vector<std::uint64_t> const& ranks, std::uint64_t first, std::uint64_t blocks) {
        text += ranks_text(ranks) + " ";
        // Tested before the counts, so a pattern that never occurred reads as none rather than as
        // 0 blocks.
        if (!first)
          text += none;
        else if (options.counts)
          text += "first at " + to_string(first) + ", " + blocks_text(blocks) + "\n";
        else
          text += "first at " + to_string(first) + "\n";
      });
  return text;
}

std::string atlas_json(Options const& options, Census const& census) {
  std::string text = ", \"atlas\": [";
  // The walk reports only where lengths and patterns start, so these flags decide where a comma or
  // a closing bracket is due.
  bool first_length = true, first_pattern = true;
  walk_atlas(
      census,
      [&](std::size_t k) {
        // Each later heading first closes the pattern list and the object of the length before it.
        text += std::string(first_length ? "" : "]}, ") + "{\"length\": " + to_string(k);
        if (options.counts) {
          // With counts on, blocks and tie_blocks must hold an entry for each length that is
          // walked.
          std::vector<std::uint64_t> const& blocks = census.blocks[k - 1];
          text += ", \"strict_blocks\": " + to_string(std::accumulate(blocks.begin(), blocks.end(), std::uint64_t{0})) +
                  ", \"tie_blocks\": " + to_string(census.tie_blocks[k - 1]);
        }
        text += ", \"patterns\": [";
        first_length = false;
        first_pattern = true;
      },
      [&](std::vector<std::uint64_t> const& ranks, std::uint64_t first, std::uint64_t blocks) {
        text += std::string(first_pattern ? "" : ", ") + "{\"ranks\": " + ranks_text(ranks) +
                ", \"first\": " + (first ? to_string(first) : "null");
        if (options.counts) text += ", \"blocks\": " + to_string(blocks);
        text += "}";
        first_pattern = false;
      });
  // With no length walked only the atlas array is open; otherwise the last pattern list and its
  // object are closed as well.
  return text + (first_length ? "]" : "]}]");
}

std::string json(Options const& options, Census const& census) {
  FCensusResult const& r = census.result;
  std::string text = "{\"n\": " + to_string(options.n) + ", \"from\": " + to_string(options.from) +
                     ", \"f\": " + to_string(r.f) + ", \"next_seen\": " + to_string(r.next_seen) +
                     ", \"next_total\": " + (r.next_total ? to_string(*r.next_total) : "null") + ", \"cutoffs\": [";
  for (std::size_t i = 0; i < census.cutoffs.size(); ++i) text += (i > 0 ? ", " : "") + to_string(census.cutoffs[i]);
  text += "]";
  if (options.lengths) {
    text += ", \"lengths\": [";
    // Starts at 1, unlike the text report, so that the array holds each length up to K, f + 1
    // included.
    for (std::uint64_t k = 1; k <= options.lengths; ++k)
      text += std::string(k > 1 ? ", " : "") + "{\"length\": " + to_string(k) +
              ", \"seen\": " + to_string(seen_of_length(census, k)) +
              ", \"total\": " + to_string(census.first_ends[k - 1].size()) + "}";
    text += "]";
  }
  if (options.atlas) text += atlas_json(options, census);
  return text + "}\n";
}

} // namespace

std::string format_report(Options const& options, Census const& census) {
  FCensusResult const& r = census.result;
  if (options.form == OutputForm::json) return json(options, census);
  // The last cutoff belongs to the longest length in the list; cutoffs must not be empty here.
  if (options.form == OutputForm::candidate) return to_string(r.f) + " " + to_string(census.cutoffs.back()) + "\n";
  std::string text = census_name(options) + " = " + to_string(r.f) + "\n";
  if (options.form == OutputForm::cutoffs)
    for (std::size_t k = 1; k <= census.cutoffs.size(); ++k)
      text += "first cutoff for length " + to_string(k) + ": " + to_string(census.cutoffs[k - 1]) + "\n";
  // Without a total for length f + 1 its line is left out; the lines for longer lengths do not
  // depend on it.
  if (r.next_total) text += next_length_line(options, r);
  text += longer_length_lines(options, census);
  if (options.atlas) text += atlas_lines(options, census);
  return text;
}

} // namespace orvane
