// The sweep of a chunk of block ends: one pass over its totients, into a
// record of the first block with each pattern.
//
// Pattern numbers. Read a block ending at e from its end: for j = 1, 2, ...,
// let a_j(e) be the number of values after position e - j, up to e, that
// are smaller than the value at e - j. The digits a_1 .. a_(k-1), with
// 0 <= a_j <= j, number the strict patterns of length k in the factorial
// number system: number_k(e) = sum a_j j!. The number of length k is that
// of length K modulo k!, so one set of digits serves every length at once.
//
// Ties. A block of length k ending at e is strict when no two of its values
// are equal, that is when e - k + 1 > tie_reaches, the latest index a with
// phi(a) = phi(b) for some b in a + 1 .. e. Each index is checked against the
// few before it, and the rare repeats are followed up one by one.
//
// The record. Every block ending in the range has its longest strict length
// s <= K; its patterns of lengths s, s - 1, ... are noted with their first
// end until one was seen before: a pattern seen before was seen with all of
// its shorter suffixes. Most blocks are strict to K and seen before, so a
// block usually costs its digits and one test.
//
// Cost: per index, K (K + 1) / 2 comparisons for the digits (vectorised
// across consecutive blocks) and usually one test; memory: 8 bytes per
// pattern of lengths 1..K (1.3 KB for K = 5) and one chunk of values.
#include "sweep.hpp"

#include "block_ranks.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace orvane {
namespace {

constexpr std::size_t chunk_size = 1u << 15; // values a batch

// A pass over the blocks, fed one segment of totients after another, a
// chunk at a time: at most chunk_size values, fewer for a short sweep.
// Holds batch_memory(size) bytes.
std::uint64_t batch_memory(std::uint64_t size) {
  return (longest_length + size) * (sizeof(std::uint64_t) + sizeof(std::uint32_t)) +
         size * (sizeof(std::uint64_t) + sizeof(std::uint8_t));
}
std::size_t sweep_size(std::uint64_t first_value, std::uint64_t last_end) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size - 1, last_end - first_value) + 1);
}
struct Sweep {
  explicit Sweep(std::size_t size)
      : chunk(size), window(longest_length + size, 0), narrow_window(longest_length + size, 0), rank(size),
        repeats(size) {}
  RankKernel kernel = nullptr;
  std::size_t chunk;
  // The last longest_length values before the chunk, then the chunk.
  std::vector<std::uint64_t> window;
  std::vector<std::uint32_t> narrow_window;
  std::vector<std::uint64_t> rank;
  std::vector<std::uint8_t> repeats;
  std::uint64_t tie_reaches = 0; // latest a with phi(a) = phi(b), a < b <= the last index seen
  std::uint64_t next_index = 0;  // the index of the first value not seen yet
  std::uint64_t exact_until = 0; // blocks ending below this index are ranked from their values
  unsigned shift = 0;            // keys are the values shifted right this far, one shift for the whole sweep
};

// The nearest earlier index within the K - 1 before e whose value equals the
// value at e; values[0] is the value at e, and one of them is known to match.
std::uint64_t nearest_equal(std::uint64_t const* values, std::uint64_t e, std::size_t K) {
  std::size_t d = 1;
  while (d + 1 < K && values[-static_cast<std::ptrdiff_t>(d)] != values[0]) ++d;
  return e - d;
}

// Numbers of a run of consecutive blocks, as the kernel left them.
struct Digits {
  std::uint64_t const* values; // values[i] is the value at e0 + i
  std::uint64_t e0;
  std::size_t count;
  std::uint64_t const* rank; // of length K
  std::uint8_t const* repeats;
};

