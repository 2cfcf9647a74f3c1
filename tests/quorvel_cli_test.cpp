// The built quorvel end to end: standard output, standard error and exit
// status, byte for byte.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using test_support::ProgramResult;
using test_support::run_program;

std::string const quorvel = QUORVEL_PATH;
// The two literals are joined at compile time, so FIXTURES_DIR has to expand to a string literal.
std::string const fixtures = FIXTURES_DIR "/quorvel/";

// The first argument of run_program is the file to execute and the second is the name the program
// sees as its own, which the usage line repeats. Fixing that name to "quorvel" keeps the expected
// text independent of the build path.
ProgramResult run_quorvel(std::vector<std::string> const& arguments, test_support::RunOptions const& options = {}) {
  return run_program(quorvel, "quorvel", arguments, options);
}

// Uses EXPECT throughout, so a wrong status does not hide what the program printed, or the
// reverse.
void expect_result(ProgramResult const& got, std::string const& out, std::string const& err, int status) {
  EXPECT_EQ(got.out, out);
  EXPECT_EQ(got.err, err);
  EXPECT_EQ(got.status, status);
}

// Adds the outer brackets and the newline, so pattern is a single inner pattern: "[1, 0]" ends the
// line as "[[1, 0]]".
std::string pass(std::string const& total, std::string const& k, std::string const& cutoff,
                 std::string const& pattern) {
  return "PASS: exhaustive census proves the first cutoff for all " + total + " strict length-" + k + " patterns is " +
         cutoff + "; new final pattern(s) [" + pattern + "]\n";
}

TEST(QuorvelCli, Fixtures) {
  // A result goes to one stream only: a pass to standard output with status 0, a failure to
  // standard error with the prefix "FAIL: " and status 1. Each row therefore expects the other
  // stream to be empty.
  struct Case {
    char const* fixture;
    std::string out;
    std::string err;
    int status;
  } const cases[] = {
      {"pass_2_6.txt", pass("2", "2", "6", "[1, 0]"), "", 0},
      {"pass_1_1.txt", pass("1", "1", "1", "[0]"), "", 0},
      {"pass_3_315_crlf.txt", pass("6", "3", "315", "[2, 1, 0]"), "", 0},
      {"pass_3_315_ideographic_space.txt", pass("6", "3", "315", "[2, 1, 0]"), "", 0},
      {"earlier_2_7.txt", "", "FAIL: all 2 patterns had already occurred by 6, so 7 is not the first cutoff\n", 1},
      {"incomplete_4_1000.txt", "", "FAIL: only 16 of 24 strict patterns have occurred by 1000\n", 1},
      {"incomplete_3_314.txt", "", "FAIL: only 5 of 6 strict patterns have occurred by 314\n", 1},
      {"empty.txt", "", "FAIL: expected exactly `k cutoff`, got 0 tokens\n", 1},
      {"blank.txt", "", "FAIL: expected exactly `k cutoff`, got 0 tokens\n", 1},
      {"one_token.txt", "", "FAIL: expected exactly `k cutoff`, got 1 tokens\n", 1},
      {"three_tokens.txt", "", "FAIL: expected exactly `k cutoff`, got 3 tokens\n", 1},
      {"zero_width_space.txt", "", "FAIL: expected exactly `k cutoff`, got 1 tokens\n", 1},
      {"byte_order_mark.txt", "", "FAIL: k is not a nonnegative integer\n", 1},
      {"invalid_utf8.txt", "", "FAIL: cannot read candidate: stream did not contain valid UTF-8\n", 1},
      {"surrogate.txt", "", "FAIL: cannot read candidate: stream did not contain valid UTF-8\n", 1},
      {"k_zero.txt", "", "FAIL: k must lie in 1..=10\n", 1},
      {"k_eleven.txt", "", "FAIL: k must lie in 1..=10\n", 1},
      {"k_max.txt", "", "FAIL: k must lie in 1..=10\n", 1},
      {"k_decimal.txt", "", "FAIL: k is not a nonnegative integer\n", 1},
      {"cutoff_over_limit.txt", "", "FAIL: cutoff 200000001 exceeds resource limit 200000000\n", 1},
      {"cutoff_overflow.txt", "", "FAIL: cutoff is not a nonnegative integer\n", 1},
      {"cutoff_exponent.txt", "", "FAIL: cutoff is not a nonnegative integer\n", 1},
      {"no_block.txt", "", "FAIL: no length-k block ends by the claimed cutoff\n", 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.fixture);
    expect_result(run_quorvel({fixtures + c.fixture}), c.out, c.err, c.status);
  }
}

