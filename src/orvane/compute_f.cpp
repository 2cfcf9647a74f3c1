// The F(n) census. For k = 1, 2, ... it sweeps the blocks of length k in
// order, gathering their strict patterns in a hash set sized for k!, until
// all k! have occurred (length k is complete, and the block's end is its
// first cutoff) or the blocks run out (F(n) = k - 1). A length whose k!
// exceeds its n - k + 1 blocks is never swept.
// Cost: per length, one sort and one set insertion per block up to the first
// cutoff; memory: at most one set of k! patterns besides the table.
#include "compute_f.hpp"

#include "strict_pattern.hpp"

#include <algorithm>
#include <random>
#include <unordered_set>

namespace orvane {
namespace {

struct SeededPatternHash {
  std::uint64_t seed;
  std::size_t operator()(Pattern const& pattern) const {
    std::uint64_t h = seed;
    for (std::uint64_t rank : pattern) {
      h = (h ^ rank) * 0x9e3779b97f4a7c15u;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

using PatternSet = std::unordered_set<Pattern, SeededPatternHash>;

// k! when it does not exceed the number of blocks, else nothing. The test
// comes before each multiplication, so the product never exceeds blocks.
std::optional<std::uint64_t> needed_patterns(std::uint64_t k, std::uint64_t blocks) {
  std::uint64_t product = 1;
  for (std::uint64_t i = 2; i <= k; ++i) {
    if (product > blocks / i) return std::nullopt;
    product *= i;
  }
  return product;
}

std::uint64_t random_seed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) | device();
}

} // namespace

Census census(std::span<std::uint64_t const> table, std::uint64_t n, ProgressFn const& progress) {
  Census out;
  if (n == 0) return out;
  std::uint64_t const last_end = table.empty() ? 0 : std::min<std::uint64_t>(n, table.size() - 1);
  std::uint64_t const seed = random_seed();
  std::uint64_t furthest = 0; // furthest block end reached, for progress

  for (std::uint64_t k = 1; k <= n; ++k) {
    std::optional<std::uint64_t> const needed = needed_patterns(k, n - k + 1);
    if (!needed) {
      out.result.f = k - 1;
      return out;
    }
    PatternSet seen(*needed, SeededPatternHash{seed});
    std::optional<std::uint64_t> cutoff;
    for (std::uint64_t e = k; e <= last_end; ++e) {
      if (progress && e > furthest && e % progress_interval == 0) progress(furthest = e, n);
      std::optional<Pattern> pattern = strict_pattern(table.subspan(e - k + 1, k));
      if (!pattern) continue;
      seen.insert(std::move(*pattern));
      if (seen.size() == *needed) {
        cutoff = e;
        break;
      }
    }
    if (!cutoff) {
      out.result = {k - 1, seen.size(), *needed};
      return out;
    }
    out.cutoffs.push_back(*cutoff);
    if (k == n) {
      out.result.f = n;
      return out;
    }
  }
  return out;
}

FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n) { return census(table, n).result; }

} // namespace orvane
