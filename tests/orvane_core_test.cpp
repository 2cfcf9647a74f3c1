// The census core against known values and against a brute force that shares
// none of its methods: totients by counting gcds, patterns by comparing pairs.
#include "block_ranks.hpp"
#include "census_task.hpp"
#include "strict_pattern.hpp"
#include "totients_through.hpp"

#include "orvane_reference.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using orvane::Census;
using orvane::FCensusResult;
using orvane::Pattern;
using Table = std::vector<std::uint64_t>;

std::uint64_t totient_by_gcd(std::uint64_t i) {
  std::uint64_t count = 0;
  for (std::uint64_t a = 1; a <= i; ++a) count += std::gcd(a, i) == 1;
  return count;
}

TEST(TotientsThrough, SmallTables) {
  EXPECT_EQ(orvane::totients_through(0), (Table{0}));
  EXPECT_EQ(orvane::totients_through(1), (Table{0, 1}));
  EXPECT_EQ(orvane::totients_through(2), (Table{0, 1, 1}));
  EXPECT_EQ(orvane::totients_through(8), (Table{0, 1, 1, 2, 2, 4, 2, 6, 4}));
  EXPECT_EQ(orvane::totients_through(13).back(), 12u); // n itself prime
}

TEST(TotientsThrough, AgreesWithGcdCountAndIsAPrefixOfLongerTables) {
  Table const phi = orvane::totients_through(1000);
  ASSERT_EQ(phi.size(), 1001u);
  for (std::uint64_t i = 1; i <= 1000; ++i) ASSERT_EQ(phi[i], totient_by_gcd(i)) << i;
  for (std::uint64_t n : {0u, 1u, 2u, 97u, 500u, 999u}) {
    Table const shorter = orvane::totients_through(n);
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), phi.begin())) << n;
  }
}

TEST(TotientsThrough, AgreesWithTheDividingSieve) {
  Table const expected = orvane_reference::totients_through(300000);
  for (std::uint64_t n : {3u, 8u, 9u, 25u, 32767u, 32768u, 32769u, 65537u, 300000u}) {
    Table const phi = orvane::totients_through(n);
    ASSERT_EQ(phi.size(), n + 1);
    EXPECT_TRUE(std::equal(phi.begin(), phi.end(), expected.begin())) << n;
  }
}

TEST(TotientsThrough, SegmentsOfAnySizeGiveTheSameTable) {
  std::uint64_t const n = 30000;
  Table const whole = orvane::totients_through(n);
  for (std::size_t segment_size : {1u, 3u, 64u, 1000u, 30001u, 40000u}) {
    orvane::TotientSegments segments = orvane::start_totient_segments(n, segment_size);
    Table pieced(n + 1);
    for (std::uint64_t low = 0; low <= n; low += segment_size) {
      std::size_t length = std::min<std::uint64_t>(segment_size, n + 1 - low);
      orvane::sieve_next_segment(segments, std::span(pieced).subspan(low, length));
    }
    EXPECT_EQ(pieced, whole) << segment_size;
  }
}

// Beyond 2^30 the primes above 2^15 wait in buckets, whose entries keep a
// 15-bit offset and are placed by shifts: several segments must be a power
// of two up to 2^15 long, while one short segment of any length is fine.
TEST(TotientSegments, SegmentsWithLargePrimesAreAPowerOfTwo) {
  std::uint64_t const first = std::uint64_t{1} << 31, last = first + 100000;
  EXPECT_THROW(orvane::start_totient_segments(first, last, 1000), std::invalid_argument);
  EXPECT_THROW(orvane::start_totient_segments(first, last, 1u << 16), std::invalid_argument);
  EXPECT_NO_THROW(orvane::start_totient_segments(first, last, 1u << 12));
  EXPECT_NO_THROW(orvane::start_totient_segments(first, first + 999, 1000));
}

TEST(TotientSegments, EveryVectorWidthGivesTheSameTable) {
  std::uint64_t const n = 100000;
  Table const whole = orvane::totients_through(n);
  for (orvane::SegmentSieve sieve : orvane::runnable_segment_sieves()) {
    orvane::TotientSegments segments = orvane::start_totient_segments(n, 4096);
    segments.sieve = sieve;
    Table pieced(n + 1);
    for (std::uint64_t low = 0; low <= n; low += 4096)
      orvane::sieve_next_segment(segments, std::span(pieced).subspan(low, std::min<std::uint64_t>(4096, n + 1 - low)));
    EXPECT_EQ(pieced, whole);
  }
}

