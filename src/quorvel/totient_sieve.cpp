// Euler's totient phi(0..n) in 32-bit entries by a segmented sieve.
//
// Write i = 2^t * m with m odd. The factor 2^t is taken at once with a count
// of trailing zeros: phi starts as phi(2^t) and the cofactor as m. Then each
// odd prime power q = p^e (p <= sqrt(n), q <= n) visits its multiples: phi is
// multiplied by p - 1 for e = 1 and by p for e > 1, and the cofactor loses a
// factor p. The cofactor is then 1 or the one prime factor above sqrt(n),
// which contributes its q - 1. Dividing the cofactor by p is exact, so it is a
// multiplication by p's inverse modulo 2^32: no hardware divide anywhere.
//
// The odd primes up to sqrt(n) come from this same sieve, run through
// sqrt(n): they are the odd p with phi(p) = p - 1.
//
// Cost: about n * sum(1/q) ~ 2.2 n multiplications for n = 2e8, and
// 8 * segment_size bytes of working memory besides the caller's phi.
#include "totient_sieve.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorvel {
namespace {

std::uint64_t integer_sqrt(std::uint64_t n) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// x * inverse_mod_2_32(x) = 1 modulo 2^32, for odd x (Newton's iteration:
// each step doubles the number of correct low bits, from 3).
std::uint32_t inverse_mod_2_32(std::uint32_t x) {
  std::uint32_t y = x;
  for (int i = 0; i < 4; ++i) y *= 2 - x * y;
  return y;
}

std::vector<PrimePower> odd_prime_powers(std::uint64_t n) {
  std::uint64_t const root = integer_sqrt(n);
  std::vector<PrimePower> powers;
  if (root < 3) return powers;
  std::vector<std::uint32_t> const phi = totient_sieve(root);
  for (std::uint64_t p = 3; p <= root; p += 2) {
    if (phi[p] != p - 1) continue;
    auto const prime = static_cast<std::uint32_t>(p);
    std::uint32_t const inverse = inverse_mod_2_32(prime);
    for (std::uint64_t q = p, e = 1; q <= n; q *= p, ++e)
      powers.push_back({static_cast<std::uint32_t>(q), e == 1 ? prime - 1 : prime, inverse, q});
  }
  return powers;
}

} // namespace

TotientSieve start_totient_sieve(std::uint64_t n, std::size_t segment_size) {
  TotientSieve sieve;
  sieve.n = n;
  sieve.powers = odd_prime_powers(n);
  sieve.cofactor.resize(std::min<std::uint64_t>(segment_size, n + 1));
  return sieve;
}

void sieve_segment(TotientSieve& sieve, std::span<std::uint32_t> phi) {
  std::uint64_t const low = sieve.next_index;
  std::uint64_t const high = low + phi.size(); // one past the segment
  std::uint32_t* const cofactor = sieve.cofactor.data();

  for (std::size_t i = 0; i < phi.size(); ++i) {
    auto const index = static_cast<std::uint32_t>(low + i);
    int const twos = index == 0 ? 0 : std::countr_zero(index);
    phi[i] = index == 0 ? 0 : twos == 0 ? 1 : std::uint32_t{1} << (twos - 1);
    cofactor[i] = index == 0 ? 1 : index >> twos;
  }
  for (PrimePower& power : sieve.powers) {
    std::uint64_t j = power.next_multiple;
    for (; j < high; j += power.q) {
      phi[j - low] *= power.phi_factor;
      cofactor[j - low] *= power.inverse_p;
    }
    power.next_multiple = j;
  }
  for (std::size_t i = 0; i < phi.size(); ++i)
    if (cofactor[i] > 1) phi[i] *= cofactor[i] - 1;

  sieve.next_index = high;
}

std::vector<std::uint32_t> totient_sieve(std::uint64_t n) {
  std::vector<std::uint32_t> phi(n + 1);
  std::size_t const segment_size = 1u << 16;
  TotientSieve sieve = start_totient_sieve(n, segment_size);
  for (std::uint64_t low = 0; low <= n; low += segment_size) {
    std::size_t const length = static_cast<std::size_t>(std::min<std::uint64_t>(segment_size, n + 1 - low));
    sieve_segment(sieve, std::span(phi).subspan(low, length));
  }
  return phi;
}

} // namespace quorvel
