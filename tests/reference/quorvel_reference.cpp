// The plain verifier census: the dividing sieve over a whole table, then
// rank_pattern and a hash-set insertion for every block.
// Cost: about n log log n hardware divisions, k * k comparisons and one
// allocation per block; memory 4(cutoff + 1) bytes plus k! patterns.
#include "quorvel_reference.hpp"

#include "rank_pattern.hpp"

#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorvel_reference {

using quorvel::Failure;
using quorvel::Pass;
using quorvel::Pattern;
using quorvel::Verdict;
namespace {

// FNV-1a over the pattern's bytes from a per-run random start, then a
// 64-bit finaliser so that every byte reaches the low bits.
struct SeededPatternHash {
  std::uint64_t seed;
  std::size_t operator()(Pattern const& pattern) const {
    std::uint64_t h = seed ^ 0xcbf29ce484222325u;
    for (std::uint8_t byte : pattern) h = (h ^ byte) * 0x100000001b3u;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};

std::uint64_t random_seed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) | device();
}

std::string format_pattern(Pattern const& pattern) {
  std::string text = "[";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(pattern[i]);
  }
  return text + "]";
}

std::string format_patterns(std::vector<Pattern> const& patterns) {
  std::string text = "[";
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) text += ", ";
    text += format_pattern(patterns[i]);
  }
  return text + "]";
}

} // namespace

std::vector<std::uint32_t> totient_sieve(std::uint64_t n) {
  std::vector<std::uint32_t> phi(n + 1);
  std::iota(phi.begin(), phi.end(), std::uint32_t{0});
  for (std::uint64_t p = 2; p <= n; ++p) {
    if (phi[p] != p) continue;
    auto prime = static_cast<std::uint32_t>(p);
    for (std::uint64_t j = p; j <= n; j += p) phi[j] = phi[j] / prime * (prime - 1);
  }
  return phi;
}

Verdict verify_cutoff(std::uint64_t k, std::uint64_t cutoff, std::uint64_t total) {
  std::vector<std::uint32_t> const phi = totient_sieve(cutoff);
  std::unordered_set<Pattern, SeededPatternHash> seen(total, SeededPatternHash{random_seed()});
  std::uint64_t count_before_cutoff = 0;
  std::vector<Pattern> new_final_patterns;

  for (std::uint64_t e = k; e <= cutoff; ++e) {
    std::span<std::uint32_t const> block(phi.data() + (e - k + 1), k);
    std::optional<Pattern> pattern = quorvel::rank_pattern(block);
    if (!pattern) continue;
    auto [where, is_new] = seen.insert(*pattern);
    if (e < cutoff) {
      count_before_cutoff = seen.size();
    } else if (is_new) {
      new_final_patterns.push_back(std::move(*pattern));
    }
  }

  std::string const total_text = std::to_string(total);
  std::string const cutoff_text = std::to_string(cutoff);
  if (seen.size() != total)
    return Failure{"only " + std::to_string(seen.size()) + " of " + total_text + " strict patterns have occurred by " +
                   cutoff_text};
  if (count_before_cutoff == total)
    return Failure{"all " + total_text + " patterns had already occurred by " + std::to_string(cutoff - 1) + ", so " +
                   cutoff_text + " is not the first cutoff"};
  return Pass{"PASS: exhaustive census proves the first cutoff for all " + total_text + " strict length-" +
              std::to_string(k) + " patterns is " + cutoff_text + "; new final pattern(s) " +
              format_patterns(new_final_patterns)};
}

} // namespace quorvel_reference
