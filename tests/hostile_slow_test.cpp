// A candidate of 1 GiB of white space: read whole, scanned once, no token.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(HostileCandidates, AGibibyteOfWhiteSpace) {
  test_support::TempDir dir;
  std::string const path = dir.path() + "/blank.txt";
  {
    std::string const mebibyte = std::string((1 << 20) - 2, ' ') + "\r\n";
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 1024; ++i) file << mebibyte;
  }
  auto got = test_support::run_program(QUORVEL_PATH, "quorvel", {path});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "FAIL: expected exactly `k cutoff`, got 0 tokens\n");
  EXPECT_EQ(got.status, 1);
}

} // namespace
