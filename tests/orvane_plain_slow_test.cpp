// The census program against its plain census at 185910724 and 185910725,
// which sweeps a whole table of that size once per length.
#include "support/program.hpp"

#include <gtest/gtest.h>

namespace {

// Just before the first cutoff of length 4 and at it, where length 4
// completes and length 5 is the next: the atlas of every pattern.
TEST(OrvaneAt2e8, AgreesWithThePlainCensusAroundTheFirstCutoff) {
  for (char const* n : {"185910724", "185910725"}) {
    auto fast = test_support::run_program(ORVANE_PATH, "orvane", {"--json", "--atlas", n});
    auto plain = test_support::run_program(ORVANE_REFERENCE_PATH, "orvane-reference", {"--json", "--atlas", n});
    EXPECT_EQ(fast.out, plain.out) << n;
    EXPECT_EQ(fast.status, 0);
    EXPECT_EQ(plain.status, 0);
  }
}

} // namespace
