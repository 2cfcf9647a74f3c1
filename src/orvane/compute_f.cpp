// The F(n) census in one pass over the totients, as a record of the first
// block with each pattern.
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
// Lengths. K starts at 5 (or the longest length the counting bound admits),
// which covers every F(n) + 1 within reach: F(10^10) = 4. Should length K
// complete while K + 1 is still within the counting bound, K grows by one and
// the prefix swept so far is swept again for it, a prefix that ends at a
// first cutoff, so far below n.
//
// Cost: per index, K (K + 1) / 2 comparisons for the digits (vectorised
// across consecutive blocks) and usually one test; memory: 8 bytes per
// pattern of lengths 1..K (1.3 KB for K = 5) and one chunk of values.
#include "compute_f.hpp"

#include "block_ranks.hpp"
#include "chunk_schedule.hpp"
#include "totients_through.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>

namespace orvane {
namespace {

constexpr std::size_t chunk_size = 1u << 15;
constexpr std::size_t segment_size = 1u << 15;
constexpr std::size_t longest_length = 20; // 21! > 2^64 > any n

// Whether length k has at least k! blocks among those that end at from..n:
// n - max(from, k) + 1 of them. The test comes before each multiplication,
// so nothing overflows.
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

// A pass over the blocks, fed one segment of totients after another, a
// chunk at a time: at most chunk_size values, fewer for a short sweep.
// Holds sweep_memory(size) bytes.
std::uint64_t sweep_memory(std::uint64_t size) {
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
                std::atomic<std::uint64_t>* swept = nullptr) {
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
    return feed(sweep, values, static_cast<std::size_t>(K), visit);
  });
}

// The fewest block ends in a chunk: each chunk places every large sieving
// prime at its first multiple, one division and one scattered write each,
// and starts, fills and merges a record, one pass over its words; so a chunk
// is at least 32 ends for each prime (8 at the end of a run, where chunks
// are cut in four; 8 throughout was 7% slower on one thread at 10^15) and 16
// for each word, as long as every worker still gets a chunk.
std::uint64_t chunk_floor(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_chunk,
                          std::uint64_t words) {
  std::uint64_t const share = (last - first) / std::max(workers, 1u) + 1;
  return std::max(min_chunk, std::min(std::max(32 * large_prime_bound(last), 16 * words), share));
}

ChunkPlan plan_census_chunks(std::uint64_t first, std::uint64_t last, unsigned workers, std::uint64_t min_chunk,
                             std::uint64_t words) {
  return plan_chunks(first, last, workers, chunk_floor(first, last, workers, min_chunk, words));
}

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

// Bytes census_of_record allocates for lengths 1..K: the first ends in
// order, and when counting the counts by number and in order.
std::uint64_t read_out_memory(std::uint64_t K, bool counts) { return record_memory(K, false) * (counts ? 3 : 1); }

// What the record of the blocks ending at from..n says: the lengths are
// tried 1, 2, ... as long as the counting bound admits them, and then every
// length through `lengths` is read as well.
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

// A source that reads a table.
TotientSource table_source(std::span<std::uint64_t const> table) {
  return [table](std::uint64_t first, std::uint64_t last, SegmentConsumer const& consume) {
    if (table.empty()) return;
    std::uint64_t const end = std::min<std::uint64_t>(last, table.size() - 1);
    if (first > end) return;
    consume(table.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first) + 1), first);
  };
}

} // namespace

TotientSource sieve_source() {
  return [](std::uint64_t first, std::uint64_t last, SegmentConsumer const& consume) {
    for_each_totient_segment(first, last, segment_size, consume);
  };
}

