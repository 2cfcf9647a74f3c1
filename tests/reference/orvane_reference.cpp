// The census program's census in its plainest form, kept as the oracle of
// the fast one: a whole 64-bit table by the dividing sieve, then for each
// length k a sweep from the start with strict_pattern (a sort and two heap
// arrays per block) and a hash set of rank vectors sized for k!, beside an
// ordered map from each pattern to the end of its first block (and another
// to its number of blocks, when they are counted).
// Cost: 8 (n + 1) bytes for the table, about n log log n hardware divisions,
// and per length one sort, two allocations and one insertion per block.
#include "orvane_reference.hpp"

#include "strict_pattern.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <unordered_set>

namespace orvane_reference {

using orvane::Census;
using orvane::FCensusResult;
using orvane::Pattern;
using orvane::progress_interval;
using orvane::ProgressFn;

std::vector<std::uint64_t> totients_through(std::uint64_t n) { return totients_through(n, ProgressFn{}); }

std::vector<std::uint64_t> totients_through(std::uint64_t n, ProgressFn const& progress) {
  if (n == UINT64_MAX) throw std::length_error("a totient table through 2^64 - 1 has 2^64 entries");
  std::vector<std::uint64_t> phi(n + 1);
  std::iota(phi.begin(), phi.end(), std::uint64_t{0});
  for (std::uint64_t p = 2; p <= n; ++p) {
    if (progress && p % progress_interval == 0) progress(p, n);
    if (phi[p] != p) continue;
    // j <= n - p before each step keeps j + p from wrapping when n is near 2^64.
    for (std::uint64_t j = p;; j += p) {
      phi[j] -= phi[j] / p;
      if (j > n - p) break;
    }
  }
  if (progress) progress(n, n);
  return phi;
}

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

// The first ends of a length's patterns in lexicographic order, 0 for none.
std::vector<std::uint64_t> in_lexicographic_order(std::map<Pattern, std::uint64_t> const& first, std::uint64_t k) {
  std::vector<std::uint64_t> ends;
  Pattern ranks(k);
  std::iota(ranks.begin(), ranks.end(), std::uint64_t{0});
  do {
    auto const found = first.find(ranks);
    ends.push_back(found == first.end() ? 0 : found->second);
  } while (std::next_permutation(ranks.begin(), ranks.end()));
  return ends;
}

} // namespace

Census census(std::span<std::uint64_t const> table, std::uint64_t n, ProgressFn const& progress) {
  return census(table, 1, n, progress);
}

Census census(std::span<std::uint64_t const> table, std::uint64_t from, std::uint64_t n, ProgressFn const& progress,
              std::uint64_t lengths, bool counts) {
  return census_of_values(table, 0, from, n, progress, lengths, counts);
}

Census census_of_values(std::span<std::uint64_t const> table, std::uint64_t offset, std::uint64_t from, std::uint64_t n,
                        ProgressFn const& progress, std::uint64_t lengths, bool counts) {
  Census out;
  std::uint64_t const last_end = table.empty() ? 0 : std::min<std::uint64_t>(n, offset + (table.size() - 1));
  std::uint64_t const seed = random_seed();
  std::uint64_t furthest = 0; // furthest block end reached, for progress
  bool deciding_f = true;     // lengths 1, 2, ... complete so far

  for (std::uint64_t k = 1;; ++k) {
    std::uint64_t const start = std::max(from, k);
    std::optional<std::uint64_t> const needed = start > n ? std::nullopt : needed_patterns(k, n - start + 1);
    if (deciding_f && !needed) {
      out.result.f = k - 1;
      deciding_f = false;
    }
    if (!deciding_f && k > lengths) return out;
    PatternSet seen(needed.value_or(0), SeededPatternHash{seed});
    std::map<Pattern, std::uint64_t> first;
    std::map<Pattern, std::uint64_t> blocks;
    std::uint64_t tie_blocks = 0;
    std::optional<std::uint64_t> cutoff;
    // The last end may be 2^64 - 1: the loop ends after it, never by wrapping.
    for (std::uint64_t e = start; e <= last_end; ++e) {
      if (progress && e > furthest && e % progress_interval == 0) progress(furthest = e, n);
      std::optional<Pattern> pattern = orvane::strict_pattern(table.subspan(e - k + 1 - offset, k));
      if (pattern) {
        first.try_emplace(*pattern, e);
        if (counts) ++blocks[*pattern];
        seen.insert(std::move(*pattern));
      } else {
        ++tie_blocks;
      }
      if (needed && !cutoff && seen.size() == *needed) {
        cutoff = e;
        if (!counts) break;
      }
      if (e == last_end) break;
    }
    out.first_ends.push_back(in_lexicographic_order(first, k));
    if (counts) {
      out.blocks.push_back(in_lexicographic_order(blocks, k));
      out.tie_blocks.push_back(tie_blocks);
    }
    if (!deciding_f) continue;
    if (!cutoff) {
      out.result = {k - 1, seen.size(), *needed};
      deciding_f = false;
      continue;
    }
    out.cutoffs.push_back(*cutoff);
    out.result.f = k;
  }
}

FCensusResult compute_f(std::span<std::uint64_t const> table, std::uint64_t n) { return census(table, n).result; }

Census run_census(orvane::CensusTask const& task, ProgressFn const& progress) {
  std::uint64_t const n = task.n;
  // The sieve is the first half of the work shown, the census the second.
  ProgressFn sieving = [&](std::uint64_t done, std::uint64_t total) {
    if (progress) progress(done, 2 * total);
  };
  std::vector<std::uint64_t> const table = totients_through(n, sieving);
  ProgressFn counting = [&](std::uint64_t done, std::uint64_t total) {
    if (progress) progress(total + done, 2 * total);
  };
  return census(table, task.from, n, counting, task.lengths, task.counts);
}

} // namespace orvane_reference
