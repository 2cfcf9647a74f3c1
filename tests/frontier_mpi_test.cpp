// orvane-frontier-mpi under mpirun on this machine: --witnesses across 2 and
// 3 ranks prints what orvane-frontier prints on one process, resumes from the
// file it grows, and a file that cannot be used is one message, not a hang.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using test_support::ProgramResult;

ProgramResult mpirun(int ranks, std::vector<std::string> const& arguments) {
  std::vector<std::string> all = {"--allow-run-as-root", "--oversubscribe", "-n", std::to_string(ranks),
                                  FRONTIER_MPI_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return test_support::run_program(MPIEXEC_PATH, "mpirun", all);
}

std::size_t occurrences(std::string const& text, std::string const& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string contents(std::filesystem::path const& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Length 4 past a census to 10^6: 15 orders, found by both searches in seconds.
TEST(FrontierMpi, WitnessesAcrossRanksAreThoseOfOneProcess) {
  for (std::vector<std::string> const& arguments : std::vector<std::vector<std::string>>{
           {"--witnesses", "4", "--sieved", "--json", "-t", "1"},
           {"--witnesses", "4", "--sieved", "-t", "2"},
           {"--witnesses", "4", "--seconds", "20", "-t", "1"},
       }) {
    ProgramResult const expected = test_support::run_program(FRONTIER_PATH, "orvane-frontier", arguments);
    ASSERT_EQ(expected.status, 0) << expected.err;
    // 3 ranks, more than the cores, for the sieved searches only.
    for (int ranks = 2; ranks <= (arguments[2] == "--sieved" ? 3 : 2); ++ranks) {
      ProgramResult const got = mpirun(ranks, arguments);
      EXPECT_EQ(got.out, expected.out) << ranks << " ranks";
      EXPECT_EQ(got.err, "") << ranks << " ranks";
      EXPECT_EQ(got.status, 0) << ranks << " ranks";
    }
  }
}

// Each witness goes to --known as rank 0 takes it; a second run, on other
// ranks, searches nothing again and prints the same.
TEST(FrontierMpi, ResumesFromTheWitnessesItWrote) {
  std::filesystem::path const known =
      std::filesystem::temp_directory_path() / ("frontier_mpi_known_" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(known);
  std::vector<std::string> const arguments = {"--witnesses", "4", "--sieved", "-t", "1", "--known", known.string()};
  ProgramResult const first = mpirun(2, arguments);
  ASSERT_EQ(first.status, 0) << first.err;
  std::string const written = contents(known);
  EXPECT_EQ(occurrences(written, "\"ranks\""), occurrences(first.out, " at "));
  ProgramResult const again = mpirun(3, arguments);
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(contents(known), written);
  std::filesystem::remove(known);
}

TEST(FrontierMpi, AFileThatCannotBeUsedIsOneMessage) {
  ProgramResult const got = mpirun(3, {"--witnesses", "6", "--sieved", "--atlas", "/nonexistent/atlas.json"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(occurrences(got.err, "orvane-frontier: error: cannot read '/nonexistent/atlas.json'"), 1u) << got.err;
}

TEST(FrontierMpi, VersionNamesItselfOnce) {
  ProgramResult const got = mpirun(2, {"--version"});
  EXPECT_EQ(got.out, "orvane-frontier-mpi " ORVANE_VERSION "\n");
  EXPECT_EQ(got.status, 0);
}

} // namespace
