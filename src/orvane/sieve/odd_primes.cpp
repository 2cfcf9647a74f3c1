// A segmented sieve of Eratosthenes over the odd numbers: a segment of 2^17
// bytes stands for 2^17 consecutive odd numbers; every odd prime up to the
// square root of the limit crosses out its odd multiples from its square on,
// and what is left is prime.
//
// Cost: about (limit / 2) (ln ln sqrt(limit) - 1/2) byte stores and one pass
// over limit / 2 bytes; memory 128 KiB and 16 bytes per prime up to
// sqrt(limit) (6542 of them below 2^32). It serves where a list of the
// primes would not fit: those up to 2^32, for windows near 2^64.
#include "odd_primes.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane {
namespace {

std::uint64_t integer_sqrt(std::uint64_t n) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r > n / r) --r;
  while (r + 1 <= n / (r + 1)) ++r;
  return r;
}

struct BasePrime {
  std::uint64_t p;
  std::uint64_t next; // the next odd multiple to cross out, at least p^2
};

constexpr std::uint64_t odd_count = std::uint64_t{1} << 17; // odd numbers a segment stands for

} // namespace

std::uint64_t odd_primes_memory(std::uint64_t limit) {
  // The base primes up to sqrt(limit) (fewer than 1.26 x / ln x up to x),
  // grown by doubling, and the segment; the base primes' own sieve is done
  // before this one's segment is allocated, and is smaller.
  double const root = std::sqrt(static_cast<double>(limit));
  double const base = root < 17 ? 6 : 1.26 * root / std::log(root);
  return odd_count + 2 * sizeof(BasePrime) * (static_cast<std::uint64_t>(base) + 1);
}

void for_each_odd_prime(std::uint64_t limit, std::function<void(std::uint64_t p)> const& visit) {
  if (limit < 3) return;
  std::uint64_t const root = integer_sqrt(limit);
  std::vector<BasePrime> base; // with the segment, odd_primes_memory(limit) bytes
  if (root >= 3) for_each_odd_prime(root, [&](std::uint64_t p) { base.push_back({p, p * p}); });

  std::vector<std::uint8_t> composite(odd_count);
  // Segment [low, low + 2 odd_count): byte i stands for low + 2 i + 1.
  for (std::uint64_t low = 0;; low += 2 * odd_count) {
    std::uint64_t const span = std::min<std::uint64_t>(odd_count, (limit - low + 1) / 2);
    std::fill_n(composite.begin(), span, 0);
    for (BasePrime& b : base) {
      std::uint64_t i = (b.next - low) / 2; // b.next >= low: it passed the segments before
      if (i >= span) continue;
      for (; i < span; i += b.p) composite[i] = 1;
      b.next = low + 2 * i + 1;
    }
    for (std::uint64_t i = low == 0 ? 1 : 0; i < span; ++i)
      if (!composite[i]) visit(low + 2 * i + 1);
    if (limit - low < 2 * odd_count) return;
  }
}

} // namespace orvane
