// Claims at and near the verifier's resource limit: sweeps of up to
// 200000000 blocks. F(200000000) = 4: the 24 patterns of length 4 first
// complete at 185910725, and 64 of the 120 of length 5 occur by 200000000.
#include "support/program.hpp"

#include <gtest/gtest.h>

namespace {

TEST(QuorvelAtTheLimit, KnownClaims) {
  struct Case {
    char const* claim;
    std::string out;
    std::string err;
    int status;
  } const cases[] = {
      {"4 185910725",
       "PASS: exhaustive census proves the first cutoff for all 24 strict length-4 patterns is 185910725; "
       "new final pattern(s) [[2, 3, 1, 0]]\n",
       "", 0},
      {"4 185910724", "", "FAIL: only 23 of 24 strict patterns have occurred by 185910724\n", 1},
      {"5 200000000", "", "FAIL: only 64 of 120 strict patterns have occurred by 200000000\n", 1},
      {"10 200000000", "", "FAIL: only 13273 of 3628800 strict patterns have occurred by 200000000\n", 1},
      {"3 200000000", "",
       "FAIL: all 6 patterns had already occurred by 199999999, so 200000000 is not the first cutoff\n", 1},
  };
  test_support::TempDir dir;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.claim);
    auto got = test_support::run_program(QUORVEL_PATH, "quorvel", {dir.write("claim.txt", c.claim)});
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, c.status);
  }
}

} // namespace
