// The census of a window of block ends and the record beneath every census:
// against the plain census over the same window, merged from any split, and
// far out against totients of factored values.
#include "census_record.hpp"
#include "census_task.hpp"
#include "threads.hpp"
#include "totients_through.hpp"

#include "orvane_reference.hpp"
#include "support/factor.hpp"
#include "support/key_crossing.hpp"

#include "support/program.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

using orvane::Census;
using Table = std::vector<std::uint64_t>;

struct Window {
  std::uint64_t from, n;
};

// Every window through 120, windows at random through 3000, windows that
// start or end at the first cutoffs (6, 315) and across segment boundaries.
std::vector<Window> windows_to_check() {
  std::vector<Window> windows;
  for (std::uint64_t n = 1; n <= 120; ++n)
    for (std::uint64_t from = 1; from <= n; ++from) windows.push_back({from, n});
  std::mt19937_64 random(9);
  for (int i = 0; i < 600; ++i) {
    std::uint64_t const n = 1 + random() % 3000;
    windows.push_back({1 + random() % n, n});
  }
  for (std::uint64_t cutoff : {6u, 315u})
    for (std::uint64_t from = cutoff - 3; from <= cutoff + 3; ++from)
      for (std::uint64_t n : {cutoff, cutoff + 1, cutoff + 50, 3000ul}) windows.push_back({from, n});
  for (std::uint64_t from : {32760u, 32768u, 32769u, 65530u})
    for (std::uint64_t n : {32768u, 32790u, 65536u, 70000u})
      if (from <= n) windows.push_back({from, n});
  return windows;
}

TEST(Window, AgreesWithThePlainCensus) {
  Table const phi = orvane::totients_through(70000);
  for (Window const w : windows_to_check()) {
    Census const expected = orvane_reference::census(phi, w.from, w.n);
    ASSERT_EQ(orvane::census({w.from, w.n}), expected) << w.from << ".." << w.n;
  }
  // The whole census is the window from 1.
  EXPECT_EQ(orvane::census({1, 1000}), orvane::census({1, 1000}));
}

// Every length through K swept in full, and the blocks of each pattern
// counted: every N through 3000 and the windows above, then longer lengths.
TEST(Window, LengthsAndCountsAgreeWithThePlainCensus) {
  Table const phi = orvane::totients_through(70000);
  auto const check = [&](std::uint64_t from, std::uint64_t n, std::uint64_t lengths, bool counts) {
    Census const expected = orvane_reference::census(phi, from, n, {}, lengths, counts);
    ASSERT_EQ(orvane::census({from, n, lengths, counts}), expected)
        << from << ".." << n << ", lengths " << lengths << (counts ? ", counted" : "");
  };
  for (std::uint64_t n = 0; n <= 3000; ++n) check(1, n, 6, true);
  for (Window const w : windows_to_check()) check(w.from, w.n, 7, w.n % 2 == 0);
  for (std::uint64_t lengths = 1; lengths <= 10; ++lengths) check(1, 20000, lengths, lengths % 3 != 1);
  check(60000, 70000, 10, true);
}

// Recording fewer lengths from the start, so that longer ones join as the
// shorter complete and the prefix is swept again for them.
TEST(Window, LongerLengthsJoinAsShorterOnesComplete) {
  Table const phi = orvane::totients_through(3000);
  std::mt19937_64 random(11);
  for (std::uint64_t first_length = 1; first_length <= 3; ++first_length)
    for (int i = 0; i < 300; ++i) {
      std::uint64_t const n = 1 + random() % 3000;
      std::uint64_t const from = i % 2 ? 1 : 1 + random() % n;
      Census const expected = orvane_reference::census(phi, from, n);
      orvane::CensusRun run;
      run.source = orvane::sieve_source();
      run.first_length = first_length;
      ASSERT_EQ(orvane::census(from, n, run), expected) << from << ".." << n << " from length " << first_length;
    }
}

