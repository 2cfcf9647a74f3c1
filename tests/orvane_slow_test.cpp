// The census program at N = 200000000, and its candidate verified by quorvel.
#include "support/program.hpp"

#include <gtest/gtest.h>

namespace {

TEST(OrvaneAt2e8, ReportAndCandidate) {
  auto report = test_support::run_program(ORVANE_PATH, "orvane", {"--json", "2e8"});
  EXPECT_EQ(report.out, "{\"n\": 200000000, \"from\": 1, \"f\": 4, \"next_seen\": 64, \"next_total\": 120, "
                        "\"cutoffs\": [1, 6, 315, 185910725]}\n");
  EXPECT_EQ(report.err, "");
  EXPECT_EQ(report.status, 0);

  auto candidate = test_support::run_program(ORVANE_PATH, "orvane", {"--candidate", "200000000"});
  ASSERT_EQ(candidate.out, "4 185910725\n");
  test_support::TempDir dir;
  auto verdict = test_support::run_program(QUORVEL_PATH, "quorvel", {dir.write("claim.txt", candidate.out)});
  EXPECT_EQ(verdict.status, 0) << verdict.err;
  EXPECT_TRUE(verdict.out.starts_with("PASS: ")) << verdict.out;
}

} // namespace
