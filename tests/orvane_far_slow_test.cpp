// The sieve and the census in windows near 2^64, where the primes up to
// 2^32 are streamed and the powers' steps come within reach of 2^64: 3^40,
// 10^19, p^2 for the first prime p above 2^31.5, and the last indices.
// Against the totients of the factored values. Seconds for each window.
#include "census_task.hpp"
#include "totients_through.hpp"

#include "orvane_reference.hpp"
#include "support/factor.hpp"
#include "support/key_crossing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Table = std::vector<std::uint64_t>;

std::uint64_t power(std::uint64_t base, int e) {
  std::uint64_t product = 1;
  while (e-- > 0) product *= base;
  return product;
}

TEST(WindowNearTheTop, SieveAndCensusAgreeWithFactoredValues) {
  std::uint64_t const p = 3037000507; // the first prime above 2^31.5
  ASSERT_EQ(test_support::totient_by_factoring(p), p - 1);
  struct Window {
    std::uint64_t from, n;
  } const windows[] = {
      {power(3, 40) - 300, power(3, 40) + 300},
      {10000000000000000000u - 300, 10000000000000000000u + 300},
      {p * p - 300, p * p + 300},
      {UINT64_MAX - 600, UINT64_MAX},
  };
  for (Window const w : windows) {
    std::uint64_t const offset = w.from - 20;
    Table plain;
    for (std::uint64_t i = offset;; ++i) {
      plain.push_back(test_support::totient_by_factoring(i));
      if (i == w.n) break;
    }
    Table sieved;
    orvane::for_each_totient_segment(offset, w.n, 4096, [&](std::span<std::uint64_t const> values, std::uint64_t) {
      sieved.insert(sieved.end(), values.begin(), values.end());
      return true;
    });
    ASSERT_EQ(sieved, plain) << w.from;
    EXPECT_EQ(orvane::census({w.from, w.n}), orvane_reference::census_of_values(plain, offset, w.from, w.n)) << w.from;
  }
}

// A census across 2^b, for b = 56..63, is the merge of its parts at any
// split, with batch and chunk edges at the crossing.
TEST(WindowNearTheTop, CensusIsTheMergeOfItsPartsAcrossPowersOfTwo) { test_support::check_crossings(56, 63); }

} // namespace