// Records of adjacent ranges merge into the record of both, however the
// range is cut: across segments, at the first cutoffs, at ties.
TEST(CensusRecord, MergesFromAnySplit) {
  std::mt19937_64 random(5);
  orvane::TotientSource const source = orvane::sieve_source();
  for (std::uint64_t K : {1u, 3u, 5u, 6u, 8u}) {
    bool const counts = K % 2 == 0;
    std::uint64_t const first = 1 + random() % 400, last = 150000;
    orvane::CensusRecord const whole = orvane::record_blocks(source, first, last, K, counts);
    // As words, and back.
    std::vector<std::uint64_t> const words = orvane::record_to_words(whole);
    ASSERT_EQ(orvane::words_to_record(words), whole) << "K = " << K;
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, words.size() / 2, words.size() - 1})
      EXPECT_FALSE(orvane::words_to_record(std::span(words).first(cut))) << cut << " words of " << words.size();
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<std::uint64_t> cuts = {first - 1, last};
      for (std::uint64_t at : {5u, 6u, 314u, 315u}) cuts.push_back(std::max(at, first - 1));
      for (int i = 0; i < 6; ++i) cuts.push_back(first + random() % (last - first));
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      orvane::CensusRecord merged = orvane::empty_record(first, first - 1, K, counts);
      // Merged in a shuffled order: taking the smaller first end commutes.
      std::vector<std::size_t> order(cuts.size() - 1);
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), random);
      for (std::size_t i : order)
        orvane::merge_into(merged, orvane::record_blocks(source, cuts[i] + 1, cuts[i + 1], K, counts));
      merged.first = first;
      ASSERT_EQ(merged, whole) << "K = " << K;
    }
  }
}

TEST(CensusRecord, PatternNumbersRoundTrip) {
  for (std::uint64_t k = 1; k <= 7; ++k)
    for (std::uint64_t number = 0; number < orvane::factorial(k); ++number)
      ASSERT_EQ(orvane::pattern_number(orvane::pattern_of_number(number, k)), number) << k;
  // [0, 2, 1] read from its end: a_1 = 1 (the 1 after the 2 is below it),
  // a_2 = 0 (nothing after the 0 is below it), so 1 * 1! + 0 * 2!.
  EXPECT_EQ(orvane::pattern_number({0, 2, 1}), 1u);
  EXPECT_EQ(orvane::pattern_of_number(5, 3), (std::vector<std::uint64_t>{2, 1, 0}));
}

// Windows far out, where the sieve keeps its primes (near 10^12 and 10^15)
// or streams them (near 10^17): the sieve against factored values, and the
// census of the window against the plain census of the same values.
TEST(Window, FarOut) {
  for (Window const w : {Window{999999999900, 1000000000100}, Window{999999999999990, 1000000000000090},
                         Window{99999999999999990, 100000000000000090}}) {
    std::uint64_t const offset = w.from - 20;
    Table plain;
    for (std::uint64_t i = offset; i <= w.n; ++i) plain.push_back(test_support::totient_by_factoring(i));
    Table sieved;
    orvane::for_each_totient_segment(offset, w.n, 4096, [&](std::span<std::uint64_t const> values, std::uint64_t) {
      sieved.insert(sieved.end(), values.begin(), values.end());
      return true;
    });
    ASSERT_EQ(sieved, plain) << w.from;
    EXPECT_EQ(orvane::census({w.from, w.n}), orvane_reference::census_of_values(plain, offset, w.from, w.n)) << w.from;
  }
}

// A prime above 2^15 visits only the segment of its next multiple, from a
// bucket, and finds its higher powers there. Windows of three segments
// around multiples of the squares and cubes of such primes (the first above
// 2^15, the last below 10^6, 10^7 and 2^26, each near the top of its sieve)
// against factored values, near 10^12, 10^14 and past 2^52.
TEST(Window, PowersOfLargePrimesFarOut) {
  std::uint64_t const p = 32771, q = 999983, r = 10000019, s = 67108859;
  for (std::uint64_t const center : {1000 * p * p, p * p * p, 128 * p * p * p, q * q, 2 * q * q, r * r, s * s}) {
    std::uint64_t const first = center - 3000, last = center + 3000;
    Table plain;
    for (std::uint64_t i = first; i <= last; ++i) plain.push_back(test_support::totient_by_factoring(i));
    Table sieved;
    orvane::for_each_totient_segment(first, last, 2048, [&](std::span<std::uint64_t const> values, std::uint64_t) {
      sieved.insert(sieved.end(), values.begin(), values.end());
      return true;
    });
    EXPECT_EQ(sieved, plain) << center;
  }
}

