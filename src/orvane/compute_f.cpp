// The F(n) census in one pass over the totients.
//
// Block ranks. Read a block ending at e from its end: for j = 1, 2, ..., let
// a_j(e) be the number of values after position e - j, up to e, that are
// smaller than the value at e - j. The digits a_1 .. a_(k-1), with
// 0 <= a_j <= j, number the strict patterns of length k in the factorial
// number system: rank_k(e) = sum a_j j!. The rank of length k + 1 only adds
// the digit a_k k!, so one set of digits serves every length at once.
//
// Ties. A block of length k ending at e is strict when no two of its values
// are equal, that is when e - k + 1 > tie_reaches, the latest index a with
// phi(a) = phi(b) for some b in a + 1 .. e. Each index is checked against the
// few before it, and the rare repeats are followed up one by one.
//
// Lengths. All (k + 1)! patterns of length k + 1 have occurred by some
// bound only if all k! of length k occurred before it, so the first cutoffs
// increase with k. The census records two lengths at a time: the shortest that is not
// yet complete, and the next. When the shorter completes, the longer takes
// its place, and the patterns of its blocks that ended before it was
// recorded are gathered by sweeping that prefix again: a prefix that ends at
// the previous first cutoff, far below the current one, so cheap.
//
// A pattern of length k + 1 seen before was seen with its last k values, so
// most blocks need one bit test, of the longer length only.
//
// Cost: per index, k (k + 1) / 2 comparisons for the digits (vectorised
// across consecutive blocks) and usually one bit test; memory: a bitmap of
// k! bits for each recorded length, a hash set of ranks beyond 11, and one
// chunk of values.
#include "compute_f.hpp"

#include "block_ranks.hpp"
#include "totients_through.hpp"

#include <algorithm>
#include <unordered_set>

