// Both programs under hostile input and failing surroundings: the one line
// they promise or a clear error, the right status, never a crash, a hang or
// partial output.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using test_support::ProgramResult;
using test_support::run_program;
using test_support::RunOptions;
using test_support::StdoutMode;
using test_support::TempDir;

// Runs quorvel to its end and returns its output, error text and exit status together. Any input
// it needs has to exist beforehand or come from another thread.
ProgramResult quorvel(std::vector<std::string> const& arguments, RunOptions const& options = {}) {
  return run_program(QUORVEL_PATH, "quorvel", arguments, options);
}

ProgramResult orvane(std::vector<std::string> const& arguments, RunOptions const& options = {}) {
  return run_program(ORVANE_PATH, "orvane", arguments, options);
}

// Uses EXPECT rather than ASSERT, so a mismatch in one part still shows the other two.
void expect_result(ProgramResult const& got, std::string const& out, std::string const& err, int status) {
  EXPECT_EQ(got.out, out);
  EXPECT_EQ(got.err, err);
  EXPECT_EQ(got.status, status);
}

// The verdict for the claim "2 6": both orderings of length 2 have occurred by 6 and not before.
std::string const pass_2_6 =
    "PASS: exhaustive census proves the first cutoff for all 2 strict length-2 patterns is 6; new final pattern(s) "
    "[[1, 0]]\n";

// The cases fail at different points. A regular file used as a directory, an overlong name and a
// link loop fail while the path is resolved; a directory fails when it is read; /dev/null reads as
// empty, so it reaches the token check instead. The error numbers are those of Linux.
TEST(HostileCandidates, PathsThatCannotBeRead) {
  TempDir dir;
  std::string const file = dir.write("file.txt", "2 6");
  // Each link points to the other, so following either never reaches a file.
  ASSERT_EQ(::symlink((dir.path() + "/loop_b").c_str(), (dir.path() + "/loop_a").c_str()), 0);
  ASSERT_EQ(::symlink((dir.path() + "/loop_a").c_str(), (dir.path() + "/loop_b").c_str()), 0);
  struct Case {
    std::string path;
    std::string err;
  } const cases[] = {
      {file + "/x", "FAIL: cannot read candidate: Not a directory (os error 20)\n"},
      {dir.path() + "/" + std::string(4000, 'n'), "FAIL: cannot read candidate: File name too long (os error 36)\n"},
      {dir.path() + "/loop_a", "FAIL: cannot read candidate: Too many levels of symbolic links (os error 40)\n"},
      {"/dev/null", "FAIL: expected exactly `k cutoff`, got 0 tokens\n"},
      {dir.path(), "FAIL: cannot read candidate: Is a directory (os error 21)\n"},
  };
  for (auto const& c : cases) {
    // One path is over 4000 characters long, so the trace shows just its start.
    SCOPED_TRACE(c.path.substr(0, 80));
    expect_result(quorvel({c.path}), "", c.err, 1);
  }
}

TEST(HostileCandidates, AMillionTokens) {
  TempDir dir;
  std::string text;
  // The text ends in a space, which must not count as one more token.
  for (int i = 0; i < 1000000; ++i) text += "7 ";
  expect_result(quorvel({dir.write("many.txt", text)}), "", "FAIL: expected exactly `k cutoff`, got 1000000 tokens\n",
                1);
}

TEST(HostileCandidates, AFifoWithAWriter) {
  TempDir dir;
  std::string const fifo = dir.path() + "/claim.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, and run_program blocks until
  // quorvel ends, so the two need separate threads.
  std::thread writer([&] {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    // In two writes with a pause: the reader must wait for the end of the stream.
    (void)!::write(fd, "2 ", 2);
    // A reader that took the first short read for the whole file would see one token here instead
    // of two.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)!::write(fd, "6\n", 2);
    ::close(fd);
  });
  ProgramResult const got = quorvel({fifo});
  writer.join();
  expect_result(got, pass_2_6, "", 0);
}

TEST(HostileOutput, AReaderThatLeavesEarly) {
  TempDir dir;
  RunOptions gone;
  // The programs must see the write fail and report it. Ended by SIGPIPE, they would give no
  // message and status 141 (128 + 13).
  gone.stdout_mode = StdoutMode::pipe_closed_by_reader;
  expect_result(quorvel({dir.write("claim.txt", "2 6")}, gone), "",
                "FAIL: cannot write result: Broken pipe (os error 32)\n", 1);
  expect_result(orvane({"1000"}, gone), "", "orvane: error: cannot write output: Broken pipe\n", 1);
}

TEST(HostileBounds, AtAndAroundTheTop) {
  std::string const usage = "For more information, try '--help'.\n";
  // The first bound and 2^64 are the same number, one above the largest 64-bit value. These are
  // usage errors, hence status 2.
  for (std::string const bound : {"18446744073709551616", "99999999999999999999999999", "2^64", "1e20-1"})
    expect_result(orvane({bound}), "",
                  "orvane: error: invalid N '" + bound + "': larger than 18446744073709551615\n" + usage, 2);
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "the sanitizer needs the address space";
  RunOptions limited;
  limited.address_space_limit = 256ul << 20;
  // These bounds are valid, so the refusal for lack of memory has status 1. The last is
  // 18446744073709551610; the three differ only in their final digit, which the expected prefix
  // leaves out.
  for (char const* n : {"18446744073709551615", "18446744073709551614", "1844674407370955161e1"}) {
    ProgramResult const got = orvane({n}, limited);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(got.err.starts_with("orvane: error: the census through 1844674407370955161")) << got.err;
  }
}

// Interrupted in the middle of a long census: a prompt end by the signal,
// nothing on standard output, and progress into the pipe as plain lines.
TEST(HostileSignals, InterruptDuringALongRun) {
  RunOptions interrupted;
  interrupted.interrupt_after_ms = 4500;
  auto const start = std::chrono::steady_clock::now();
  ProgramResult const got = orvane({"--status", "1e12"}, interrupted);
  // Includes the 4.5 seconds before the signal, so the limit of 15 leaves about 10 for the program
  // to end.
  auto const took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 128 + SIGINT);
  // Lines "orvane: N.N% · D of T · ...", plain text, nothing else.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < got.err.size(); ++lines) {
    std::size_t const end = got.err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << got.err;
    std::string const line = got.err.substr(at, end - at);
    std::size_t const percent = line.find("% \u00b7 ");
    // "orvane: " fills positions 0 to 7, so the number starts at 8 and its shortest form, such as
    // 0.5, puts the percent sign at 11. A carriage return or escape would mean the line was drawn
    // for a terminal.
    ASSERT_TRUE(line.starts_with("orvane: ") && percent != std::string::npos && percent >= 11 &&
                line.find_first_not_of("0123456789.", 8) == percent && line.find_first_of("\r\033") == line.npos &&
                line.find(" of 1e12") != line.npos)
        << line;
    at = end + 1;
  }
  // With no output the loop above checks nothing, so at least one line is required.
  EXPECT_GE(lines, 1u);
  EXPECT_LT(took, std::chrono::seconds(15));
}

} // namespace
