// The read-out of a record: lengths are complete while all their patterns
// have a first end, the cutoff of a complete length is its largest first
// end, and the first ends and counts, kept by pattern number, are listed in
// lexicographic order of the patterns' ranks. Cost: one pass over the
// record's words and one permutation walk a length.
#include "read_out.hpp"

#include <algorithm>

namespace orvane {
namespace {

// The swept lengths' first ends, patterns in lexicographic order.
std::vector<std::uint64_t> first_ends_in_order(LengthRecord const& length) {
  std::vector<std::uint64_t> ends;
  ends.reserve(static_cast<std::size_t>(length.total));
  std::vector<std::uint64_t> ranks(length.length);
  for (std::uint64_t i = 0; i < length.length; ++i) ranks[i] = i;
  do {
    ends.push_back(first_end_of(length, pattern_number(ranks)));
  } while (std::next_permutation(ranks.begin(), ranks.end()));
  return ends;
}

// The numbers of blocks of length k, given by pattern number, in
// lexicographic order of patterns.
std::vector<std::uint64_t> blocks_in_order(std::vector<std::uint64_t> const& by_number, std::uint64_t k) {
  std::vector<std::uint64_t> blocks;
  blocks.reserve(by_number.size());
  std::vector<std::uint64_t> ranks(k);
  for (std::uint64_t i = 0; i < k; ++i) ranks[i] = i;
  do {
    blocks.push_back(by_number[pattern_number(ranks)]);
  } while (std::next_permutation(ranks.begin(), ranks.end()));
  return blocks;
}

} // namespace

// The test comes before each multiplication, so nothing overflows.
bool within_counting_bound(std::uint64_t k, std::uint64_t from, std::uint64_t n) {
  std::uint64_t const start = std::max(from, k);
  if (start > n) return false;
  std::uint64_t const blocks = n - start + 1;
  std::uint64_t product = 1;
  for (std::uint64_t i = 2; i <= k; ++i) {
    if (product > blocks / i) return false;
    product *= i;
  }
  return true;
}

std::uint64_t read_out_memory(std::uint64_t K, bool counts) { return record_memory(K, false) * (counts ? 3 : 1); }

Census census_of_record(CensusRecord const& record, std::uint64_t from, std::uint64_t n, std::uint64_t lengths) {
  Census out;
  for (std::uint64_t k = 1; k <= record.lengths.size() && within_counting_bound(k, from, n); ++k) {
    LengthRecord const& length = record.lengths[k - 1];
    out.first_ends.push_back(first_ends_in_order(length));
    if (length.seen < length.total) {
      out.result.next_seen = length.seen;
      out.result.next_total = length.total;
      break;
    }
    out.cutoffs.push_back(last_first_end(length));
  }
  out.result.f = out.cutoffs.size();
  // (A rank that only counted has an empty record: nothing to read.)
  for (std::uint64_t k = out.first_ends.size() + 1; k <= std::min<std::uint64_t>(lengths, record.lengths.size()); ++k)
    out.first_ends.push_back(first_ends_in_order(record.lengths[k - 1]));
  if (!record.counts) return out;
  std::vector<std::vector<std::uint64_t>> const by_number = blocks_by_number(record, out.first_ends.size());
  for (std::uint64_t k = 1; k <= out.first_ends.size(); ++k) {
    out.blocks.push_back(blocks_in_order(by_number[k - 1], k));
    std::uint64_t strict = 0;
    for (std::uint64_t c : out.blocks.back()) strict += c;
    std::uint64_t const start = std::max(from, k);
    out.tie_blocks.push_back((start > n ? 0 : n - start + 1) - strict);
  }
  return out;
}

} // namespace orvane
