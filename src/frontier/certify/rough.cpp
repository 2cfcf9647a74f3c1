// B-roughness by gcds with products of primes, shared by every B. The primes
// up to 2^26 are multiplied in 64 segments (j·2^20, (j+1)·2^20], each built
// once when a B first reaches it and kept: 12 MiB in all, the size of the
// primorial of 2^26, however many different B a file names. A B inside a
// segment multiplies that segment's primes up to B afresh (at most 80000
// primes, about 10 ms), and the last few such products are kept. Cost of a
// test: gcds with the segments below B, about one gcd with the primorial of
// B; the first test up to 2^26 builds all segments, about 4 s. The primes
// that divide a number (or a block of them) are found from one gcd of their
// product with the primorial of B itself (the segments multiplied, kept for
// the last two B asked: at most 24 MiB), which holds just the primes up to B
// that divide them, so that the segments are then gcd'd with that small
// number, not with the block; each segment's share is split by trial
// division by that segment's primes alone, so that many primes near B cost
// no more than a few near 2.
#include "rough.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace frontier {

namespace {

constexpr std::uint64_t segment_width = std::uint64_t{1} << 20;
constexpr std::size_t segments = max_rough_bound / segment_width; // 64
constexpr std::size_t kept_partials = 8;                          // 8 products of at most 1.5 MiB each
constexpr std::size_t kept_primorials = 2;                        // 2 primorials of at most 12 MiB each

// The primes in (low, high], high ≤ 2^26, by a sieve of the odd numbers there
// with the primes up to 8192 (a byte per odd number: at most 512 KiB).
std::vector<unsigned long> primes_between(std::uint64_t low, std::uint64_t high) {
  std::vector<unsigned long> primes;
  if (low < 2 && high >= 2) primes.push_back(2);
  std::uint64_t const first = std::max<std::uint64_t>(3, low + 1) | 1; // the least odd number above low, from 3
  if (first > high) return primes;
  std::vector<char> composite((high - first) / 2 + 1, 0);
  for (std::uint64_t p = 3; p * p <= high; p += 2) {
    std::uint64_t start = std::max(p * p, (first + p - 1) / p * p);
    if (start % 2 == 0) start += p;
    for (std::uint64_t m = start; m <= high; m += 2 * p) composite[(m - first) / 2] = 1;
  }
  for (std::size_t i = 0; i < composite.size(); ++i)
    if (!composite[i]) primes.push_back(static_cast<unsigned long>(first + 2 * i));
  return primes;
}

// The product of the numbers, by a product tree (balanced multiplications).
mpz_class product_of(std::vector<mpz_class> level) {
  if (level.empty()) return 1;
  while (level.size() > 1) {
    std::vector<mpz_class> next((level.size() + 1) / 2);
    for (std::size_t i = 0; i + 1 < level.size(); i += 2) next[i / 2] = level[i] * level[i + 1];
    if (level.size() % 2) next.back() = std::move(level.back());
    level = std::move(next);
  }
  return std::move(level.front());
}

mpz_class product_of(std::vector<unsigned long> const& primes) {
  return product_of(std::vector<mpz_class>(primes.begin(), primes.end()));
}

using Product = std::shared_ptr<mpz_class const>;

std::mutex mutex;
std::vector<Product> segment_products(segments); // 64 pointers; each product at most 1.5 MiB
std::deque<std::pair<std::uint64_t, Product>> partials;

Product segment(std::size_t j) {
  std::lock_guard lock(mutex);
  if (!segment_products[j])
    segment_products[j] =
        std::make_shared<mpz_class const>(product_of(primes_between(j * segment_width, (j + 1) * segment_width)));
  return segment_products[j];
}

Product partial(std::uint64_t B) {
  std::lock_guard lock(mutex);
  for (auto const& [bound, product] : partials)
    if (bound == B) return product;
  auto product = std::make_shared<mpz_class const>(product_of(primes_between(B / segment_width * segment_width, B)));
  partials.emplace_back(B, product);
  if (partials.size() > kept_partials) partials.pop_front();
  return product;
}

std::deque<std::pair<std::uint64_t, Product>> primorials;

// The product of the primes up to B: the segments below B and B's partial
// product, multiplied by a product tree (balanced, a second or so at 2^26).
Product primorial(std::uint64_t B) {
  {
    std::lock_guard lock(mutex);
    for (auto const& [bound, product] : primorials)
      if (bound == B) return product;
  }
  std::size_t const full = static_cast<std::size_t>(B / segment_width);
  std::vector<mpz_class> level;
  for (std::size_t j = 0; j < full; ++j) level.push_back(*segment(j));
  if (B % segment_width != 0) level.push_back(*partial(B));
  auto product = std::make_shared<mpz_class const>(product_of(std::move(level)));
  std::lock_guard lock(mutex);
  for (auto const& [bound, kept] : primorials) // another thread's, built meanwhile
    if (bound == B) return kept;
  primorials.emplace_back(B, product);
  if (primorials.size() > kept_primorials) primorials.pop_front();
  return product;
}

mpz_class gcd(mpz_class const& n, mpz_class const& product) {
  mpz_class common;
  mpz_gcd(common.get_mpz_t(), n.get_mpz_t(), product.get_mpz_t());
  return common;
}

} // namespace

