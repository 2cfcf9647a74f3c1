// The census of a range through the library: F(n), the first cutoffs, and
// where the last pattern of length 4 first occurred, with how many blocks
// have each pattern of length 3.
//   census_of_a_range [N]   (N as orvane reads it: 1000000, 1e6, 2^20, 2^64-1;
//                            at most 2^64 - 1; default 10^6)
#include <orvane/census.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

__extension__ typedef unsigned __int128 Wide; // a GNU extension, in GCC and clang alike

// Digits, AeB (A·10^B), A^B, and sums and differences of these, exactly,
// within 0 .. 2^64 − 1; nothing for any other text.
std::optional<std::uint64_t> read_bound(std::string const& text) {
  Wide constexpr most = ~std::uint64_t{0};
  auto digits = [&](std::size_t& at) -> std::optional<Wide> {
    std::size_t const from = at;
    Wide value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
      if (value > most) return std::nullopt;
    }
    return at == from ? std::nullopt : std::optional<Wide>(value);
  };
  Wide total = 0;
  bool subtract = false;
  for (std::size_t at = 0;;) {
    std::optional<Wide> term = digits(at);
    if (!term) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E' || text[at] == '^')) {
      bool const power_of_term = text[at++] == '^';
      std::optional<Wide> const exponent = digits(at);
      if (!exponent) return std::nullopt;
      Wide const base = power_of_term ? *term : 10;
      Wide value = power_of_term ? 1 : *term; // A^B, or A·10^B
      for (Wide i = 0; i < *exponent && value != 0 && base != 1; ++i)
        if ((value *= base) > most) return std::nullopt;
      *term = base == 0 && *exponent == 0 ? 1 : value;
    }
    if (subtract && *term > total) return std::nullopt;
    total = subtract ? total - *term : total + *term;
    if (total > most) return std::nullopt;
    if (at == text.size()) return static_cast<std::uint64_t>(total);
    if (text[at] != '+' && text[at] != '-') return std::nullopt;
    subtract = text[at++] == '-';
  }
}

// The ranks of the pattern of length k at `index` in lexicographic order.
std::vector<unsigned> pattern_at(std::uint64_t index, unsigned k) {
  std::vector<std::uint64_t> factorial(k + 1, 1);
  for (unsigned i = 1; i <= k; ++i) factorial[i] = factorial[i - 1] * i;
  std::vector<unsigned> unused(k), ranks;
  for (unsigned i = 0; i < k; ++i) unused[i] = i;
  for (unsigned i = k; i > 0; --i) {
    std::uint64_t const digit = index / factorial[i - 1];
    index %= factorial[i - 1];
    ranks.push_back(unused[digit]);
    unused.erase(unused.begin() + static_cast<std::ptrdiff_t>(digit));
  }
  return ranks;
}

} // namespace

int main(int argc, char** argv) {
  std::optional<std::uint64_t> const read = argc > 1 ? read_bound(argv[1]) : std::optional<std::uint64_t>(1000000);
  if (!read) {
    std::fprintf(stderr, "census_of_a_range: '%s' is not a bound from 0 to 2^64 - 1\n", argv[1]);
    return 2;
  }
  std::uint64_t const n = *read;
  orvane::CensusTask task;
  task.from = 1;
  task.n = n;
  task.counts = true;
  orvane::Census const census = orvane::census(task, {}, 2);
  std::printf("F(%llu) = %llu\n", static_cast<unsigned long long>(n), static_cast<unsigned long long>(census.result.f));
  for (std::size_t k = 1; k <= census.cutoffs.size(); ++k)
    std::printf("first cutoff for length %zu: %llu\n", k, static_cast<unsigned long long>(census.cutoffs[k - 1]));
  if (census.cutoffs.size() >= 4) { // the pattern of length 4 whose first block ends at the cutoff
    std::vector<std::uint64_t> const& first = census.first_ends[3];
    auto const last = std::max_element(first.begin(), first.end());
    std::vector<unsigned> const ranks = pattern_at(static_cast<std::uint64_t>(last - first.begin()), 4);
    std::printf("the last pattern of length 4 to occur: [%u, %u, %u, %u], first at %llu\n", ranks[0], ranks[1],
                ranks[2], ranks[3], static_cast<unsigned long long>(*last));
  }
  if (census.blocks.size() >= 3) {
    std::printf("blocks of each pattern of length 3:");
    for (std::uint64_t c : census.blocks[2]) std::printf(" %llu", static_cast<unsigned long long>(c));
    std::printf("\n");
  }
  return 0;
}
