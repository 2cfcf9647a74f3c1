// The census of a range through the library: F(n), the first cutoffs, and
// where the last pattern of length 4 first occurred, with how many blocks
// have each pattern of length 3.
//   census_of_a_range [N]   (N at most 2^64 - 1; default 10^6)
#include <orvane/census.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  std::uint64_t const n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  orvane::CensusTask task;
  task.from = 1;
  task.n = n;
  task.counts = true;
  orvane::Census const census = orvane::census(task, {}, 2);
  std::printf("F(%llu) = %llu\n", static_cast<unsigned long long>(n), static_cast<unsigned long long>(census.result.f));
  for (std::size_t k = 1; k <= census.cutoffs.size(); ++k)
    std::printf("first cutoff for length %zu: %llu\n", k, static_cast<unsigned long long>(census.cutoffs[k - 1]));
  if (census.blocks.size() >= 3) {
    std::printf("blocks of each pattern of length 3:");
    for (std::uint64_t c : census.blocks[2]) std::printf(" %llu", static_cast<unsigned long long>(c));
    std::printf("\n");
  }
  return 0;
}