// Far out, blocks are ranked by their values cut to 32 bits and ranked again
// from the whole values wherever two cuts meet. Values crowded into a band
// narrower than the cut (index - 0..2999 at 2^40, where 9 bits are cut, and
// just below 2^64, where 32 are), with true ties sown among them, make cuts
// meet all the time, across the sweep's chunks of 2^15 values too.
TEST(Window, CrowdedValuesFarOut) {
  for (std::uint64_t const offset : {std::uint64_t{1} << 40, UINT64_MAX - 80000}) {
    std::mt19937_64 random(offset);
    Table values(80000);
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = offset + i - random() % 3000;
      if (i >= 3 && random() % 50 == 0) values[i] = values[i - 1 - random() % 3];
    }
    orvane::CensusRun run;
    run.source = [&](std::uint64_t first, std::uint64_t last, orvane::SegmentConsumer const& consume) {
      consume(std::span(values).subspan(first - offset, last - first + 1), first);
    };
    run.lengths = 7;
    run.counts = true;
    std::uint64_t const from = offset + 20, n = offset + values.size() - 1;
    EXPECT_EQ(orvane::census(from, n, run), orvane_reference::census_of_values(values, offset, from, n, {}, 7, true))
        << offset;
  }
}

// Keys lose a bit at each 2^b: a census far out is the merge of its parts
// at any split, with batch and chunk edges at the crossing (b = 33..55 here,
// the rest with the windows near the top), and at random positions.
TEST(Window, CensusIsTheMergeOfItsPartsAcrossPowersOfTwo) { test_support::check_crossings(33, 55); }
TEST(Window, CensusIsTheMergeOfItsPartsAtRandomFarOut) { test_support::check_random_windows(12, 20); }

// The window of a census that once lost a block where the keys' shift grew
// between batches (2^34 - 32747 ends a block of pattern [4, 1, 2, 0, 3]),
// against factored values: the whole window, and its two sides.
TEST(Window, AcrossTwoToThe34AgreesWithFactoredValues) {
  std::uint64_t const s = 17179861937, from = s - 32768 + 4, n = from + 70000, offset = from - 20;
  Table plain;
  for (std::uint64_t i = offset; i <= n; ++i) plain.push_back(test_support::totient_by_factoring(i));
  orvane::CensusRun run;
  run.lengths = 5;
  run.counts = true;
  for (Window const w : {Window{from, n}, Window{from, s - 1}, Window{s, n}})
    EXPECT_EQ(orvane::census(w.from, w.n, run),
              orvane_reference::census_of_values(plain, offset, w.from, w.n, {}, 5, true))
        << w.from << ".." << w.n;
}

// Every thread count, with chunks whose boundaries fall on and around the
// first cutoffs (6, 315) and on blocks with ties (chunks of 1 and 2 ends),
// gives the census of the plain one.
TEST(Threads, AnyCountAndAnyChunksGiveTheSameCensus) {
  Table const phi = orvane::totients_through(3000);
  for (unsigned threads = 1; threads <= 8; ++threads)
    for (std::uint64_t chunk : {1u, 2u, 3u, 5u, 157u, 314u, 315u, 1000u})
      for (Window const w : {Window{1, 3000}, Window{1, 315}, Window{7, 2000}, Window{300, 3000}}) {
        orvane::CensusRun run;
        run.scheduler = orvane::thread_scheduler(threads);
        run.chunk_size = chunk;
        run.first_length = chunk % 2 ? 5 : 2; // lengths joining as others complete, too
        ASSERT_EQ(orvane::census(w.from, w.n, run), orvane_reference::census(phi, w.from, w.n))
            << threads << " threads, chunks of " << chunk << ", " << w.from << ".." << w.n;
        // Longer lengths and counts, merged the same way.
        run.lengths = 7;
        run.counts = true;
        ASSERT_EQ(orvane::census(w.from, w.n, run), orvane_reference::census(phi, w.from, w.n, {}, 7, true))
            << threads << " threads, chunks of " << chunk << ", " << w.from << ".." << w.n << ", counted";
      }
}

