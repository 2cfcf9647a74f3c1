// The built orvane end to end, and checked against the built quorvel.
#include "census_task.hpp"
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::ProgramResult;
using test_support::run_program;

std::string const orvane = ORVANE_PATH;
std::string const hint = "For more information, try '--help'.\n";

ProgramResult run_orvane(std::vector<std::string> const& arguments, test_support::RunOptions const& options = {}) {
  return run_program(orvane, "orvane", arguments, options);
}

void expect_result(ProgramResult const& got, std::string const& out, std::string const& err, int status) {
  EXPECT_EQ(got.out, out);
  EXPECT_EQ(got.err, err);
  EXPECT_EQ(got.status, status);
}

TEST(OrvaneCli, Reports) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  } const cases[] = {
      {{"1000"}, "F(1000) = 3\n16 of 24 strict patterns of length 4 occurred by 1000\n"},
      {{"1e3"}, "F(1000) = 3\n16 of 24 strict patterns of length 4 occurred by 1000\n"},
      {{"0"}, "F(0) = 0\n"},
      {{"1"}, "F(1) = 1\n"},
      {{"2"}, "F(2) = 1\n"},
      {{"3"}, "F(3) = 1\n1 of 2 strict patterns of length 2 occurred by 3\n"},
      {{"6"}, "F(6) = 2\n"},
      {{"8"}, "F(8) = 2\n2 of 6 strict patterns of length 3 occurred by 8\n"},
      {{"--cutoffs", "315"},
       "F(315) = 3\nfirst cutoff for length 1: 1\nfirst cutoff for length 2: 6\nfirst cutoff for length 3: 315\n"
       "10 of 24 strict patterns of length 4 occurred by 315\n"},
      {{"--cutoffs", "0"}, "F(0) = 0\n"},
      {{"314", "--candidate"}, "2 6\n"},
      {{"--candidate", "1"}, "1 1\n"},
      {{"--json", "1000"},
       "{\"n\": \"1000\", \"from\": \"1\", \"f\": 3, \"next_seen\": 16, \"next_total\": 24, \"cutoffs\": [\"1\", "
       "\"6\", \"315\"]}\n"},
      {{"--json", "0"},
       "{\"n\": \"0\", \"from\": \"1\", \"f\": 0, \"next_seen\": 0, \"next_total\": null, \"cutoffs\": []}\n"},
      {{"--from", "5", "--cutoffs", "1000"},
       "F(5..1000) = 3\nfirst cutoff for length 1: 5\nfirst cutoff for length 2: 6\nfirst cutoff for length 3: 315\n"
       "16 of 24 strict patterns of length 4 occurred in 5..1000\n"},
      {{"--from", "1", "1000"}, "F(1000) = 3\n16 of 24 strict patterns of length 4 occurred by 1000\n"},
      {{"--from=316", "1000"}, "F(316..1000) = 3\n16 of 24 strict patterns of length 4 occurred in 316..1000\n"},
      {{"--no-status", "--", "6"}, "F(6) = 2\n"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    expect_result(run_orvane(c.arguments), c.out, "", 0);
  }
}

// The atlas and windows against the plain census behind the same front end,
// output compared byte for byte.
TEST(OrvaneCli, AtlasAndWindowsAgreeWithThePlainCensus) {
  for (std::vector<std::string> const& arguments : std::vector<std::vector<std::string>>{
           {"--atlas", "8"},
           {"--atlas", "--cutoffs", "5000"},
           {"--atlas", "--json", "--from", "300", "3000"},
           {"--atlas", "--from", "316", "40000"},
           {"--atlas", "--from", "32760", "70000"},
           {"--atlas", "--from", "1", "1"},
           {"--atlas", "0"},
           {"--length", "7", "--counts", "3000"},
           {"--counts", "--json", "--length", "6", "--from", "300", "3000"},
           {"--counts", "--from", "32760", "70000"},
           {"--length", "5", "--json", "3"},
           {"--length", "4", "--cutoffs", "1e4+5^2"},
       }) {
    ProgramResult const plain = test_support::run_program(ORVANE_REFERENCE_PATH, "orvane", arguments);
    ASSERT_EQ(plain.status, 0) << plain.err;
    expect_result(run_orvane(arguments), plain.out, "", 0);
  }
}

