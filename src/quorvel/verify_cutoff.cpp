// The first-cutoff census in one streaming pass. The totients arrive segment
// by segment from the sieve, so the table through cutoff is never resident;
// the last k - 1 values of a segment are carried in front of the next, so
// blocks that straddle two segments are seen like any other.
//
// Each block gets a code from sorting its values: the rank of its order
// among the k!, or k! for a block with a tie. The code indexes a table of k! + 1 flags, a perfect hash
// of the patterns, so recording a pattern is one store. The flags are counted
// once per k! blocks to see whether all patterns have occurred before cutoff:
// then the verdict can no longer change, and the sweep stops there.
//
// Cost: about 1.3 strided multiplications per index in the sieve, one
// sorting network per block, spread over vector lanes; memory 16 bytes per
// segment position plus k! + 1 bytes of flags.
#include "verify_cutoff.hpp"

#include "block_codes.hpp"
#include "claim.hpp"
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
// Every totient of a claim is at most its cutoff, so within the codes' range.
static_assert(resource_limit < block_value_limit);

std::string format_pattern(Pattern const& pattern) {
  std::string text = "[";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(pattern[i]);
  }
  return text + "]";
}

std::uint64_t count_seen(std::vector<std::uint8_t> const& seen, std::uint64_t total) {
  std::uint64_t count = 0;
  for (std::uint64_t code = 0; code < total; ++code) count += seen[code];
  return count;
}

struct Sweep {
  std::size_t k = 0;
  std::uint64_t cutoff = 0;
  std::uint64_t total = 0;
  // seen[code]: whether a block with that code has occurred; entry total is
  // where blocks with ties are marked, and is never counted.
  std::vector<std::uint8_t> seen;
  BlockCodeKernel kernel = nullptr;
  std::vector<std::uint32_t> codes;     // of the current segment's blocks
  std::uint64_t blocks_since_count = 0; // since the last look for completion
};

// Marks the count blocks whose values start at block_values; all of them
// end before cutoff. Returns true once all k!
// patterns have occurred: the verdict can no longer change.
bool mark_blocks(Sweep& sweep, std::uint32_t const* block_values, std::size_t count) {
  sweep.kernel(sweep.k, block_values, count, sweep.codes.data());
  // Locals, since a store through a byte pointer may alias anything the
  // compiler would otherwise keep in registers.
  std::uint32_t const* const codes = sweep.codes.data();
  std::uint8_t* const seen = sweep.seen.data();
  // A tie's code, with its top bit set, is above total: the minimum sends
  // every tie to the one flag that is never counted.
  auto const tie_code = static_cast<std::uint32_t>(sweep.total);
  for (std::size_t i = 0; i < count; ++i) seen[std::min(codes[i], tie_code)] = 1;
  // Counting costs k! steps; done once per k! blocks it adds at most one step per block.
  sweep.blocks_since_count += count;
  if (sweep.blocks_since_count < sweep.total) return false;
  sweep.blocks_since_count = 0;
  return count_seen(sweep.seen, sweep.total) == sweep.total;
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
  std::size_t const width = static_cast<std::size_t>(k);
  Sweep sweep;
  sweep.k = width;
  sweep.cutoff = cutoff;
  sweep.total = total;
  sweep.seen.assign(total + 1, 0);
  sweep.codes.resize(segment_size);
  sweep.kernel = widest_block_code_kernel();

  TotientSieve sieve = start_totient_sieve(cutoff, segment_size);
  // The k - 1 values carried from the previous segment, then the segment.
  std::vector<std::uint32_t> window(width - 1 + segment_size, 0);
  std::uint32_t* const segment = window.data() + (width - 1);
  bool complete_early = false;
  for (std::uint64_t low = 0; low <= cutoff && !complete_early; low += segment_size) {
    auto const length = static_cast<std::size_t>(std::min<std::uint64_t>(segment_size, cutoff + 1 - low));
    sieve_segment(sieve, std::span(segment, length));
    // Blocks ending in this segment at k or later and before cutoff.
    std::uint64_t const first_end = std::max<std::uint64_t>(low, k);
    std::uint64_t const last_end = std::min<std::uint64_t>(low + length - 1, cutoff - 1);
    if (first_end <= last_end) {
      // The window holds the k - 1 values before the segment, so this is the
      // block's first value.
      std::uint32_t const* first_block = window.data() + (first_end - low);
      complete_early = mark_blocks(sweep, first_block, static_cast<std::size_t>(last_end - first_end + 1));
    }
    if (low + length <= cutoff) std::copy(segment + length - (width - 1), segment + length, window.data());
  }

  std::uint64_t const count_before_cutoff = count_seen(sweep.seen, total);
  if (complete_early) return verdict_of(k, cutoff, total, total, count_before_cutoff, "");
  // The block that ends at cutoff: its values end the last segment.
  std::uint32_t const* final_block = window.data() + (cutoff % segment_size);
  std::optional<Pattern> final_pattern = rank_pattern(std::span(final_block, width));
  bool is_new = false;
  if (final_pattern) {
    std::uint32_t code;
    sweep.kernel(width, final_block, 1, &code);
    is_new = sweep.seen[code] == 0; // strict, so the repeat flag is clear
  }
  // The list of new final patterns holds the final block's pattern when it was new.
  std::string patterns = "[";
  if (is_new) patterns += format_pattern(*final_pattern);
  patterns += "]";
  return verdict_of(k, cutoff, total, count_before_cutoff + is_new, count_before_cutoff, patterns);
}

} // namespace quorvel