bool is_rough(mpz_class const& n, std::uint64_t B) {
  B = std::min(B, max_rough_bound);
  std::size_t const full = static_cast<std::size_t>(B / segment_width);
  for (std::size_t j = 0; j < full; ++j)
    if (gcd(n, *segment(j)) != 1) return false;
  return B % segment_width == 0 || gcd(n, *partial(B)) == 1;
}

namespace {

// The primes of the segment (low, high] that divide g, where g divides their
// product (so is squarefree): trial division by each in turn, g shrinking as
// they are found; once g < p², what is left of g is 1 or a prime. The primes
// are sieved in pieces of 2^15 numbers as the division reaches them, so that
// a share of a few primes (once its small ones are divided out, a single
// prime is at once below p²) costs one piece, not the whole segment. Cost: a
// division of g by each prime up to the last one found, linear in g's size.
bool split_share(mpz_class g, std::uint64_t low, std::uint64_t high, std::vector<unsigned long>& found) {
  constexpr std::uint64_t piece = std::uint64_t{1} << 15;
  for (std::uint64_t from = low; from < high; from += piece) {
    for (unsigned long const p : primes_between(from, std::min(from + piece, high))) {
      if (g == 1) return true;
      if (g < mpz_class(p) * p) {
        if (!(g >= p && g <= high)) return false; // not a prime of the segment
        found.push_back(g.get_ui());
        return true;
      }
      if (mpz_divisible_ui_p(g.get_mpz_t(), p) != 0) {
        mpz_divexact_ui(g.get_mpz_t(), g.get_mpz_t(), p);
        found.push_back(p);
      }
    }
  }
  return g == 1;
}

} // namespace

std::optional<std::vector<std::vector<unsigned long>>> small_primes_dividing_each(std::vector<mpz_class> const& numbers,
                                                                                  std::uint64_t B) {
  B = std::min(B, max_rough_bound);
  mpz_class all = 1;
  for (mpz_class const& n : numbers) all *= n;
  // The primes up to B of them all, each once: one reduction of the
  // primorial by the block and one gcd of the block's size, where a gcd with
  // each segment would cost one of the segment's size each.
  mpz_class left = gcd(all, *primorial(B));
  std::size_t const full = static_cast<std::size_t>(B / segment_width);
  std::vector<std::vector<unsigned long>> found(numbers.size());
  for (std::size_t j = 0; j <= full && left != 1; ++j) {
    std::uint64_t const low = j * segment_width;
    if (low >= B) break;
    std::uint64_t const high = std::min<std::uint64_t>(low + segment_width, B);
    mpz_class const shared = gcd(left, j < full ? *segment(j) : *partial(B));
    if (shared == 1) continue;
    mpz_divexact(left.get_mpz_t(), left.get_mpz_t(), shared.get_mpz_t());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      mpz_class const share = gcd(numbers[i], shared);
      if (share != 1 && !split_share(share, low, high, found[i])) return std::nullopt;
    }
  }
  if (left != 1) return std::nullopt; // a prime up to B in no segment: a fault of the products
  return found;
}

std::optional<std::vector<unsigned long>> small_primes_dividing(mpz_class const& n, std::uint64_t B) {
  auto found = small_primes_dividing_each({n}, B);
  if (!found) return std::nullopt;
  return std::move(found->front());
}

} // namespace frontier