// Ranks of every kernel against the definition, on values with many ties,
// for lengths that take the vectorised path and one beyond it.
TEST(BlockRanks, EveryKernelFollowsTheDefinition) {
  std::mt19937_64 random(7);
  std::size_t const count = 300, before = 20;
  Table wide(before + count);
  // Small values, in 32 bits too, and values on both sides of 2^63, which
  // compare unsigned.
  for (int kind = 0; kind < 2; ++kind)
    for (std::size_t K = 1; K <= 13; ++K) {
      for (auto& value : wide) value = kind == 0 ? random() % 40 : (random() % 40) << 58 | (random() % 2);
      std::vector<std::uint32_t> narrow(wide.begin(), wide.end());
      std::vector<std::uint64_t> expected_rank(count);
      std::vector<std::uint8_t> expected_repeats(count);
      for (std::size_t e = 0; e < count; ++e) {
        std::uint64_t const* end = wide.data() + before + e;
        std::uint64_t weight = 1;
        for (std::size_t j = 1; j < K; ++j) {
          weight *= j;
          std::uint64_t a = 0;
          for (std::size_t t = 0; t < j; ++t)
            a += end[-static_cast<std::ptrdiff_t>(t)] < end[-static_cast<std::ptrdiff_t>(j)];
          expected_rank[e] += a * weight;
        }
        for (std::size_t t = 1; t < K; ++t) expected_repeats[e] |= end[-static_cast<std::ptrdiff_t>(t)] == end[0];
      }
      for (orvane::RankKernel kernel : orvane::runnable_rank_kernels())
        for (bool use_narrow : {false, kind == 0}) {
          std::vector<std::uint64_t> rank(count);
          std::vector<std::uint8_t> repeats(count);
          kernel(K, wide.data() + before, use_narrow ? narrow.data() + before : nullptr, count, rank.data(),
                 repeats.data());
          EXPECT_EQ(rank, expected_rank) << K << (use_narrow ? " narrow" : " wide");
          EXPECT_EQ(repeats, expected_repeats) << K;
        }
    }
}

TEST(StrictPattern, KnownBlocks) {
  struct Case {
    Table block;
    std::optional<Pattern> pattern;
  } const cases[] = {
      {{}, Pattern{}},
      {{42}, Pattern{0}},
      {{30, 10, 20}, Pattern{2, 0, 1}},
      {{1, 2}, Pattern{0, 1}},
      {{4, 6}, Pattern{0, 1}},
      {{6, 4}, Pattern{1, 0}},
      {{UINT64_MAX, 0}, Pattern{1, 0}},
      {{UINT64_MAX, UINT64_MAX - 1, 1ull << 63}, Pattern{2, 1, 0}},
      {{10, 10}, std::nullopt},
      {{5, 7, 5}, std::nullopt},
      {{9, 1, 8, 2, 7, 3, 6, 4, 5, 9}, std::nullopt},
  };
  for (auto const& c : cases) EXPECT_EQ(orvane::strict_pattern(c.block), c.pattern);
}

// F(n), the next-length count and the first cutoffs by definition: for each
// length, the distinct patterns of all blocks ending by n, and the first block
// end at which their number reached k!.
Census census_by_definition(std::uint64_t n) {
  Table phi(n + 1, 0);
  for (std::uint64_t i = 1; i <= n; ++i) phi[i] = totient_by_gcd(i);
  Census out;
  for (std::uint64_t k = 1; k <= n; ++k) {
    std::uint64_t total = 1;
    for (std::uint64_t i = 2; i <= k; ++i) total *= i;
    if (total > n - k + 1) break;
    std::set<Pattern> seen;
    std::map<Pattern, std::uint64_t> first;
    std::optional<std::uint64_t> cutoff;
    for (std::uint64_t e = k; e <= n && !cutoff; ++e) {
      Pattern ranks(k, 0);
      bool strict = true;
      for (std::uint64_t i = 0; i < k; ++i)
        for (std::uint64_t j = 0; j < k; ++j) {
          if (i != j && phi[e - k + 1 + i] == phi[e - k + 1 + j]) strict = false;
          if (phi[e - k + 1 + j] < phi[e - k + 1 + i]) ++ranks[i];
        }
      if (strict) seen.insert(ranks);
      if (strict) first.try_emplace(ranks, e);
      if (seen.size() == total) cutoff = e;
    }
    Pattern lexicographic(k);
    std::iota(lexicographic.begin(), lexicographic.end(), std::uint64_t{0});
    out.first_ends.emplace_back();
    do {
      out.first_ends.back().push_back(first.contains(lexicographic) ? first[lexicographic] : 0);
    } while (std::next_permutation(lexicographic.begin(), lexicographic.end()));
    if (!cutoff) {
      out.result = {k - 1, seen.size(), total};
      return out;
    }
    out.cutoffs.push_back(*cutoff);
    out.result.f = k;
  }
  return out;
}