// The smallest ranges, where no block or only one ends (N = 0, 1, 2, and a
// window of one end), print their report under every combination of the
// report's options (or the same usage error), as the plain census does.
TEST(OrvaneCli, SmallestRangesPrintTheirReportUnderEveryOption) {
  std::vector<std::vector<std::string>> const ranges = {
      {"0"}, {"1"}, {"2"}, {"--from", "1", "1"}, {"--from", "2", "2"}, {"--from", "7", "7"}};
  std::vector<std::vector<std::string>> const options = {
      {"--cutoffs"}, {"--json"}, {"--atlas"}, {"--counts"}, {"--length", "3"}};
  for (auto const& range : ranges)
    for (unsigned chosen = 0; chosen < 1u << options.size(); ++chosen) {
      std::vector<std::string> arguments;
      for (std::size_t i = 0; i < options.size(); ++i)
        if (chosen >> i & 1) arguments.insert(arguments.end(), options[i].begin(), options[i].end());
      arguments.insert(arguments.end(), range.begin(), range.end());
      ProgramResult const plain = test_support::run_program(ORVANE_REFERENCE_PATH, "orvane", arguments);
      std::string shown;
      for (auto const& a : arguments) shown += a + " ";
      SCOPED_TRACE(shown);
      ASSERT_TRUE(plain.status == 0 || plain.status == 2) << plain.err; // 2: options that exclude each other
      expect_result(run_orvane(arguments), plain.out, plain.err, plain.status);
    }
}

TEST(OrvaneCli, EveryThreadCountPrintsTheSame) {
  for (std::vector<std::string> const& arguments : std::vector<std::vector<std::string>>{
           {"--atlas", "--cutoffs", "3e6"},
           {"--json", "--atlas", "--from", "1000000000000", "1000003000000"},
       }) {
    std::vector<std::string> one = arguments;
    one.insert(one.begin(), {"--threads", "1"});
    ProgramResult const expected = run_orvane(one);
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (int threads = 2; threads <= 8; ++threads) {
      std::vector<std::string> more = arguments;
      more.insert(more.begin(), {"-t", std::to_string(threads)});
      expect_result(run_orvane(more), expected.out, "", 0);
    }
  }
}

