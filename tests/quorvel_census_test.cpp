// The verifier's totient table, rank patterns and first-cutoff census.
#include "block_codes.hpp"
#include "rank_pattern.hpp"
#include "totient_sieve.hpp"
#include "verify_cutoff.hpp"

#include "quorvel_reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

namespace {

using quorvel::Failure;
using quorvel::Pass;
using quorvel::Pattern;

// Counts the a in 1..i that share no factor with i, straight from the definition, so it has no
// step in common with a sieve. For i = 10 the hits are 1, 3, 7 and 9, giving 4. For i = 1 it gives
// 1, since gcd(1, 1) = 1; for i = 0 the loop never runs and it gives 0.
std::uint32_t totient_by_gcd(std::uint32_t i) {
  std::uint32_t count = 0;
  // The comparison binds tighter than +=, so each a adds a bool, 0 or 1.
  for (std::uint32_t a = 1; a <= i; ++a) count += std::gcd(a, i) == 1;
  return count;
}

TEST(TotientSieve, SmallTables) {
  // A table through n has n + 1 entries, entry i belonging to i, and entry 0 holds 0. Even n = 0
  // gives one entry, not an empty vector.
  EXPECT_EQ(quorvel::totient_sieve(0), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(quorvel::totient_sieve(1), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(quorvel::totient_sieve(10), (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 4, 2, 6, 4, 6, 4}));
  EXPECT_EQ(quorvel::totient_sieve(7).back(), 6u); // n itself prime
}

TEST(TotientSieve, AgreesWithGcdCountThrough1000) {
  std::vector<std::uint32_t> const phi = quorvel::totient_sieve(1000);
  ASSERT_EQ(phi.size(), 1001u);
  // Starts at 1 because the small tables already pin entry 0. The size is asserted first, so that
  // phi[i] stays in range.
  for (std::uint32_t i = 1; i <= 1000; ++i) EXPECT_EQ(phi[i], totient_by_gcd(i)) << i;
}

TEST(TotientSieve, KnownLargeValues) {
  // The entries differ in how they factor: a prime, a product of two high prime powers, seven
  // distinct primes, and a single prime to the 19th power. For 510510 the product is
  // 1*2*4*6*10*12*16 = 92160.
  std::vector<std::uint32_t> const phi = quorvel::totient_sieve(1000000);
  EXPECT_EQ(phi[999983], 999982u);  // largest prime below 10^6
  EXPECT_EQ(phi[1000000], 400000u); // 10^6 (1 - 1/2)(1 - 1/5)
  EXPECT_EQ(phi[510510], 92160u);   // 2*3*5*7*11*13*17
  EXPECT_EQ(phi[524288], 262144u);  // 2^19
}

TEST(TotientSieve, AgreesWithTheDividingSieveAcrossSegments) {
  std::vector<std::uint32_t> const expected = quorvel_reference::totient_sieve(300000);
  // 8 and 9, like 24 and 25, lie on either side of a prime's square, where a sieve bounded by the
  // square root needs one more prime. Tables through 65535, 65536 and 65537 have 65536, 65537 and
  // 65538 entries, so they end just at and just past a multiple of 65536.
  for (std::uint64_t n : {2u, 3u, 8u, 9u, 24u, 25u, 65535u, 65536u, 65537u, 131073u, 300000u}) {
    std::vector<std::uint32_t> const phi = quorvel::totient_sieve(n);
    ASSERT_EQ(phi.size(), n + 1);
    // A totient does not depend on n, so one reference table serves every shorter one. This form
    // of std::equal reads only as many expected entries as phi has, which is why the size is
    // checked separately.
    EXPECT_TRUE(std::equal(phi.begin(), phi.end(), expected.begin())) << n;
  }
}

TEST(TotientSieve, SegmentsOfAnySizeGiveTheSameTable) {
  std::uint64_t const n = 20000;
  std::vector<std::uint32_t> const whole = quorvel::totient_sieve(n);
  // Size 1 gives each value its own segment, 20001 fits the n + 1 entries exactly, and 50000 is
  // longer than the whole table.
  for (std::size_t segment_size : {1u, 2u, 7u, 100u, 4096u, 20001u, 50000u}) {
    // A fresh sieve for each size: the calls below pass no start position, so the sieve itself has
    // to keep its place. The segments must therefore be handed over in ascending order, from 0 and
    // without gaps.
    quorvel::TotientSieve sieve = quorvel::start_totient_sieve(n, segment_size);
    std::vector<std::uint32_t> pieced(n + 1);
    for (std::uint64_t low = 0; low <= n; low += segment_size) {
      // The last segment is cut to what is left. With size 7 it starts at 19999 and has length 2;
      // with size 50000 the only segment has length 20001.
      std::size_t length = std::min<std::uint64_t>(segment_size, n + 1 - low);
      quorvel::sieve_segment(sieve, std::span(pieced).subspan(low, length));
    }
    EXPECT_EQ(pieced, whole) << segment_size;
  }
}

TEST(TotientSieve, EveryVectorWidthGivesTheSameTable) {
  std::uint64_t const n = 100000;
  std::vector<std::uint32_t> const whole = quorvel::totient_sieve(n);
  for (quorvel::SegmentPasses passes : quorvel::runnable_segment_passes()) {
    quorvel::TotientSieve sieve = quorvel::start_totient_sieve(n, 4096);
    // Replaces the passes set by start_totient_sieve. This has to come before the first segment,
    // so that the whole table is made by the passes under test.
    sieve.passes = passes;
    std::vector<std::uint32_t> pieced(n + 1);
    // 100001 entries make 24 full segments and a last one of 1697. That length is odd, so a loop
    // over vectors of two or more values has a remainder to finish.
    for (std::uint64_t low = 0; low <= n; low += 4096)
      quorvel::sieve_segment(sieve, std::span(pieced).subspan(low, std::min<std::uint64_t>(4096, n + 1 - low)));
    EXPECT_EQ(pieced, whole);
  }
}

TEST(RankPattern, KnownBlocks) {
  struct Case {
    std::vector<std::uint32_t> values;
    // Entry i is the number of values below values[i], so {4, 1, 3, 2} gives {3, 0, 2, 1}. Two
    // equal values anywhere, adjacent or not, give no pattern, while the empty block has a
    // pattern, the empty one. The pair 0xFFFFFFFF and 0 would come out reversed under a signed
    // comparison.
    std::optional<Pattern> pattern;
  } const cases[] = {
      {{}, Pattern{}},
      {{7}, Pattern{0}},
      {{4, 1, 3, 2}, Pattern{3, 0, 2, 1}},
      {{1, 2, 3}, Pattern{0, 1, 2}},
      {{3, 2, 1}, Pattern{2, 1, 0}},
      {{0xFFFFFFFF, 0}, Pattern{1, 0}},
      {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, Pattern{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {{1, 2, 2}, std::nullopt},
      {{2, 1, 2}, std::nullopt},
      {{5, 5}, std::nullopt},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, std::nullopt},
  };
  for (auto const& c : cases) EXPECT_EQ(quorvel::rank_pattern(c.values), c.pattern);
}

// Batcher's network sorts every input of 0s and 1s, so every input (the
// 0-1 principle), for each length the kernels use.
TEST(BlockCodes, TheSortingNetworkSorts) {
  for (std::size_t n = 1; n <= 16; ++n) {
    quorvel::SortingNetwork const network = quorvel::odd_even_merge_network(n);
    // Bit i of bits is the input at position i, so the loop covers all 2^n inputs; over the 16
    // lengths that is 131070 in total. This settles arbitrary values too, because the comparators
    // are fixed in advance and do not depend on the data.
    for (std::uint32_t bits = 0; bits < (1u << n); ++bits) {
      std::vector<int> v(n);
      for (std::size_t i = 0; i < n; ++i) v[i] = (bits >> i) & 1;
      for (std::size_t c = 0; c < network.size; ++c) {
        auto const [a, b] = network.comparators[c];
        if (v[a] > v[b]) std::swap(v[a], v[b]);
      }
      ASSERT_TRUE(std::is_sorted(v.begin(), v.end())) << n << " " << bits;
    }
  }
}

// Codes of every kernel against rank_pattern: a tie flag exactly when the
// block has no pattern, else the rank of the positions in ascending order of
// their values, numbered here from the definition.
TEST(BlockCodes, EveryKernelAgreesWithRankPattern) {
  std::mt19937_64 random(3);
  std::vector<std::uint32_t> values(400);
  // The fixed seed repeats the same blocks on each run. With only 30 distinct values, random
  // blocks of length 10 are mostly ties, yet nearly a fifth are expected to be strict, so both
  // outcomes get tested.
  for (auto& value : values) value = static_cast<std::uint32_t>(random() % 30);
  // The largest values a code takes, and some neighbours that differ only in the low bit.
  for (std::size_t i = 0; i < 40; ++i) values[i] = quorvel::block_value_limit - 1 - static_cast<std::uint32_t>(i % 7);
  // 390 block starts. The last block of length 10 starts at 389 and ends at 398, inside the 400
  // values.
  std::size_t const count = values.size() - 10;
  for (std::size_t k = 1; k <= 10; ++k)
    for (quorvel::BlockCodeKernel kernel : quorvel::runnable_block_code_kernels()) {
      std::vector<std::uint32_t> codes(count);
      kernel(k, values.data(), count, codes.data());
      std::vector<std::uint32_t> seen_codes;
      for (std::size_t e = 0; e < count; ++e) {
        std::optional<Pattern> pattern = quorvel::rank_pattern(std::span(values.data() + e, k));
        ASSERT_EQ(codes[e] == quorvel::block_has_tie, !pattern) << k << " " << e;
        if (!pattern) continue;
        std::vector<std::size_t> ascending(k); // ascending[r] = the position of rank r
        // Inverts the pattern: from the rank at each position to the position of each rank.
        for (std::size_t i = 0; i < k; ++i) ascending[(*pattern)[i]] = i;
        std::uint32_t code = 0;
        // Builds the code in mixed radix: digit j is below k - j, so codes run from 0 to k! - 1.
        // For {4, 1, 3, 2} the ascending positions are 1, 3, 2, 0 and the digits 1, 2, 1, 0, so
        // the code goes 1, 1*3 + 2 = 5, 5*2 + 1 = 11, 11*1 + 0 = 11.
        for (std::size_t j = 0; j < k; ++j) {
          std::uint32_t digit = 0; // positions below ascending[j] not taken before j
          for (std::size_t t = j + 1; t < k; ++t) digit += ascending[t] < ascending[j];
          code = code * static_cast<std::uint32_t>(k - j) + digit;
        }
        ASSERT_EQ(codes[e], code) << k << " " << e;
      }
    }
}

struct ClaimCase {
  std::uint64_t k, cutoff;
  std::string outcome; // "PASS: ..." or a failure text
};

// The empty product makes 0! and 1! equal 1. The result fits 64 bits up to k = 20; the claims here
// stop at 10.
std::uint64_t factorial(std::uint64_t k) {
  std::uint64_t f = 1;
  for (std::uint64_t i = 2; i <= k; ++i) f *= i;
  return f;
}

// Gives both outcomes as one string so that a single comparison covers them. A pass text carries
// its PASS prefix, while a failure text has no FAIL prefix.
std::string outcome_text(quorvel::Verdict const& verdict) {
  if (auto const* pass = std::get_if<Pass>(&verdict)) return pass->text;
  return std::get<Failure>(verdict).text;
}

TEST(VerifyCutoff, SmallClaims) {
  auto pass = [](char const* total, char const* k, char const* cutoff, char const* patterns) {
    return std::string("PASS: exhaustive census proves the first cutoff for all ") + total + " strict length-" + k +
           " patterns is " + cutoff + "; new final pattern(s) " + patterns;
  };
  // The length-2 rows follow from the totients of 1 to 6, which are 1, 1, 2, 2, 4, 2. The block
  // ending at 2 is a tie, the one ending at 3 gives [0, 1], and the first descent, 4 then 2, ends
  // at 6. A claim made too late names cutoff - 1, not the true first cutoff: the claim 1 200
  // reports 199.
  ClaimCase const cases[] = {
      {1, 1, pass("1", "1", "1", "[[0]]")},
      {1, 2, "all 1 patterns had already occurred by 1, so 2 is not the first cutoff"},
      {1, 200, "all 1 patterns had already occurred by 199, so 200 is not the first cutoff"},
      {2, 2, "only 0 of 2 strict patterns have occurred by 2"},
      {2, 4, "only 1 of 2 strict patterns have occurred by 4"}, // last block a tie
      {2, 5, "only 1 of 2 strict patterns have occurred by 5"},
      {2, 6, pass("2", "2", "6", "[[1, 0]]")},
      {2, 7, "all 2 patterns had already occurred by 6, so 7 is not the first cutoff"},
      {3, 3, "only 0 of 6 strict patterns have occurred by 3"},
      {3, 314, "only 5 of 6 strict patterns have occurred by 314"},
      {3, 315, pass("6", "3", "315", "[[2, 1, 0]]")},
      {3, 316, "all 6 patterns had already occurred by 315, so 316 is not the first cutoff"},
      {4, 1000, "only 16 of 24 strict patterns have occurred by 1000"},
      {5, 5, "only 0 of 120 strict patterns have occurred by 5"},
      {10, 10, "only 0 of 3628800 strict patterns have occurred by 10"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " " + std::to_string(c.cutoff));
    EXPECT_EQ(outcome_text(quorvel::verify_cutoff(c.k, c.cutoff, factorial(c.k))), c.outcome);
  }
}

// The fast census against the plain one: every claim up to a few hundred,
// claims whose last block is a tie, claims around segment boundaries (the
// sweep takes 65536 values at a time) and random claims.
TEST(VerifyCutoff, AgreesWithThePlainCensus) {
  std::vector<std::uint32_t> const phi = quorvel_reference::totient_sieve(300000);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> claims;
  // Starts at cutoff = k, the end of the first block of length k.
  for (std::uint64_t k = 1; k <= 5; ++k)
    for (std::uint64_t cutoff = k; cutoff <= 400; ++cutoff) claims.emplace_back(k, cutoff);
  for (std::uint64_t k = 6; k <= 10; ++k)
    for (std::uint64_t cutoff :
         std::vector<std::uint64_t>{k, k + 1, 1000 + k, 65535 - k, 65536, 65536 + k - 2, 65536 + k, 131071, 131072})
      claims.emplace_back(k, cutoff);
  int ties = 0;
  for (std::uint64_t cutoff = 1000; ties < 20; ++cutoff)
    if (phi[cutoff] == phi[cutoff - 1] || phi[cutoff] == phi[cutoff - 2]) {
      claims.emplace_back(3, cutoff);
      claims.emplace_back(4, cutoff);
      ++ties;
    }
  std::mt19937_64 random(12345);
  // k falls in 1..10 and the cutoff in 10..299999, so each random claim has at least one block.
  for (int i = 0; i < 30; ++i) claims.emplace_back(1 + random() % 10, 10 + random() % 299990);
  for (std::uint64_t boundary : {65536u, 131072u, 196608u, 262144u})
    for (std::uint64_t k : {2u, 4u, 9u})
      for (std::uint64_t offset = 0; offset < k + 1; ++offset) claims.emplace_back(k, boundary - 1 + offset);

  for (auto [k, cutoff] : claims) {
    std::uint64_t const total = factorial(k);
    ASSERT_EQ(outcome_text(quorvel::verify_cutoff(k, cutoff, total)),
              outcome_text(quorvel_reference::verify_cutoff(k, cutoff, total)))
        << k << " " << cutoff;
  }
}

} // namespace