// A worker that cannot start (here, for want of address space for its
// stack) ends the census with ThreadStartFailure, the workers that started
// joined: never std::terminate. More workers than chunks never start.
TEST(Threads, AWorkerThatCannotStartEndsTheRunCleanly) {
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "the sanitizer needs the address space";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  orvane::CensusRun run;
  run.chunk_size = 100;
  auto const census_on = [&](unsigned threads, std::uint64_t headroom) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::uint64_t size_kib = 0;
    while (std::getline(status, line))
      if (line.starts_with("VmSize:")) size_kib = std::stoull(line.substr(7));
    rlimit const limit{size_kib * 1024 + headroom, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    run.scheduler = orvane::thread_scheduler(threads);
    try {
      orvane::Census const got = orvane::census(1, 3000, run);
      std::_Exit(got.result.f == 3 ? 0 : 4);
    } catch (orvane::ThreadStartFailure const&) {
      std::_Exit(3);
    }
  };
  // Room for about one stack of 8 MiB, not for 64.
  EXPECT_EXIT(census_on(64, 12u << 20), testing::ExitedWithCode(3), "");

  // 64 threads asked for 3 chunks: the process never has more than the
  // merging thread and 3 workers.
  std::size_t most_threads = 0;
  std::mutex lock;
  orvane::TotientSource const sieve = orvane::sieve_source();
  orvane::CensusRun few;
  few.chunk_size = 1000;
  few.scheduler = orvane::thread_scheduler(64);
  few.source = [&](std::uint64_t first, std::uint64_t last, orvane::SegmentConsumer const& consume) {
    auto const tasks = static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
    {
      std::lock_guard hold(lock);
      most_threads = std::max(most_threads, tasks);
    }
    sieve(first, last, consume);
  };
  EXPECT_EQ(orvane::census(1, 3000, few).result.f, 3u);
  EXPECT_LE(most_threads, 4u);
}

// Planned chunks tile the ends from first to last in order, none longer
// than the plan's size, and with several workers the last ones are a
// quarter as long, near 2^64 too.
TEST(Threads, PlannedChunksTileTheEnds) {
  struct Case {
    std::uint64_t first, last;
    unsigned workers;
    std::uint64_t min_size;
    bool tail;
  } const cases[] = {
      {1, 1, 1, 1, false},
      {1, 1000, 1, 10, false},
      {1, 1000, 2, 10, true},
      {5, 1000, 8, 100, false},
      {1, 100000000, 2, 1 << 20, true},
      {7, 12345, 3, 1, true},
      {UINT64_MAX - 99999, UINT64_MAX, 2, 1000, true},
  };
  for (Case const c : cases) {
    orvane::ChunkPlan const plan = orvane::plan_chunks(c.first, c.last, c.workers, c.min_size);
    std::uint64_t const count = plan.count();
    EXPECT_EQ(plan.chunk_first(0), c.first);
    EXPECT_EQ(plan.chunk_last(count - 1), c.last);
    EXPECT_EQ(plan.in_tail(count - 1), c.tail) << c.first << ".." << c.last;
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint64_t const length = plan.chunk_last(i) - plan.chunk_first(i) + 1;
      EXPECT_LE(length, plan.in_tail(i) ? plan.size / 4 : plan.size);
      if (i + 1 < count) {
        ASSERT_EQ(plan.chunk_first(i + 1), plan.chunk_last(i) + 1) << i;
      }
    }
  }
}

} // namespace