// Keys in 32 bits: values shifted right far enough to fit, so the vector
// kernel compares twice as many blocks at once as it would 64-bit values.
// Keys order as the values do, except that unequal values may share a key:
// each block holding such a pair, and any holding a true tie, is ranked
// again from the values, exactly. Values of 2^40 shifted by 8 share a key
// when they are within 256, as the totients of twin primes are: at 10^12
// keys meet at 0.7% of positions, ten times as often as values tie.
// (Longer blocks are ranked from their values throughout.)
// A sweep keys every value it reads with one shift, that of its last index:
// keys flagged as distinct under one shift and compared under another could
// meet unseen where the shift would grow between batches.
constexpr std::size_t max_keyed_length = 11;
unsigned key_shift(std::uint64_t largest_index) {
  auto const bits = static_cast<unsigned>(std::bit_width(largest_index));
  return bits > 32 ? bits - 32 : 0;
}

// Ranks again from the values the blocks in the chunk whose keys are not
// all distinct: a key equal to one of the K - 1 before it at position i
// spoils the blocks that end at i .. i + K - 2, which may run into the
// next chunk.
void rank_exactly_where_keys_meet(Sweep& sweep, std::size_t K, std::uint64_t const* values, std::size_t length) {
  std::uint8_t* const repeats = sweep.repeats.data();
  std::uint64_t const e0 = sweep.next_index;
  std::uint64_t until = sweep.exact_until;
  for (std::size_t i = 0; i < length;) {
    if (e0 + i >= until) { // on to the next key met before, if any
      auto const* const met = static_cast<std::uint8_t const*>(std::memchr(repeats + i, 1, length - i));
      if (met == nullptr) break;
      i = static_cast<std::size_t>(met - repeats);
    }
    // The run of spoiled blocks from i, read from the keys' flags before
    // the exact ranking replaces them.
    std::size_t end = i;
    for (; end < length && (e0 + end < until || end == i); ++end)
      if (repeats[end]) until = std::max(until, e0 + end + (K - 1));
    exact_block_ranks(K, values + i, end - i, sweep.rank.data() + i, repeats + i);
    i = end;
  }
  sweep.exact_until = until;
}

// Passes values through the window a chunk at a time and computes the
// numbers of length K; visit(digits) returns false to end the sweep.
template <typename Visit> bool feed(Sweep& sweep, std::span<std::uint64_t const> values, std::size_t K, Visit&& visit) {
  std::uint64_t* const chunk = sweep.window.data() + longest_length;
  std::uint32_t* const narrow = sweep.narrow_window.data() + longest_length;
  while (!values.empty()) {
    std::size_t const length = std::min(values.size(), sweep.chunk);
    std::copy_n(values.begin(), length, chunk);
    // No value passes its index, nor the sweep's last index.
    unsigned const shift = sweep.shift;
    std::transform(chunk - longest_length, chunk + length, narrow - longest_length,
                   [shift](std::uint64_t v) { return static_cast<std::uint32_t>(v >> shift); });
    sweep.kernel(K, chunk, narrow, length, sweep.rank.data(), sweep.repeats.data());
    if (shift > 0 && K <= max_keyed_length) rank_exactly_where_keys_meet(sweep, K, chunk, length);
    if (!visit(Digits{chunk, sweep.next_index, length, sweep.rank.data(), sweep.repeats.data()})) return false;
    sweep.next_index += length;
    std::copy(chunk + length - longest_length, chunk + length, sweep.window.data());
    values = values.subspan(length);
  }
  return true;
}

// Notes pattern number r of a length at end e; true when it is new.
bool note(LengthRecord& length, std::uint64_t r, std::uint64_t e) {
  if (!length.first_end.empty()) {
    std::uint64_t& first = length.first_end[r];
    if (first != 0) return false;
    first = e;
  } else if (!length.sparse.try_emplace(r, e).second) {
    return false;
  }
  ++length.seen;
  return true;
}

