// The census program's report: the lines, the first cutoffs, the candidate
// or one JSON object, and the atlas of every pattern's first block. A window
// from 1 says "by N"; any other says "in A..N".
#include "report.hpp"

#include <algorithm>
#include <charconv>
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

// How many patterns of length k occurred: those with a first end.
std::uint64_t seen_of_length(Census const& census, std::uint64_t k) {
  std::vector<std::uint64_t> const& ends = census.first_ends[k - 1];
  return static_cast<std::uint64_t>(std::count_if(ends.begin(), ends.end(), [](std::uint64_t e) { return e != 0; }));
}

// With --length K: the lengths f + 2 .. K, in the form of the f + 1 line.
std::string longer_length_lines(Options const& options, Census const& census) {
  std::string text;
  for (std::uint64_t k = census.result.f + 2; k <= options.lengths; ++k)
    text += to_string(seen_of_length(census, k)) + " of " + to_string(census.first_ends[k - 1].size()) +
            " strict patterns of length " + to_string(k) + " occurred " + range_words(options, "by") + "\n";
  return text;
}

// The atlas of length 10 is 3628800 lines: its text is appended in place,
// into room reserved for all of it, without a temporary string a line.
void append_number(std::string& text, std::uint64_t value) {
  char digits[20];
  auto const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

void append_blocks(std::string& text, std::uint64_t c) {
  append_number(text, c);
  text += c == 1 ? " block" : " blocks";
}

void append_ranks(std::string& text, std::vector<std::uint64_t> const& ranks) {
  text += '[';
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) text += ", ";
    append_number(text, ranks[i]);
  }
  text += ']';
}

// Room for the atlas: each pattern's ranks and up to bytes_per_line more.
std::size_t atlas_size(Census const& census, std::size_t bytes_per_line) {
  std::size_t size = 0;
  for (std::size_t k = 1; k <= census.first_ends.size(); ++k)
    size += census.first_ends[k - 1].size() * (4 * k + bytes_per_line) + 64;
  return size;
}

// Room for a line of the atlas beyond its ranks: 60 bytes and the longest
// "none in A..N\n" (51), or a JSON entry's 90.
constexpr std::size_t atlas_line_bytes = 111;

// Calls visit(ranks, first end, blocks) for every pattern of each length in
// the census's record, in lexicographic order (blocks 0 when not counted);
// heading(k) before each length.
template <typename Heading, typename Visit> void walk_atlas(Census const& census, Heading&& heading, Visit&& visit) {
  for (std::size_t i = 0; i < census.first_ends.size(); ++i) {
    std::vector<std::uint64_t> ranks(i + 1);
    std::iota(ranks.begin(), ranks.end(), std::uint64_t{0});
    heading(i + 1);
    std::size_t at = 0;
    do {
      std::uint64_t const blocks = i < census.blocks.size() ? census.blocks[i][at] : 0;
      visit(ranks, census.first_ends[i][at++], blocks);
    } while (std::next_permutation(ranks.begin(), ranks.end()));
  }
}

void append_atlas_lines(std::string& text, Options const& options, Census const& census) {
  std::string const none = "none " + range_words(options, "by") + "\n";
  text.reserve(text.size() + atlas_size(census, 60 + none.size())); // within atlas_line_bytes
  walk_atlas(
      census, [&](std::size_t k) { text += "patterns of length " + to_string(k) + ":\n"; },
      [&](std::vector<std::uint64_t> const& ranks, std::uint64_t first, std::uint64_t blocks) {
        append_ranks(text, ranks);
        text += ' ';
        if (!first) {
          text += none;
          return;
        }
        text += "first at ";
        append_number(text, first);
        if (options.counts) {
          text += ", ";
          append_blocks(text, blocks);
        }
        text += '\n';
      });
}

// A number that may pass 2^53, where JSON readers that use doubles round:
// a string of its decimal digits, as orvane-frontier writes its integers.
void append_exact(std::string& text, std::uint64_t n) {
  text += '"';
  append_number(text, n);
  text += '"';
}

