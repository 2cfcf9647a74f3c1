// Claims at the verifier's resource limit: a full sweep of 200000000 blocks.
#include "support/program.hpp"

#include <gtest/gtest.h>

namespace {

TEST(QuorvelAtTheLimit, CompleteEarlierClaim) {
  test_support::TempDir dir;
  std::string const claim = dir.write("claim.txt", "3 200000000\n");
  auto got = test_support::run_program(QUORVEL_PATH, "quorvel", {claim});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: all 6 patterns had already occurred by 199999999, so 200000000 is not the first cutoff\n");
  EXPECT_EQ(got.status, 1);
}

} // namespace
