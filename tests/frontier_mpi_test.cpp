// orvane-frontier-mpi under mpirun on this machine: --witnesses and --bounds
// across 2 and 3 ranks print what orvane-frontier prints on one process,
// resume from the file they grow, and a file that cannot be used is one
// message, not a hang.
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

// Length 5 in seconds; one order of length 7 at --nodes 0, which bounds
// its two restrictions first, then the order in certified logarithms.
TEST(FrontierMpi, BoundsAcrossRanksAreThoseOfOneProcess) {
  for (std::vector<std::string> const& arguments : std::vector<std::vector<std::string>>{
           {"--bounds", "5", "-t", "1"},
           {"--bounds", "5", "--json", "-t", "2"},
           {"--pattern", "[0, 1, 3, 2, 4, 6, 5]", "--nodes", "0"},
       }) {
    ProgramResult const expected = test_support::run_program(FRONTIER_PATH, "orvane-frontier", arguments);
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (int ranks = 2; ranks <= (arguments[0] == "--bounds" ? 3 : 2); ++ranks) {
      ProgramResult const got = mpirun(ranks, arguments);
      EXPECT_EQ(got.out, expected.out) << ranks << " ranks";
      EXPECT_EQ(got.err, "") << ranks << " ranks";
      EXPECT_EQ(got.status, 0) << ranks << " ranks";
    }
  }
}

// Rank 0 writes each bound to the journal as it takes it, whichever rank
// found it; a journal cut mid-line resumes on other ranks to the same table.
TEST(FrontierMpi, BoundsResumeFromTheirJournal) {
  std::filesystem::path const journal =
      std::filesystem::temp_directory_path() / ("frontier_mpi_bounds_" + std::to_string(::getpid()) + ".jsonl");
  std::filesystem::remove(journal);
  std::vector<std::string> const arguments = {"--bounds", "5", "-t", "1", "--resume", journal.string()};
  ProgramResult const expected = test_support::run_program(FRONTIER_PATH, "orvane-frontier", {"--bounds", "5"});
  ProgramResult const first = mpirun(2, arguments);
  EXPECT_EQ(first.out, expected.out);
  std::string const written = contents(journal);
  EXPECT_EQ(occurrences(written, "\"ranks\""), 120u);
  std::size_t cut = 0;
  for (int line = 0; line < 40; ++line) cut = written.find('\n', cut) + 1;
  std::filesystem::resize_file(journal, cut + 25);
  ProgramResult const again = mpirun(3, arguments);
  EXPECT_EQ(again.out, expected.out);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(occurrences(contents(journal), "\"ranks\""), 120u);
  std::filesystem::remove(journal);
}

TEST(FrontierMpi, AFileThatCannotBeUsedIsOneMessage) {
  ProgramResult const got = mpirun(3, {"--witnesses", "6", "--sieved", "--atlas", "/nonexistent/atlas.json"});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(occurrences(got.err, "orvane-frontier: error: cannot read '/nonexistent/atlas.json'"), 1u) << got.err;
  ProgramResult const bounds = mpirun(3, {"--bounds", "7", "--nodes", "0", "--atlas", "/nonexistent/atlas.json"});
  EXPECT_EQ(bounds.out, "");
  EXPECT_EQ(bounds.status, 1);
  EXPECT_EQ(occurrences(bounds.err, "orvane-frontier: error: cannot read '/nonexistent/atlas.json'"), 1u) << bounds.err;
}

TEST(FrontierMpi, VersionNamesItselfOnce) {
  ProgramResult const got = mpirun(2, {"--version"});
  EXPECT_EQ(got.out, "orvane-frontier-mpi " ORVANE_VERSION "\n");
  EXPECT_EQ(got.status, 0);
}

} // namespace