std::string exact(std::uint64_t n) {
  std::string text;
  append_exact(text, n);
  return text;
}

void append_atlas_json(std::string& text, Options const& options, Census const& census) {
  text.reserve(text.size() + atlas_size(census, 90)); // within atlas_line_bytes
  text += ", \"atlas\": [";
  bool first_length = true, first_pattern = true;
  walk_atlas(
      census,
      [&](std::size_t k) {
        text += std::string(first_length ? "" : "]}, ") + "{\"length\": " + to_string(k);
        if (options.counts) {
          std::vector<std::uint64_t> const& blocks = census.blocks[k - 1];
          text += ", \"strict_blocks\": " + exact(std::accumulate(blocks.begin(), blocks.end(), std::uint64_t{0})) +
                  ", \"tie_blocks\": " + exact(census.tie_blocks[k - 1]);
        }
        text += ", \"patterns\": [";
        first_length = false;
        first_pattern = true;
      },
      [&](std::vector<std::uint64_t> const& ranks, std::uint64_t first, std::uint64_t blocks) {
        text += first_pattern ? "{\"ranks\": " : ", {\"ranks\": ";
        append_ranks(text, ranks);
        text += ", \"first\": ";
        if (first)
          append_exact(text, first);
        else
          text += "null";
        if (options.counts) {
          text += ", \"blocks\": ";
          append_exact(text, blocks);
        }
        text += '}';
        first_pattern = false;
      });
  text += first_length ? "]" : "]}]";
}

std::string json(Options const& options, Census const& census) {
  FCensusResult const& r = census.result;
  std::string text = "{\"n\": " + exact(options.n) + ", \"from\": " + exact(options.from) +
                     ", \"f\": " + to_string(r.f) + ", \"next_seen\": " + to_string(r.next_seen) +
                     ", \"next_total\": " + (r.next_total ? to_string(*r.next_total) : "null") + ", \"cutoffs\": [";
  for (std::size_t i = 0; i < census.cutoffs.size(); ++i) {
    if (i > 0) text += ", ";
    append_exact(text, census.cutoffs[i]);
  }
  text += "]";
  if (options.lengths) {
    text += ", \"lengths\": [";
    for (std::uint64_t k = 1; k <= options.lengths; ++k)
      text += std::string(k > 1 ? ", " : "") + "{\"length\": " + to_string(k) +
              ", \"seen\": " + to_string(seen_of_length(census, k)) +
              ", \"total\": " + to_string(census.first_ends[k - 1].size()) + "}";
    text += "]";
  }
  if (options.atlas) append_atlas_json(text, options, census);
  text += "}\n";
  return text;
}

} // namespace

std::uint64_t report_memory(Options const& options) {
  std::uint64_t bytes = 4096; // the report without the atlas
  if (!options.atlas) return bytes;
  std::uint64_t const K = longest_recorded_length(CensusTask{options.from, options.n, options.lengths, options.counts});
  for (std::uint64_t k = 1; k <= K; ++k) bytes += factorial(k) * (4 * k + atlas_line_bytes) + 64;
  return bytes;
}

std::string format_report(Options const& options, Census const& census) {
  FCensusResult const& r = census.result;
  if (options.form == OutputForm::json) return json(options, census);
  if (options.form == OutputForm::candidate) return to_string(r.f) + " " + to_string(census.cutoffs.back()) + "\n";
  std::string text = census_name(options) + " = " + to_string(r.f) + "\n";
  if (options.form == OutputForm::cutoffs)
    for (std::size_t k = 1; k <= census.cutoffs.size(); ++k)
      text += "first cutoff for length " + to_string(k) + ": " + to_string(census.cutoffs[k - 1]) + "\n";
  if (r.next_total) text += next_length_line(options, r);
  text += longer_length_lines(options, census);
  if (options.atlas) append_atlas_lines(text, options, census);
  return text;
}

} // namespace orvane