// Sweeps the blocks that end at first_end..last_end into the record, for its
// lengths 1..K, and adds the values it reads to swept as it goes. Counting,
// each block adds one to the exact count of its strict length.
template <bool counting>
void sweep_into(CensusRecord& record, TotientSource const& source, std::uint64_t first_end, std::uint64_t last_end,
                std::atomic<std::uint64_t>* swept, std::atomic<bool> const* cancelled) {
  std::uint64_t const K = record.lengths.size();
  LengthRecord const& top = record.lengths.back();
  std::uint64_t const* const top_first = top.first_end.empty() ? nullptr : top.first_end.data();
  std::uint64_t* const top_blocks =
      record.lengths.back().exact_blocks.empty() ? nullptr : record.lengths.back().exact_blocks.data();
  std::uint64_t factorials[longest_length + 1];
  for (std::uint64_t k = 0; k <= K; ++k) factorials[k] = factorial(k);

  // The K - 1 values before the first end are read for its blocks and ties.
  std::uint64_t const first_value = first_end > K - 1 ? first_end - (K - 1) : 0;
  Sweep sweep(sweep_size(first_value, last_end));
  sweep.kernel = widest_rank_kernel();
  sweep.next_index = first_value;
  sweep.shift = key_shift(last_end);
  // Lengths below this one are complete: nothing new to note for them. Most
  // blocks that are not strict to K are strict only to a complete length.
  std::uint64_t lowest_open = 1;
  auto update_lowest_open = [&] {
    while (lowest_open <= K && record.lengths[lowest_open - 1].seen == record.lengths[lowest_open - 1].total)
      ++lowest_open;
  };
  update_lowest_open();

  auto visit = [&](Digits const& d) {
    std::uint64_t tie_reaches = sweep.tie_reaches;
    for (std::size_t i = 0; i < d.count; ++i) {
      std::uint64_t const e = d.e0 + i;
      if (e == 0) [[unlikely]]
        continue; // index 0 ends no block
      if (d.repeats[i]) [[unlikely]]
        tie_reaches = std::max(tie_reaches, nearest_equal(d.values + i, e, K));
      if (e < first_end) [[unlikely]]
        continue; // read for the blocks after it
      std::uint64_t const strict_length = std::min(K, e - tie_reaches);
      std::uint64_t const number = d.rank[i];
      if constexpr (counting) {
        if (strict_length == K && top_blocks) [[likely]]
          ++top_blocks[number];
        else
          add_exact_blocks(record.lengths[strict_length - 1], number % factorials[strict_length], 1);
      }
      // A pattern of length K seen before was seen with all its suffixes.
      if (strict_length == K && top_first && top_first[number] != 0) [[likely]]
        continue;
      if (strict_length < lowest_open) continue;
      for (std::uint64_t k = strict_length; k >= lowest_open; --k)
        if (!note(record.lengths[k - 1], number % factorials[k], e)) break;
      if (lowest_open <= K && record.lengths[lowest_open - 1].seen == record.lengths[lowest_open - 1].total)
          [[unlikely]]
        update_lowest_open();
    }
    sweep.tie_reaches = tie_reaches;
    return true;
  };
  source(first_value, last_end, [&](std::span<std::uint64_t const> values, std::uint64_t) {
    if (swept) *swept += values.size();
    // A run given up stops its sweeps between segments (32768 values).
    if (cancelled && cancelled->load(std::memory_order_relaxed)) return false;
    return feed(sweep, values, static_cast<std::size_t>(K), visit);
  });
}

} // namespace

std::uint64_t sweep_memory(std::uint64_t first_value, std::uint64_t last_end) {
  return batch_memory(sweep_size(first_value, last_end));
}

// The record of lengths 1..K of the ends first_end..last_end.
CensusRecord record_blocks(TotientSource const& source, std::uint64_t first_end, std::uint64_t last_end,
                           std::uint64_t K, bool counts, std::atomic<std::uint64_t>* swept,
                           std::atomic<bool> const* cancelled) {
  CensusRecord record = empty_record(first_end, last_end, K, counts);
  if (first_end > last_end) return record;
  if (counts)
    sweep_into<true>(record, source, first_end, last_end, swept, cancelled);
  else
    sweep_into<false>(record, source, first_end, last_end, swept, cancelled);
  return record;
}

} // namespace orvane