TEST(ComputeF, KnownRecords) {
  Table const phi = orvane::totients_through(20);
  struct Case {
    std::uint64_t n;
    FCensusResult result;
  } const cases[] = {
      {0, {0, 0, std::nullopt}},
      {1, {1, 0, std::nullopt}},
      {2, {1, 0, std::nullopt}},
      {3, {1, 1, 2}},
      {5, {1, 1, 2}},
      {6, {2, 0, std::nullopt}},
      {8, {2, 2, 6}},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(orvane::compute_f(std::span(phi).first(c.n + 1), c.n), c.result) << c.n;
    EXPECT_EQ(orvane::compute_f(phi, c.n), c.result) << c.n << " with the longer table";
  }
  EXPECT_EQ(orvane::compute_f({}, 0), (FCensusResult{0, 0, std::nullopt})); // n = 0 reads nothing
}

// Both the plain census and the fast one against the definition.
TEST(ComputeF, AgreesWithTheDefinitionForEveryNThrough400) {
  Table const phi = orvane::totients_through(400);
  for (std::uint64_t n = 0; n <= 400; ++n) {
    Census const expected = census_by_definition(n);
    ASSERT_EQ(orvane_reference::census(std::span(phi).first(n + 1), n), expected) << n;
    ASSERT_EQ(orvane::census({1, n}), expected) << n;
    ASSERT_EQ(orvane::compute_f(phi, n), expected.result) << n;
  }
}

// The fast census against the plain one: every n through some thousands, and
// n around segment and chunk boundaries (32768 values at a time) and larger.
TEST(ComputeF, AgreesWithThePlainCensus) {
  Table const phi = orvane::totients_through(1000000);
  std::vector<std::uint64_t> bounds;
  for (std::uint64_t n = 0; n <= 5000; ++n) bounds.push_back(n);
  for (std::uint64_t boundary : {32768u, 65536u, 98304u})
    for (std::uint64_t n = boundary - 3; n <= boundary + 3; ++n) bounds.push_back(n);
  for (std::uint64_t n : {100000u, 314159u, 1000000u}) bounds.push_back(n);
  for (std::uint64_t n : bounds) {
    Census const expected = orvane_reference::census(std::span(phi).first(n + 1), n);
    ASSERT_EQ(orvane::census({1, n}), expected) << n;
  }
}

TEST(ComputeF, FirstCutoffsAndTheNextLength) {
  Table const phi = orvane::totients_through(100000);
  Census const at_1000 = orvane::census({1, 1000});
  EXPECT_EQ(at_1000.result, (FCensusResult{3, 16, 24}));
  EXPECT_EQ(at_1000.cutoffs, (std::vector<std::uint64_t>{1, 6, 315}));
  // Around the first cutoff of length 3.
  EXPECT_EQ(orvane::compute_f(phi, 314), (FCensusResult{2, 5, 6}));
  EXPECT_EQ(orvane::compute_f(phi, 315), (FCensusResult{3, 10, 24}));
}

TEST(ComputeF, NeverReadsPastAShortTable) {
  // With n = 2^64 - 1 the counting bound admits lengths up to 20, whose
  // factorials are formed without overflow.
  Table const short_table = orvane::totients_through(8);
  EXPECT_EQ(orvane::compute_f(short_table, UINT64_MAX), (FCensusResult{2, 2, 6}));
  // Blocks past the table's end count as missing: length 3 cannot complete.
  Table const phi = orvane::totients_through(100);
  EXPECT_EQ(orvane::compute_f(std::span(phi).first(9), 1000), (FCensusResult{2, 2, 6}));
  EXPECT_EQ(orvane::compute_f(std::span(phi).first(0), 5), (FCensusResult{0, 0, 1}));
}

} // namespace
