// orvane-mpi under mpirun on this machine: the same output as orvane for 2 to
// 4 ranks, and a failure on any rank ends the job with one message, a
// non-zero status and no report.
#include "census_task.hpp"
#include "checkpoint.hpp"
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::ProgramResult;

std::vector<std::string> mpirun_arguments(int ranks, std::vector<std::string> const& arguments) {
  std::vector<std::string> all = {"--allow-run-as-root", "--oversubscribe", "-n", std::to_string(ranks),
                                  ORVANE_MPI_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

ProgramResult mpirun(int ranks, std::vector<std::string> const& arguments,
                     test_support::RunOptions const& options = {}) {
  return test_support::run_program(MPIEXEC_PATH, "mpirun", mpirun_arguments(ranks, arguments), options);
}

std::size_t occurrences(std::string const& text, std::string const& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(OrvaneMpi, PrintsWhatOrvanePrints) {
  for (std::vector<std::string> const& arguments : std::vector<std::vector<std::string>>{
           {"--cutoffs", "--atlas", "2e7"},
           {"--json", "--atlas", "--from", "1000000000000", "1000020000000"},
           {"--threads", "2", "--cutoffs", "5e6"},
           {"--counts", "--json", "--length", "7", "3e6"},
           {"8"},
       }) {
    ProgramResult const expected = test_support::run_program(ORVANE_PATH, "orvane", arguments);
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (int ranks = 2; ranks <= 4; ++ranks) {
      ProgramResult const got = mpirun(ranks, arguments);
      EXPECT_EQ(got.out, expected.out) << ranks << " ranks";
      EXPECT_EQ(got.err, "") << ranks << " ranks";
      EXPECT_EQ(got.status, 0) << ranks << " ranks";
    }
  }
}

TEST(OrvaneMpi, VersionNamesItself) {
  ProgramResult const got = mpirun(2, {"--version"});
  EXPECT_TRUE(got.out.starts_with("orvane-mpi " ORVANE_VERSION "\nvector unit: ")) << got.out;
  EXPECT_TRUE(got.out.ends_with("\nMPI: yes\n")) << got.out;
  EXPECT_EQ(got.status, 0);
}

TEST(OrvaneMpi, ABadArgumentIsOneMessage) {
  ProgramResult const got = mpirun(3, {"--bogus", "5"});
  EXPECT_EQ(got.out, "");
  EXPECT_NE(got.status, 0);
  EXPECT_EQ(occurrences(got.err, "orvane: error: unknown option '--bogus'"), 1u) << got.err;
}

// The pids of the running orvane-mpi processes whose arguments hold marker.
std::vector<pid_t> ranks_running(std::string const& marker) {
  std::vector<pid_t> pids;
  DIR* proc = ::opendir("/proc");
  while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
    std::string const name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline("/proc/" + name + "/cmdline");
    std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (arguments.find("orvane-mpi") != std::string::npos && arguments.find(marker) != std::string::npos &&
        arguments.find("mpirun") == std::string::npos && arguments.find("--allow-run-as-root") == std::string::npos)
      pids.push_back(std::stoi(name));
  }
  if (proc) ::closedir(proc);
  return pids;
}

// One rank killed in the middle of a long census: the job ends, non-zero,
// with nothing on standard output.
TEST(OrvaneMpi, AKilledRankEndsTheJob) {
  std::string const marker = "1000000000123"; // an N no other test uses
  std::thread killer([&] {
    for (int tries = 0; tries < 100; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::vector<pid_t> const pids = ranks_running(marker);
      if (pids.size() == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pids.back(), SIGKILL);
        return;
      }
    }
  });
  auto const start = std::chrono::steady_clock::now();
  ProgramResult const got = mpirun(3, {"--threads", "1", marker});
  killer.join();
  EXPECT_EQ(got.out, "");
  EXPECT_NE(got.status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// A job stopped by SIGTERM (as a batch scheduler stops it) at a random
// moment leaves a checkpoint written at the signal (none is due before it),
// and a job of another number of ranks resumes from it. Two ranks of one
// thread take 5.4 s for 3·10^9 ends on a fast machine, so the signal, at 1
// to 3 s, comes before the end.
TEST(OrvaneMpi, StoppedAndResumedWithOtherRanks) {
  test_support::TempDir dir;
  std::string const file = dir.path() + "/census.ckpt";
  std::vector<std::string> const census = {"--threads", "1", "--cutoffs", "3000000000"};
  std::vector<std::string> with_file = {"--checkpoint", file, "--checkpoint-every", "3600"};
  with_file.insert(with_file.end(), census.begin(), census.end());
  test_support::RunOptions stopped;
  stopped.interrupt_signal = SIGTERM;
  stopped.interrupt_after_ms = 1000 + static_cast<int>(std::random_device{}() % 2000);
  ProgramResult const first = mpirun(2, with_file, stopped);
  EXPECT_EQ(first.out, "");
  EXPECT_NE(first.status, 0);
  ASSERT_TRUE(std::filesystem::exists(file));
  ProgramResult const resumed = mpirun(3, with_file);
  ProgramResult const whole = test_support::run_program(ORVANE_PATH, "orvane", census);
  EXPECT_EQ(resumed.out, whole.out);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
}

// A rank that runs out of memory (rank 1 in its chunk, rank 0 in the
// thread of its own chunk or as it merges) ends the whole job with one
// message from that rank: no rank waits for it forever.
TEST(OrvaneMpi, MemoryRunningOutOnAnyRankEndsTheJob) {
  struct Case {
    std::string where, rank;
  } const cases[] = {{"work", "1"}, {"work", "0"}, {"stop", "0"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.where + " on rank " + c.rank);
    std::vector<std::string> arguments = {
        "60", MPIEXEC_PATH, "--allow-run-as-root", "--oversubscribe", "-n", "2", MPI_FAULTS_PATH, c.where, c.rank};
    ProgramResult const got = test_support::run_program("/usr/bin/timeout", "timeout", arguments);
    EXPECT_NE(got.status, 0);
    EXPECT_NE(got.status, 124) << "the job hung";
    EXPECT_EQ(occurrences(got.err, "orvane: error: out of memory (rank " + c.rank + ")\n"), 1u) << got.err;
    EXPECT_EQ(occurrences(got.err, "orvane: error:"), 1u) << got.err;
  }
}

// A checkpoint written just as the top length completed, with nothing
// left to sweep: the job goes on to the next length on every rank, as
// orvane does (here a record made complete through lengths 4 and 5).
TEST(OrvaneMpi, ResumesACheckpointWhoseTopLengthIsComplete) {
  test_support::TempDir dir;
  orvane::CensusTask const task{1, 1000};
  orvane::CensusRecord record = orvane::record_blocks(orvane::sieve_source(), 1, 1000, 5);
  for (orvane::LengthRecord& length : record.lengths) {
    for (std::uint64_t& end : length.first_end)
      if (end == 0) end = 1000;
    length.seen = length.total;
  }
  std::string const bytes = orvane::checkpoint_bytes(task, record);
  ProgramResult const expected =
      test_support::run_program(ORVANE_PATH, "orvane", {"--checkpoint", dir.write("alone.ckpt", bytes), "1000"});
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_EQ(expected.out, "F(1000) = 3\n16 of 24 strict patterns of length 4 occurred by 1000\n");
  std::vector<std::string> arguments = mpirun_arguments(3, {"--checkpoint", dir.write("job.ckpt", bytes), "1000"});
  arguments.insert(arguments.begin(), {"60", MPIEXEC_PATH});
  ProgramResult const got = test_support::run_program("/usr/bin/timeout", "timeout", arguments);
  EXPECT_EQ(got.out, expected.out);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

// Too little memory on the ranks (2 GB of address space each, 3.6 GiB
// needed): refused before the census, once.
TEST(OrvaneMpi, ARefusalIsOneMessage) {
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "the sanitizer needs the address space";
  test_support::RunOptions limited;
  limited.address_space_limit = 2000000000ul;
  ProgramResult const got = mpirun(2, {"18446744073709551615"}, limited);
  EXPECT_EQ(got.out, "");
  EXPECT_NE(got.status, 0);
  EXPECT_EQ(occurrences(got.err, "orvane: error: the census through 18446744073709551615 needs "), 1u) << got.err;
}

} // namespace