namespace orvane {
namespace {

constexpr std::size_t chunk_size = 1u << 15;
constexpr std::size_t longest_length = 20;                     // 21! > 2^64 > any n
constexpr std::uint64_t bitmap_limit = std::uint64_t{1} << 28; // patterns kept as bits

std::uint64_t factorial(std::uint64_t k) {
  std::uint64_t product = 1;
  for (std::uint64_t i = 2; i <= k; ++i) product *= i;
  return product;
}

// Whether length k has at least k! blocks by n: k <= n and k! <= n - k + 1.
// The test comes before each multiplication, so nothing overflows.
bool within_counting_bound(std::uint64_t k, std::uint64_t n) {
  if (k > n) return false;
  std::uint64_t const blocks = n - k + 1;
  std::uint64_t product = 1;
  for (std::uint64_t i = 2; i <= k; ++i) {
    if (product > blocks / i) return false;
    product *= i;
  }
  return true;
}

// The distinct strict patterns of one length seen so far, by rank.
struct PatternRecord {
  std::uint64_t length = 0;
  std::uint64_t total = 0; // length!
  std::uint64_t count = 0;
  std::uint64_t first_end = 0; // blocks that end before this are not recorded yet
  std::vector<std::uint64_t> bits;
  std::unordered_set<std::uint64_t> ranks; // lengths past the bitmap limit
};

PatternRecord start_record(std::uint64_t length, std::uint64_t first_end) {
  PatternRecord record;
  record.length = length;
  record.total = factorial(length);
  record.first_end = first_end;
  if (record.total <= bitmap_limit) record.bits.assign(record.total / 64 + 1, 0);
  return record;
}

[[gnu::noinline]] bool record_rank_in_set(PatternRecord& record, std::uint64_t rank) {
  bool const is_new = record.ranks.insert(rank).second;
  record.count += is_new;
  return is_new;
}

// Records the rank; true when it is new. Called for nearly every block, and
// nearly always with a rank seen before, so that case is kept short.
[[gnu::always_inline]] inline bool record_rank(PatternRecord& record, std::uint64_t rank) {
  if (record.bits.empty()) [[unlikely]]
    return record_rank_in_set(record, rank);
  std::uint64_t& word = record.bits[rank / 64];
  std::uint64_t const bit = std::uint64_t{1} << (rank % 64);
  if (word & bit) [[likely]]
    return false;
  word |= bit;
  ++record.count;
  return true;
}

// A pass over the blocks, fed one segment of totients after another.
struct Sweep {
  RankKernel kernel = nullptr;
  // The last longest_length values before the chunk, then the chunk.
  std::vector<std::uint64_t> window = std::vector<std::uint64_t>(longest_length + chunk_size, 0);
  std::vector<std::uint32_t> narrow_window = std::vector<std::uint32_t>(longest_length + chunk_size, 0);
  std::vector<std::uint64_t> rank = std::vector<std::uint64_t>(chunk_size);
  std::vector<std::uint8_t> repeats = std::vector<std::uint8_t>(chunk_size);
  std::uint64_t tie_reaches = 0; // latest a with phi(a) = phi(b), a < b <= the last index seen
  std::uint64_t next_index = 0;  // the index of the first value not seen yet
};

// The nearest earlier index within the K - 1 before e whose value equals the
// value at e; values[0] is the value at e, and one of them is known to match.
std::uint64_t nearest_equal(std::uint64_t const* values, std::uint64_t e, std::size_t K) {
  std::size_t d = 1;
  while (d + 1 < K && values[-static_cast<std::ptrdiff_t>(d)] != values[0]) ++d;
  return e - d;
}

// Ranks of a run of consecutive blocks, as the kernel left them.
struct Digits {
  std::uint64_t const* values; // values[i] is the value at e0 + i
  std::uint64_t e0;
  std::size_t count;
  std::size_t K;
  std::uint64_t const* rank; // of length K
  std::uint8_t const* repeats;
};

// Brings tie_reaches up to date for the block ending at position i, and
// returns the length of the longest strict block that ends there (at most K).
[[gnu::always_inline]] inline std::uint64_t strict_length_at(Sweep& sweep, Digits const& d, std::size_t i) {
  std::uint64_t const e = d.e0 + i;
  if (d.repeats[i]) [[unlikely]]
    sweep.tie_reaches = std::max(sweep.tie_reaches, nearest_equal(d.values + i, e, d.K));
  return e - sweep.tie_reaches;
}

// Passes values through the window a chunk at a time and computes the
// digits for the longest length K() that the sweep records; visit(digits)
// handles a prefix of the blocks and returns how many, or 0 to end the sweep.
// It stops early when K changes, and is called again for the rest.
template <typename LengthK, typename Visit>
bool feed(Sweep& sweep, std::span<std::uint64_t const> values, LengthK&& K, Visit&& visit) {
  std::uint64_t* const chunk = sweep.window.data() + longest_length;
  while (!values.empty()) {
    std::size_t const length = std::min(values.size(), chunk_size);
    std::copy_n(values.begin(), length, chunk);
    // Below 2^32 every value fits 32 bits; the narrow copy carries its own window.
    std::uint32_t* narrow = nullptr;
    if (sweep.next_index + length <= (std::uint64_t{1} << 32)) {
      narrow = sweep.narrow_window.data() + longest_length;
      std::copy(chunk - longest_length, chunk + length, narrow - longest_length);
    }
    for (std::size_t first = 0; first < length;) {
      Digits const digits{chunk + first, sweep.next_index + first, length - first,
                          K(),           sweep.rank.data(),        sweep.repeats.data()};
      sweep.kernel(digits.K, digits.values, narrow ? narrow + first : nullptr, digits.count, sweep.rank.data(),
                   sweep.repeats.data());
      std::size_t const handled = visit(digits);
      if (handled == 0) return false;
      first += handled;
    }
    sweep.next_index += length;
    std::copy(chunk + length - longest_length, chunk + length, sweep.window.data());
    values = values.subspan(length);
  }
  return true;
}

// Records the patterns of the record's length for the blocks that end at
// record.length .. record.first_end - 1, which were not recorded yet.
void record_prefix(PatternRecord& record, TotientSource const& source, RankKernel kernel) {
  if (record.first_end <= record.length) return;
  std::uint64_t const last_end = record.first_end - 1;
  std::uint64_t const k = record.length;
  Sweep sweep;
  sweep.kernel = kernel;
  source(last_end, [&](std::span<std::uint64_t const> values, std::uint64_t) {
    return feed(
        sweep, values, [&] { return static_cast<std::size_t>(k); },
        [&](Digits const& d) {
          for (std::size_t i = 0; i < d.count; ++i) {
            std::uint64_t const e = d.e0 + i;
            if (e == 0) continue;
            if (strict_length_at(sweep, d, i) >= k && e >= k && e <= last_end) record_rank(record, d.rank[i]);
          }
          return d.count;
        });
  });
  record.first_end = k;
}

// A source that reads a table.
TotientSource table_source(std::span<std::uint64_t const> table) {
  return [table](std::uint64_t last, SegmentConsumer const& consume) {
    if (table.empty()) return;
    std::uint64_t const end = std::min<std::uint64_t>(last, table.size() - 1);
    consume(table.first(static_cast<std::size_t>(end) + 1), 0);
  };
}

// A source that sieves the totients segment by segment.
TotientSource sieve_source() {
  return [](std::uint64_t last, SegmentConsumer const& consume) { for_each_totient_segment(last, 1u << 15, consume); };
}

} // namespace

Census census(std::uint64_t n, TotientSource const& source, ProgressFn const& progress) {
  Census out;
  if (n == 0) return out;
  RankKernel const kernel = widest_rank_kernel();

  // The shortest incomplete length, and the next when within the counting bound.
  std::optional<PatternRecord> shorter = start_record(1, 1);
  std::optional<PatternRecord> longer;
  if (within_counting_bound(2, n)) longer = start_record(2, 1);

  Sweep sweep;
  sweep.kernel = kernel;
  std::uint64_t reported = 0;
  // Marks the blocks of a run of digits; stops after a completion, when the
  // digits must run one further.
  auto visit = [&](Digits const& d) -> std::size_t {
    PatternRecord& low = *shorter;
    std::uint64_t const k = low.length;
    std::size_t i = 0;
    // The common case, both lengths kept as bitmaps, with what the loop
    // reads held in locals: the compiler cannot tell that the stores to the
    // bitmaps leave the records alone.
    if (!low.bits.empty() && (!longer || !longer->bits.empty())) {
      std::uint64_t* const low_bits = low.bits.data();
      std::uint64_t* const high_bits = longer ? longer->bits.data() : nullptr;
      std::uint64_t const low_total = low.total;
      std::uint64_t low_count = low.count;
      std::uint64_t high_count = longer ? longer->count : 0;
      std::uint64_t tie_reaches = sweep.tie_reaches;
      for (; i < d.count; ++i) {
        std::uint64_t const e = d.e0 + i;
        if (e == 0) [[unlikely]]
          continue; // index 0 ends no block
        if (d.repeats[i]) [[unlikely]]
          tie_reaches = std::max(tie_reaches, nearest_equal(d.values + i, e, d.K));
        std::uint64_t const strict_length = e - tie_reaches;
        if (e < k || strict_length < k) [[unlikely]]
          continue;
        std::uint64_t rank = d.rank[i];
        if (high_bits) {
          if (strict_length > k) [[likely]] {
            // A pattern of length k + 1 seen before was seen with its last k values.
            if ((high_bits[rank / 64] >> (rank % 64)) & 1) [[likely]]
              continue;
            high_bits[rank / 64] |= std::uint64_t{1} << (rank % 64);
            ++high_count;
          }
          rank %= low_total; // the rank of the last k values
        }
        if ((low_bits[rank / 64] >> (rank % 64)) & 1) continue;
        low_bits[rank / 64] |= std::uint64_t{1} << (rank % 64);
        if (++low_count == low_total) break;
      }
      sweep.tie_reaches = tie_reaches;
      low.count = low_count;
      if (longer) longer->count = high_count;
    } else {
      for (; i < d.count; ++i) {
        std::uint64_t const e = d.e0 + i;
        if (e == 0) continue;
        std::uint64_t const strict_length = strict_length_at(sweep, d, i);
        if (e < k || strict_length < k) continue;
        std::uint64_t rank = d.rank[i];
        if (longer) {
          if (strict_length > k) record_rank(*longer, rank);
          rank %= low.total;
        }
        if (record_rank(low, rank) && low.count == low.total) break;
      }
    }
    if (i == d.count) return d.count;
    // Length k is complete at e: the longer length takes its place.
    std::uint64_t const e = d.e0 + i;
    out.cutoffs.push_back(e);
    shorter = std::move(longer);
    longer.reset();
    if (!shorter) return 0; // the next length is past the counting bound: F(n) = k
    record_prefix(*shorter, source, kernel);
    if (e < n && within_counting_bound(k + 2, n)) longer = start_record(k + 2, e + 1);
    return i + 1; // the digits now run one further
  };
  source(n, [&](std::span<std::uint64_t const> values, std::uint64_t low) {
    if (progress && low - reported >= progress_interval) progress(reported = low, n);
    return feed(
        sweep, values, [&] { return static_cast<std::size_t>(shorter->length) + (longer ? 1 : 0); }, visit);
  });
  if (progress) progress(n, n);

  out.result.f = out.cutoffs.size();
  if (shorter) {
    out.result.next_seen = shorter->count;
    out.result.next_total = shorter->total;
  }
  return out;
}

Census census_through(std::uint64_t n, ProgressFn const& progress) { return census(n, sieve_source(), progress); }

FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n) {
  return census(n, table_source(table)).result;
}

} // namespace orvane