TEST(OrvaneCli, VersionSaysWhatIsBuiltIn) {
  ProgramResult const version = run_orvane({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("orvane " ORVANE_VERSION "\nvector unit: ")) << version.out;
  EXPECT_NE(version.out.find("\nthreads: yes ("), std::string::npos) << version.out;
  EXPECT_TRUE(version.out.ends_with("\nMPI: no (orvane-mpi has it)\n")) << version.out;
}

TEST(OrvaneCli, HelpExplainsFAndTheOptions) {
  ProgramResult const help = run_orvane({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (char const* text :
       {"Usage: orvane [OPTIONS] N", "F(N) is the largest k", "--cutoffs", "--candidate", "--json", "--atlas",
        "--from A", "--status", "--no-status", "--version", "$ orvane 1000", "$ orvane --atlas 8"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  EXPECT_EQ(run_orvane({"-h"}).out, help.out);
}

TEST(OrvaneCli, UsageErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } const cases[] = {
      {{}, "missing N"},
      {{"abc"},
       "invalid N 'abc': expected digits, AeB (A times 10 to the B), A^B, or sums and differences of them, such as "
       "2e8, 1.5e9, 2^64-1 or 1e15+1e9"},
      {{"18446744073709551616"}, "invalid N '18446744073709551616': larger than 18446744073709551615"},
      {{"-1"}, "invalid N '-1': negative"},
      {{"--from", "1.25e1", "20"}, "invalid --from '1.25e1': not a whole number"},
      {{"5", "6"}, "unexpected argument '6': N is already 5"},
      {{"--bogus", "5"}, "unknown option '--bogus'"},
      {{"--candidate", "--json", "5"}, "--candidate and --json cannot be used together"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.message);
    expect_result(run_orvane(c.arguments), "", "orvane: error: " + c.message + "\n" + hint, 2);
  }
}

TEST(OrvaneCli, NoCandidateWithoutACompleteLength) {
  expect_result(run_orvane({"--candidate", "0"}), "",
                "orvane: error: no length is complete by 0, so there is no candidate\n", 1);
}

// The census keeps one segment of the table at a time: 120 MiB of address
// space hold a census through 10^8, whose whole table alone would take 763 MiB,
// but not the sieving primes for 2^64 - 1. They hold one worker's segments,
// not two: asked for two threads, the census is refused; left to choose, it
// runs on as many as fit, however many processors the machine has.
TEST(OrvaneCli, TheMemoryLimitOfTheProcessCounts) {
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "the sanitizer needs the address space";
  test_support::RunOptions limited;
  limited.address_space_limit = 120ul << 20;
  expect_result(run_orvane({"1e8"}, limited),
                "F(100000000) = 3\n21 of 24 strict patterns of length 4 occurred by 100000000\n", "", 0);
  expect_result(run_orvane({"-t", "2", "1e8"}, limited), "",
                "orvane: error: the census through 100000000 needs 154.7 MiB of memory, but only 120.0 MiB is "
                "available\n",
                1);
  limited.address_space_limit = 256ul << 20;
  ProgramResult const refused = run_orvane({"18446744073709551615"}, limited);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.status, 1);
  std::string const prefix = "orvane: error: the census through 18446744073709551615 needs ";
  EXPECT_EQ(refused.err.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(refused.err.ends_with(" of memory, but only 256.0 MiB is available\n")) << refused.err;
  // The sieving primes of 10^18 take more than 330000 KiB: refused before
  // they are allocated, not ended by running out of memory.
  limited.address_space_limit = 330000ul << 10;
  ProgramResult const too_large = run_orvane({"1e18"}, limited);
  EXPECT_EQ(too_large.status, 1);
  EXPECT_TRUE(too_large.err.starts_with("orvane: error: the census through 1000000000000000000 needs "))
      << too_large.err;
  // The address space holds each worker's stack and allocator arena: 64
  // threads asked, 10 chunks, 10 workers that do not fit in 600000 KiB.
  // One line and status 1, never an abort.
  limited.address_space_limit = 600000ul << 10;
  ProgramResult const threads = run_orvane({"-t", "64", "1e7"}, limited);
  EXPECT_EQ(threads.out, "");
  EXPECT_EQ(threads.status, 1);
  EXPECT_TRUE(threads.err.starts_with("orvane: error: the census through 10000000 needs ")) << threads.err;
  EXPECT_TRUE(threads.err.ends_with(" of memory, but only 585.9 MiB is available\n")) << threads.err;
}

// What the memory check counts on, the census's allocations on top of what
// the process holds at its start, bounds the real peak, and not loosely:
// stored sieving primes, streamed ones, windows and the whole census.
// A window from `from` whose last chunk on that many threads is one end.
struct Range {
  std::uint64_t from, n;
};
Range last_chunk_of_one_end(std::uint64_t from, unsigned threads) {
  for (std::uint64_t n = from + 20000000;; ++n) {
    orvane::ChunkPlan const plan = orvane::census_chunk_plan({from, n}, threads);
    if (plan.chunk_first(plan.count() - 1) == n) return {from, n};
  }
}

TEST(OrvaneCli, TheMemoryFigureBoundsThePeak) {
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "the sanitizer's shadow memory counts too";
  std::uint64_t const start = run_orvane({"1"}).peak_bytes;
  Range const cases[] = {
      {1, 1000000},
      {1, 100000000},
      {1000000000000, 1000010000000},
      {99999999900000, 100000000000000},
      {9999999999900000, 10000000000000000},
      // Single ends and tiny windows, whose one segment is their own width:
      // near 10^12, 10^14, 10^15 and just below where the primes stream.
      {1000000000000, 1000000000000},
      {1000000000000, 1000000000010},
      {100000000000000, 100000000000000},
      {1000000000000000, 1000000000000000},
      {1000000000000000, 1000000000000100},
      {65000000000000000, 65000000000000000},
      {65000000000000000, 65000000000000010},
      last_chunk_of_one_end(1000000000000, 2),
  };
  for (auto const& c : cases)
    for (unsigned threads : {1u, 2u, 4u}) {
      ProgramResult const run =
          run_orvane({"-t", std::to_string(threads), "--from", std::to_string(c.from), std::to_string(c.n)});
      ASSERT_EQ(run.status, 0) << run.err;
      std::uint64_t const figure = start + orvane::census_memory(c.from, c.n, threads);
      EXPECT_GE(figure, run.peak_bytes) << c.from << ".." << c.n << " on " << threads;
      EXPECT_LE(figure, run.peak_bytes * 3 / 2) << c.from << ".." << c.n << " on " << threads;
    }
}

TEST(OrvaneCli, OutputThatCannotBeWrittenIsAnError) {
  test_support::RunOptions full;
  full.stdout_mode = test_support::StdoutMode::dev_full;
  expect_result(run_orvane({"1000"}, full), "", "orvane: error: cannot write output: No space left on device\n", 1);
  test_support::RunOptions closed;
  closed.stdout_mode = test_support::StdoutMode::closed;
  expect_result(run_orvane({"1000"}, closed), "", "orvane: error: cannot write output: Bad file descriptor\n", 1);
}

TEST(OrvaneCli, StatusLineOnlyWhenAsked) {
  std::string const report = "F(1000) = 3\n16 of 24 strict patterns of length 4 occurred by 1000\n";
  // Standard error here is a pipe, not a terminal: quiet by default, and
  // when asked, plain lines every 2 seconds, none in so short a run.
  expect_result(run_orvane({"--status", "1000"}), report, "", 0);
  expect_result(run_orvane({"1000"}), report, "", 0);
  expect_result(run_orvane({"--status", "--no-status", "1000"}), report, "", 0);
}

// The census program's candidate for N, verified by the independent verifier.
TEST(OrvaneAndQuorvel, CandidatesPass) {
  test_support::TempDir dir;
  for (std::string n : {"1", "5", "6", "7", "314", "315", "316", "1000", "1e5"}) {
    SCOPED_TRACE(n);
    ProgramResult const candidate = run_orvane({"--candidate", n});
    ASSERT_EQ(candidate.status, 0);
    ProgramResult const verdict = run_program(QUORVEL_PATH, "quorvel", {dir.write("claim.txt", candidate.out)});
    EXPECT_EQ(verdict.status, 0) << verdict.err;
    EXPECT_TRUE(verdict.out.starts_with("PASS: ")) << verdict.out;
  }
}

// Both programs count the distinct patterns of the first incomplete length.
TEST(OrvaneAndQuorvel, AgreeOnTheIncompleteLength) {
  test_support::TempDir dir;
  for (std::string n : {"3", "8", "314", "1000", "20000"}) {
    SCOPED_TRACE(n);
    ProgramResult const census = run_orvane({"--json", n});
    // {"n": "N", "f": f, "next_seen": s, "next_total": t, ...}
    auto field = [&](std::string const& name) {
      std::size_t at = census.out.find("\"" + name + "\": ") + name.size() + 4;
      std::string value = census.out.substr(at, census.out.find(',', at) - at);
      return value.front() == '"' ? value.substr(1, value.size() - 2) : value;
    };
    std::string const claim = std::to_string(std::stoull(field("f")) + 1) + " " + field("n");
    ProgramResult const verdict = run_program(QUORVEL_PATH, "quorvel", {dir.write("claim.txt", claim)});
    expect_result(verdict, "",
                  "FAIL: only " + field("next_seen") + " of " + field("next_total") +
                      " strict patterns have occurred by " + field("n") + "\n",
                  1);
  }
}

} // namespace
