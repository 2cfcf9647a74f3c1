// Censuses of windows of real totients across 2^b, where the 32-bit keys of
// the values lose one more bit. No oracle: the census of A..N must be the
// merge of the censuses of A..S-1 and S..N at every split S, and the same
// on threads with a chunk edge at the crossing. Batch edges (a sweep reads
// its values 2^15 at a time from K - 1 before its first end) are placed at
// the crossing and just after the nearest pair of values below it whose
// keys meet under the shift past the crossing but not under the one before:
// the blocks that straddle such an edge hold two values whose keys meet.
#pragma once

#include "census_record.hpp"
#include "census_task.hpp"
#include "threads.hpp"
#include "totients_through.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

namespace test_support {

struct SievedWindow {
  std::uint64_t offset = 0; // values[i] = phi(offset + i)
  std::vector<std::uint64_t> values;
  // Values read outside the window are a fault of the test: it fails.
  orvane::TotientSource source() const {
    return [this](std::uint64_t first, std::uint64_t last, orvane::SegmentConsumer const& consume) {
      if (first < offset || last > this->last()) throw std::out_of_range("read outside the sieved window");
      consume(std::span(values).subspan(first - offset, last - first + 1), first);
    };
  }
  std::uint64_t last() const { return offset + values.size() - 1; }
};

inline SievedWindow sieve_window(std::uint64_t first, std::uint64_t last) {
  SievedWindow w{first, {}};
  w.values.reserve(last - first + 1);
  orvane::for_each_totient_segment(first, last, 1u << 15, [&](std::span<std::uint64_t const> v, std::uint64_t) {
    w.values.insert(w.values.end(), v.begin(), v.end());
    return true;
  });
  return w;
}

// The later index j of the nearest pair among the `reach` ends below
// `crossing`, fewer than K - 1 apart (so that a block of length K ending
// past j holds both), whose values agree once shifted right by `shift` but
// not by one bit less; 0 if there is none.
inline std::uint64_t meeting_pair_below(SievedWindow const& w, std::uint64_t crossing, std::uint64_t reach,
                                        unsigned shift, std::uint64_t K) {
  for (std::uint64_t j = crossing - 1; j >= std::max(crossing - reach, w.offset + K); --j)
    for (std::uint64_t d = 1; d + 1 < K; ++d) {
      std::uint64_t const a = w.values[j - w.offset], b = w.values[j - d - w.offset];
      if ((a >> shift) == (b >> shift) && (a >> (shift - 1)) != (b >> (shift - 1))) return j;
    }
  return 0;
}

// The census of first..last from one sweep, the merge of two sweeps at
// each split, and the threaded census with a chunk edge at `edge`.
inline void expect_census_is_merge_of_parts(SievedWindow const& w, std::uint64_t first, std::uint64_t last,
                                            std::uint64_t K, std::vector<std::uint64_t> const& splits,
                                            std::uint64_t edge) {
  orvane::TotientSource const source = w.source();
  bool const counts = true;
  orvane::CensusRecord const whole = orvane::record_blocks(source, first, last, K, counts);
  for (std::uint64_t s : splits) {
    if (s <= first || s > last) continue;
    orvane::CensusRecord merged = orvane::record_blocks(source, first, s - 1, K, counts);
    orvane::merge_into(merged, orvane::record_blocks(source, s, last, K, counts));
    ASSERT_EQ(merged, whole) << first << ".." << last << " split at " << s << ", K = " << K;
  }
  orvane::CensusRun one;
  one.source = source;
  one.lengths = K;
  one.counts = counts;
  one.chunk_size = last - first + 1;
  orvane::Census const expected = orvane::census(first, last, one);
  for (unsigned threads : {1u, 2u, 3u}) {
    orvane::CensusRun run = one;
    run.scheduler = orvane::thread_scheduler(threads);
    run.chunk_size = edge > first && edge <= last ? edge - first : 1000 + threads;
    ASSERT_EQ(orvane::census(first, last, run), expected)
        << first << ".." << last << " on " << threads << " threads, chunk edge at " << edge << ", K = " << K;
  }
}

// For each 2^b: windows of 2^16 ends around it whose sweeps put a batch edge
// just after the nearest meeting pair below 2^b, or at 2^b itself, split at
// every end near the crossing and near the pair, and at random.
inline void check_crossings(unsigned lowest_b, unsigned highest_b) {
  constexpr std::uint64_t batch = 1u << 15;
  std::mt19937_64 random(lowest_b);
  for (unsigned b = lowest_b; b <= highest_b; ++b) {
    std::uint64_t const crossing = std::uint64_t{1} << b;
    SievedWindow const w = sieve_window(crossing - 2 * batch, crossing + batch);
    unsigned const shift = b + 1 - 32; // the keys' shift past the crossing
    for (std::uint64_t K : {5u, 8u}) {
      std::vector<std::uint64_t> edges = {crossing};
      std::uint64_t const j = meeting_pair_below(w, crossing, batch - 1, shift, K);
      if (j != 0) edges.push_back(j + 1);
      for (std::uint64_t edge : edges) {
        std::uint64_t const first = edge - batch + (K - 1); // batches start at first - (K - 1)
        std::uint64_t const last = std::min(w.last(), first + 2 * batch);
        std::vector<std::uint64_t> splits;
        for (std::uint64_t s = edge - K; s <= edge + K; ++s) splits.push_back(s);
        for (std::uint64_t s = crossing - K; s <= crossing + K; ++s) splits.push_back(s);
        for (int i = 0; i < 8; ++i) splits.push_back(first + 1 + random() % (last - first));
        expect_census_is_merge_of_parts(w, first, last, K, splits, crossing);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Windows at random far out (2^33 .. 2^50), random lengths 2..8 and splits.
inline void check_random_windows(int windows, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  for (int i = 0; i < windows; ++i) {
    std::uint64_t const first = (std::uint64_t{1} << 33) + random() % ((std::uint64_t{1} << 50) - (1u << 18));
    std::uint64_t const last = first + random() % 100000;
    std::uint64_t const K = 2 + random() % 7;
    // The census records at least length 5, so its sweeps read from 4
    // before first whatever K is: the window starts 20 before it.
    SievedWindow const w = sieve_window(first - 20, last);
    std::vector<std::uint64_t> splits;
    for (int s = 0; s < 4; ++s) splits.push_back(first + random() % (last - first + 1));
    expect_census_is_merge_of_parts(w, first, last, K, splits, first + random() % (last - first + 1));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

} // namespace test_support