TotientSource shared_sieve_source(std::uint64_t first, std::uint64_t last) {
  // A narrow window far out streams its primes; otherwise the sieving powers
  // through last are found once, by the first sweep that needs them, and a
  // sweep that ends leaves its segments (scratch, buckets) to the next one,
  // so the chunks of a census touch fresh memory only for the first few.
  if (streams_sieving_primes(first, last)) return sieve_source();
  struct Shared {
    std::once_flag found;
    SievingPowers powers;
    std::mutex spare_lock;
    std::vector<std::unique_ptr<TotientSegments>> spare;
  };
  auto shared = std::make_shared<Shared>();
  return [shared, last](std::uint64_t from, std::uint64_t to, SegmentConsumer const& consume) {
    std::call_once(shared->found, [&] { shared->powers = find_sieving_powers(last); });
    std::unique_ptr<TotientSegments> segments;
    {
      std::lock_guard const hold(shared->spare_lock);
      if (!shared->spare.empty()) {
        segments = std::move(shared->spare.back());
        shared->spare.pop_back();
      }
    }
    if (segments)
      restart_totient_segments(*segments, from, to);
    else
      segments = std::make_unique<TotientSegments>(start_totient_segments(from, to, segment_size, shared->powers));
    sweep_totient_segments(*segments, consume);
    std::lock_guard const hold(shared->spare_lock);
    shared->spare.push_back(std::move(segments));
  };
}

// The record of lengths 1..K of the ends first_end..last_end.
CensusRecord sweep_record(TotientSource const& source, std::uint64_t first_end, std::uint64_t last_end, std::uint64_t K,
                          bool counts, std::atomic<std::uint64_t>* swept = nullptr) {
  CensusRecord record = empty_record(first_end, last_end, K, counts);
  if (first_end > last_end) return record;
  if (counts)
    sweep_into<true>(record, source, first_end, last_end, swept);
  else
    sweep_into<false>(record, source, first_end, last_end, swept);
  return record;
}

CensusRecord record_blocks(TotientSource const& source, std::uint64_t first_end, std::uint64_t last_end,
                           std::uint64_t K, bool counts) {
  return sweep_record(source, first_end, last_end, K, counts);
}

std::uint64_t starting_length(std::uint64_t from, std::uint64_t n, std::uint64_t first_length, std::uint64_t lengths) {
  std::uint64_t const first = std::max<std::uint64_t>(from, 1);
  std::uint64_t K = 1;
  while (K < first_length && within_counting_bound(K + 1, first, n)) ++K;
  return std::max(K, lengths);
}

Census census(std::uint64_t from, std::uint64_t n, CensusRun const& run) {
  std::uint64_t const first = std::max<std::uint64_t>(from, 1);
  std::uint64_t K = run.resume ? run.resume->lengths.size() : starting_length(first, n, run.first_length, run.lengths);
  // No block ends in range (n = 0, or from past n, or no values): every
  // length asked for is read from an empty record.
  std::uint64_t const last = std::min(n, run.values_last);
  if (first > last) return census_of_record(empty_record(first, first - 1, K, run.counts), first, n, run.lengths);
  TotientSource const source =
      run.source ? run.source : shared_sieve_source(first > longest_length ? first - longest_length : 0, n);
  ChunkScheduler const scheduler = run.scheduler.run ? run.scheduler : calling_thread_scheduler();
  bool resuming = run.resume != nullptr;
  for (;;) {
    // The record so far: where a checkpoint left off, or nothing.
    CensusRecord start = resuming ? *run.resume : empty_record(first, first - 1, K, run.counts);
    resuming = false;
    ChunkWork const work = [&](std::uint64_t first_end, std::uint64_t last_end, std::atomic<std::uint64_t>& swept) {
      return sweep_record(source, first_end, last_end, K, run.counts, &swept);
    };
    // Length K complete while K + 1 is admitted: it has to be recorded too.
    StopTest const stop = [&](CensusRecord const& merged) {
      if (run.watch) run.watch(merged);
      LengthRecord const& top = merged.lengths.back();
      return top.seen == top.total && within_counting_bound(K + 1, first, n);
    };
    MergedChunks merged;
    if (start.last >= last) { // nothing left to sweep
      merged.stopped = scheduler.agree ? scheduler.agree(stop(start)) : stop(start);
      merged.record = std::move(start);
    } else {
      std::uint64_t const begin = start.last + 1;
      ChunkPlan const plan = run.chunk_size ? ChunkPlan{begin, last, run.chunk_size}
                                            : plan_census_chunks(begin, last, scheduler.workers, run.min_chunk,
                                                                 record_words(K, run.counts));
      // Progress counts the ends swept before too.
      ProgressFn progress;
      if (run.progress)
        progress = [&](std::uint64_t done, std::uint64_t) { run.progress(done + (begin - first), last - first + 1); };
      merged = scheduler.run(plan, std::move(start), work, stop, progress);
    }
    if (!merged.stopped) return census_of_record(merged.record, first, n, run.lengths);
    ++K; // and sweep again from the start, so far only up to a first cutoff
  }
}

