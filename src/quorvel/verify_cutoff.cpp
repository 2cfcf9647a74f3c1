// The first-cutoff census in one streaming pass. The totients arrive segment
// by segment from the sieve, so the table through cutoff is never resident;
// the last k - 1 values of a segment are carried in front of the next, so
// blocks that straddle two segments are seen like any other.
//
// For every index b it finds the nearest earlier index within k - 1 that
// holds the same value; the latest such index seen so far, last_tie, tells in
// one comparison whether the block ending at b is strict. A strict block is
// ranked among the k! permutations by its Lehmer code (for each position, the
// number of later values below it), and that rank indexes a bitmap of k! bits:
// a perfect hash, so recognising a pattern seen before is one bit test.
//
// Once all k! patterns have occurred before cutoff the verdict can no longer
// change, and the sweep stops there.
//
// Cost: about 2.2 multiplications per index in the sieve, k - 1 comparisons
// per index for ties, k (k - 1) / 2 per strict block for its rank; memory
// 12 bytes per segment position plus k! / 8 bytes of bitmap.
#include "verify_cutoff.hpp"

#include "rank_pattern.hpp"
#include "totient_sieve.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr std::size_t segment_size = 1u << 16;

std::string format_pattern(Pattern const& pattern) {
  std::string text = "[";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(pattern[i]);
  }
  return text + "]";
}

// The rank in 0..k!-1 of the strict block's permutation: its Lehmer code
// c_0 .. c_(k-1) read in the factorial number system.
std::uint32_t permutation_rank(std::uint32_t const* block, std::size_t k) {
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < k; ++i) {
    std::uint32_t below = 0;
    for (std::size_t j = i + 1; j < k; ++j) below += block[j] < block[i];
    rank = rank * static_cast<std::uint32_t>(k - i) + below;
  }
  return rank;
}

struct Sweep {
  std::size_t k = 0;
  std::uint64_t cutoff = 0;
  std::uint64_t total = 0;
  std::vector<std::uint64_t> seen; // bitmap over permutation ranks
  std::uint64_t count = 0;         // distinct patterns so far
  std::uint64_t count_before_cutoff = 0;
  std::int64_t last_tie = -1; // latest index a with phi(a) = phi(b), b - k < a < b
  std::optional<Pattern> final_pattern; // the block at cutoff, when it is new there
};

// Handles the block that ends at index e (its values end at block_end).
void visit_block(Sweep& sweep, std::uint32_t const* block_end, std::uint64_t e) {
  std::uint32_t const* block = block_end - (sweep.k - 1);
  if (sweep.last_tie >= static_cast<std::int64_t>(e - sweep.k + 1)) return; // not strict
  std::uint32_t const rank = permutation_rank(block, sweep.k);
  std::uint64_t& word = sweep.seen[rank / 64];
  std::uint64_t const bit = std::uint64_t{1} << (rank % 64);
  bool const is_new = (word & bit) == 0;
  word |= bit;
  sweep.count += is_new;
  if (e == sweep.cutoff && is_new) sweep.final_pattern = rank_pattern(std::span(block, sweep.k));
}

// Sweeps indices low .. low + length - 1, whose values start at values[0]
// with the k - 1 values before them in front. Returns false once the verdict
// is decided early.
bool sweep_segment(Sweep& sweep, std::uint32_t const* values, std::uint64_t low, std::size_t length) {
  std::size_t const k = sweep.k;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint64_t const b = low + i;
    if (b == 0) continue; // entry 0 is in no block
    std::uint32_t const x = values[i];
    for (std::size_t d = 1; d < k && d <= b - 1; ++d) {
      if (values[static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(d)] == x) {
        sweep.last_tie = std::max(sweep.last_tie, static_cast<std::int64_t>(b - d));
        break;
      }
    }
    if (b < k) continue;
    if (b == sweep.cutoff) sweep.count_before_cutoff = sweep.count;
    visit_block(sweep, values + i, b);
    if (sweep.count == sweep.total && b < sweep.cutoff) {
      sweep.count_before_cutoff = sweep.count;
      return false;
    }
  }
  return true;
}

Verdict verdict_of(std::uint64_t k, std::uint64_t cutoff, std::uint64_t total, std::uint64_t count_by_cutoff,
                   std::uint64_t count_before_cutoff, std::string const& new_final_patterns) {
  std::string const total_text = std::to_string(total);
  std::string const cutoff_text = std::to_string(cutoff);
  if (count_by_cutoff != total)
    return Failure{"only " + std::to_string(count_by_cutoff) + " of " + total_text +
                   " strict patterns have occurred by " + cutoff_text};
  if (count_before_cutoff == total)
    return Failure{"all " + total_text + " patterns had already occurred by " + std::to_string(cutoff - 1) + ", so " +
                   cutoff_text + " is not the first cutoff"};
  return Pass{"PASS: exhaustive census proves the first cutoff for all " + total_text + " strict length-" +
              std::to_string(k) + " patterns is " + cutoff_text + "; new final pattern(s) " + new_final_patterns};
}

} // namespace

Verdict verify_cutoff(std::uint64_t k, std::uint64_t cutoff, std::uint64_t total) {
  Sweep sweep;
  sweep.k = static_cast<std::size_t>(k);
  sweep.cutoff = cutoff;
  sweep.total = total;
  sweep.seen.assign(total / 64 + 1, 0);
  TotientSieve sieve = start_totient_sieve(cutoff, segment_size);
  // The k - 1 values carried from the previous segment, then the segment.
  std::vector<std::uint32_t> window(k - 1 + segment_size, 0);
  std::uint32_t* const segment = window.data() + (k - 1);
  for (std::uint64_t low = 0; low <= cutoff; low += segment_size) {
    auto const length = static_cast<std::size_t>(std::min<std::uint64_t>(segment_size, cutoff + 1 - low));
    sieve_segment(sieve, std::span(segment, length));
    if (!sweep_segment(sweep, segment, low, length)) break;
    std::copy(segment + length - (k - 1), segment + length, window.data());
  }
  // The list of new final patterns holds the final block's pattern when it was new.
  std::string patterns = "[";
  if (sweep.final_pattern) patterns += format_pattern(*sweep.final_pattern);
  patterns += "]";
  return verdict_of(k, cutoff, total, sweep.count, sweep.count_before_cutoff, patterns);
}

} // namespace quorvel
