// The census program at N = 200000000, and its candidate verified by quorvel.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

namespace {

// The cutoff of length 4, 185910725, lies below 2e8, so F is 4 and length 5 is partly seen, with
// 64 of 5! = 120 patterns.
TEST(OrvaneAt2e8, ReportAndCandidate) {
  auto report = test_support::run_program(ORVANE_PATH, "orvane", {"--json", "2e8"});
  EXPECT_EQ(report.out, "{\"n\": \"200000000\", \"from\": \"1\", \"f\": 4, \"next_seen\": 64, \"next_total\": 120, "
                        "\"cutoffs\": [\"1\", \"6\", \"315\", \"185910725\"]}\n");
  EXPECT_EQ(report.err, "");
  EXPECT_EQ(report.status, 0);

  auto candidate = test_support::run_program(ORVANE_PATH, "orvane", {"--candidate", "200000000"});
  // Fatal on mismatch, because this exact output becomes the claim that quorvel checks next.
  ASSERT_EQ(candidate.out, "4 185910725\n");
  test_support::TempDir dir;
  auto verdict = test_support::run_program(QUORVEL_PATH, "quorvel", {dir.write("claim.txt", candidate.out)});
  EXPECT_EQ(verdict.status, 0) << verdict.err;
  EXPECT_TRUE(verdict.out.starts_with("PASS: ")) << verdict.out;
}

// A run of a few seconds killed by SIGKILL at random moments, several times
// over, each time resumed with another thread count: it prints what the run
// never stopped prints.
TEST(OrvaneAt1e9, ResumesAfterKillsAtRandomMoments) {
  std::vector<std::string> const census = {"--atlas", "--cutoffs", "1e9"};
  auto const whole = test_support::run_program(ORVANE_PATH, "orvane", census);
  ASSERT_EQ(whole.status, 0) << whole.err;
  test_support::TempDir dir;
  // All attempts share this one file, so each run can go on from what the killed ones before it
  // saved.
  std::string const file = dir.path() + "/census.ckpt";
  // The fixed seed repeats the same delays in every test run, though not the same points in the
  // work.
  std::mt19937 random(2026);
  // The loop has no bound of its own, but attempts from the ninth on are not killed. A run that
  // finishes before its signal ends it sooner.
  for (int attempt = 0;; ++attempt) {
    std::vector<std::string> arguments = {
        "--checkpoint", file, "--checkpoint-every", "0", "-t", std::to_string(1 + attempt % 2)};
    arguments.insert(arguments.end(), census.begin(), census.end());
    test_support::RunOptions killed;
    // SIGKILL cannot be caught, so a run gets no chance to save on its way out.
    killed.interrupt_signal = SIGKILL;
    // Delays range from 100 to 999 ms.
    killed.interrupt_after_ms = 100 + static_cast<int>(random() % 900);
    auto const got =
        test_support::run_program(ORVANE_PATH, "orvane", arguments, attempt < 8 ? killed : test_support::RunOptions{});
    if (got.status == 0) {
      EXPECT_EQ(got.out, whole.out);
      EXPECT_EQ(got.err, "");
      break;
    }
    ASSERT_EQ(got.status, 128 + SIGKILL) << got.err;
    // A killed run must not have printed part of a report.
    ASSERT_EQ(got.out, "");
  }
}

// Every length through 10 at 2e8: the shares of the longer lengths.
TEST(OrvaneAt2e8, EveryLengthThrough10) {
  // Lengths 1 to 4 are complete and covered by F = 4; each longer one gets its own line, out of 5!
  // = 120 up to 10! = 3628800.
  auto report = test_support::run_program(ORVANE_PATH, "orvane", {"--length", "10", "2e8"});
  EXPECT_EQ(report.out, "F(200000000) = 4\n"
                        "64 of 120 strict patterns of length 5 occurred by 200000000\n"
                        "160 of 720 strict patterns of length 6 occurred by 200000000\n"
                        "493 of 5040 strict patterns of length 7 occurred by 200000000\n"
                        "1459 of 40320 strict patterns of length 8 occurred by 200000000\n"
                        "4544 of 362880 strict patterns of length 9 occurred by 200000000\n"
                        "13273 of 3628800 strict patterns of length 10 occurred by 200000000\n");
  EXPECT_EQ(report.err, "");
  EXPECT_EQ(report.status, 0);
}

} // namespace