TEST(QuorvelCli, UsageNeedsExactlyOneArgument) {
  std::string const usage = "FAIL: usage: quorvel CANDIDATE.txt\n";
  expect_result(run_quorvel({}), "", usage, 1);
  // Both paths name a valid claim, so the refusal can only come from the number of arguments.
  expect_result(run_quorvel({fixtures + "pass_2_6.txt", fixtures + "pass_2_6.txt"}), "", usage, 1);
  expect_result(run_quorvel({"a", "b", "c"}), "", usage, 1);
  // The program's name is inserted as it was invoked.
  expect_result(run_program(quorvel, "./bin/q v", {}), "", "FAIL: usage: ./bin/q v CANDIDATE.txt\n", 1);
}

TEST(QuorvelCli, TheArgumentIsAlwaysAPath) {
  test_support::TempDir dir;
  test_support::RunOptions in_dir;
  // Relative names resolve in this fresh directory, so no file that happens to be called -h
  // elsewhere can change the outcome.
  in_dir.working_directory = dir.path();
  std::string const missing = "FAIL: cannot read candidate: No such file or directory (os error 2)\n";
  expect_result(run_quorvel({"--help"}, in_dir), "", missing, 1);
  expect_result(run_quorvel({"-h"}, in_dir), "", missing, 1);
  // An empty argument still counts as one, so it is taken as a path and gives a missing file, not
  // the usage line.
  expect_result(run_quorvel({""}, in_dir), "", missing, 1);
  // Once a file with this name exists, the same call that failed above passes, so -h was being
  // opened and not read as an option.
  dir.write("-h", "2 6");
  expect_result(run_quorvel({"-h"}, in_dir), pass("2", "2", "6", "[1, 0]"), "", 0);
  // A name that is not UTF-8 is used byte for byte.
  dir.write("claim\xff.txt", "2 6");
  // The byte 0xFF never occurs in UTF-8. It is refused inside a claim file, but a path is not held
  // to that rule.
  expect_result(run_quorvel({"claim\xff.txt"}, in_dir), pass("2", "2", "6", "[1, 0]"), "", 0);
  expect_result(run_quorvel({dir.path()}), "", "FAIL: cannot read candidate: Is a directory (os error 21)\n", 1);
}

TEST(QuorvelCli, ClosedStreamsSwallowTheLine) {
  test_support::RunOptions closed;
  closed.stdout_mode = test_support::StdoutMode::closed;
  // A closed standard output loses the line without turning a pass into a failure; the status
  // stays 0. The next call shows that a failure line, which goes to standard error, is unaffected.
  expect_result(run_quorvel({fixtures + "pass_2_6.txt"}, closed), "", "", 0);
  expect_result(run_quorvel({fixtures + "earlier_2_7.txt"}, closed), "",
                "FAIL: all 2 patterns had already occurred by 6, so 7 is not the first cutoff\n", 1);
  test_support::RunOptions no_stderr;
  no_stderr.close_stderr = true;
  // With standard error closed, status 1 is the only sign of the failure.
  expect_result(run_quorvel({fixtures + "earlier_2_7.txt"}, no_stderr), "", "", 1);
  expect_result(run_quorvel({fixtures + "pass_2_6.txt"}, no_stderr), pass("2", "2", "6", "[1, 0]"), "", 0);
}