Census census(std::uint64_t from, std::uint64_t n, TotientSource const& source, ProgressFn const& progress,
              std::uint64_t first_length) {
  CensusRun run;
  run.source = source;
  run.progress = progress;
  run.first_length = first_length;
  return census(from, n, run);
}

Census census_through(std::uint64_t n, ProgressFn const& progress) { return census_window(1, n, progress); }

Census census_window(std::uint64_t from, std::uint64_t n, ProgressFn const& progress, unsigned threads) {
  return census_task(CensusTask{from, n}, CensusHooks{progress, {}, {}}, threads);
}

Census census_task(CensusTask const& task, CensusHooks const& hooks, unsigned threads) {
  CensusRun run;
  run.progress = hooks.progress;
  run.resume = hooks.resume;
  run.watch = hooks.watch;
  run.lengths = task.lengths;
  run.counts = task.counts;
  if (threads > 0) run.scheduler = thread_scheduler(threads);
  return census(task.from, task.n, run);
}

std::uint64_t census_memory(std::uint64_t from, std::uint64_t n, unsigned threads) {
  return census_budget(CensusTask{from, n}, threads).bytes;
}

std::uint64_t census_memory(CensusTask const& task, unsigned threads) { return census_budget(task, threads).bytes; }

ChunkPlan census_chunk_plan(CensusTask const& task, unsigned workers) {
  std::uint64_t const first = std::max<std::uint64_t>(task.from, 1);
  std::uint64_t const K = starting_length(first, task.n, first_recorded_length, task.lengths);
  return plan_census_chunks(first, task.n, std::max(workers, 1u), CensusRun{}.min_chunk, record_words(K, task.counts));
}

std::uint64_t longest_recorded_length(CensusTask const& task) {
  // One more than the first recorded joins when a length completes
  // (F(n) + 1 <= 5 within reach), or those asked.
  return std::max(first_recorded_length + 1, task.lengths);
}

CensusBudget census_budget(CensusTask const& task, unsigned threads) {
  std::uint64_t const K = longest_recorded_length(task);
  std::uint64_t const first = std::max<std::uint64_t>(task.from, 1);
  if (first > task.n) return {read_out_memory(K, task.counts) + 2 * record_memory(K, task.counts), 0, 0};
  threads = std::max(threads, 1u);
  ChunkPlan const plan = census_chunk_plan(task, threads);
  std::uint64_t const chunks = plan.count();
  auto const workers = static_cast<unsigned>(workers_started(threads, chunks));
  std::uint64_t const first_value = first > longest_length ? first - longest_length : 0;
  // Each worker sweeps a chunk at a time, with its segments; the first
  // sweep finds the sieving primes that all share.
  std::uint64_t const sweep = sweep_memory(sweep_size(0, plan.size + K - 2));
  std::uint64_t sieves = sieving_memory(first_value, task.n, segment_size);
  if (!streams_sieving_primes(first_value, task.n))
    sieves += (workers - 1) * shared_sieving_memory(first_value, task.n, segment_size);
  // The records the scheduler holds, and one read from a checkpoint.
  std::uint64_t const records = (records_held(workers, chunks) + 1) * record_memory(K, task.counts);
  // The code, stacks and allocator arenas a census touches beyond a run
  // that sweeps nothing: measured at about 300 KiB, and some a worker.
  std::uint64_t const touched = (512u << 10) + workers * (128u << 10);
  return {sieves + workers * sweep + records + read_out_memory(K, task.counts) + touched, workers, chunks};
}

FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n) {
  CensusRun run;
  run.source = table_source(table);
  run.values_last = table.empty() ? 0 : table.size() - 1;
  return census(1, n, run).result;
}

} // namespace orvane