TEST(QuorvelCli, AResultThatCannotBeWrittenIsAFailure) {
  test_support::RunOptions full;
  // On Linux every write to /dev/full fails with ENOSPC, error 28. Unlike a closed stream, this
  // turns a proved claim into a failure: the PASS line is replaced by a message on standard error
  // and the status becomes 1.
  full.stdout_mode = test_support::StdoutMode::dev_full;
  expect_result(run_quorvel({fixtures + "pass_2_6.txt"}, full), "",
                "FAIL: cannot write result: No space left on device (os error 28)\n", 1);
}

TEST(QuorvelCli, ExhaustedMemoryIsAFailureLine) {
  // AddressSanitizer reserves a huge range of addresses for its shadow memory, so the program
  // could not start under the limit set below.
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "the sanitizer needs the address space";
  test_support::RunOptions limited;
  // 256 MiB. A table of 32-bit totients through 200000000 would take about 800 MB, so the first
  // claim can only finish if the sweep works in pieces.
  limited.address_space_limit = 256ul << 20;
  test_support::TempDir dir;
  // The census itself fits: it never holds the whole table.
  expect_result(run_quorvel({dir.write("claim.txt", "3 200000000")}, limited), "",
                "FAIL: all 6 patterns had already occurred by 199999999, so 200000000 is not the first cutoff\n", 1);
  // A candidate larger than the limit cannot be read at all: a sparse file of 512 MiB.
  std::string const huge = dir.write("huge.txt", "");
  // Extending with truncate leaves a hole, so the file has its full size, twice the limit, while
  // taking almost no disk space.
  ASSERT_EQ(::truncate(huge.c_str(), 512l << 20), 0);
  expect_result(run_quorvel({huge}, limited), "", "FAIL: cannot read candidate: out of memory\n", 1);
}

// A sparse file far larger than memory, as large as the file system allows
// (2^63 - 1 bytes on tmpfs, 16 TiB on ext4): refused by its size, before it
// fills memory, with no exception escaping.
TEST(QuorvelCli, AHugeSparseFileIsOutOfMemory) {
  test_support::TempDir dir;
  // The process id keeps test runs going on at the same time from sharing the file.
  std::string huge = "/dev/shm/quorvel_huge_" + std::to_string(::getpid());
  // The destructor removes the file on every way out, including the early return of a failed
  // ASSERT. It keeps its own copy of the /dev/shm path, so a later change of huge does not affect
  // it; if that file was never made, unlink merely fails.
  struct RemoveFile {
    std::string path;
    ~RemoveFile() { ::unlink(path.c_str()); }
  } const remove{huge};
  // The first truncate succeeds only if the file already exists; otherwise open creates it. If
  // open fails too, close(-1) fails as well, and the test falls back to a file in the temporary
  // directory.
  if (::truncate(huge.c_str(), 0) != 0 && ::close(::open(huge.c_str(), O_CREAT | O_WRONLY, 0600)) != 0)
    huge = dir.write("huge.txt", "");
  off_t size = INT64_MAX;
  // Looks for a size the file system accepts by halving: 2^63 - 1, 2^62 - 1, 2^61 - 1 and so on.
  // Only EFBIG, which means too large, lets the search go on; any other error fails the test.
  while (::truncate(huge.c_str(), size) != 0) {
    ASSERT_EQ(errno, EFBIG);
    size /= 2;
  }
  // At least 1 TiB, so that the file really is beyond ordinary memory. With the sizes tried, the
  // smallest that meets this is 2^41 - 1.
  ASSERT_GE(size, off_t{1} << 40);
  // No address space limit is set here, unlike in the test above, so the refusal cannot be put
  // down to one.
  expect_result(run_quorvel({huge}), "", "FAIL: cannot read candidate: out of memory\n", 1);
}

TEST(QuorvelCli, UnreadableFileNamesTheError) {
  // Permission bits do not stop root from reading, so the expected error would never appear.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  test_support::TempDir dir;
  std::string const file = dir.write("secret.txt", "2 6");
  // Mode 0 takes read permission away even from the owner, who is the user running the program.
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  expect_result(run_quorvel({file}), "", "FAIL: cannot read candidate: Permission denied (os error 13)\n", 1);
}

} // namespace
