// Euler's totient phi(0..n) in 32-bit entries by a segmented sieve.
//
// Every entry holds a partial phi and a cofactor, which start as 1 and the
// index. Each odd prime power q = p^e (p <= sqrt(n), q <= n) visits its
// multiples: phi is multiplied by p - 1 for e = 1 and by p for e > 1, and the
// cofactor loses a factor p. Dividing by p is exact, so it is a
// multiplication by p's inverse modulo 2^32: no hardware divide anywhere. The
// first powers of 3, 5, 7, 11 and 13 repeat with period 15015 and are laid
// down from a pattern instead. What remains of the cofactor is 2^t times 1 or
// the one prime factor above sqrt(n), and both contribute in a last pass.
//
// The odd primes up to sqrt(n) come from this same sieve, run through
// sqrt(n): they are the odd p with phi(p) = p - 1.
//
// Cost: about 1.3 n strided multiplications for n = 2e8 (sum of 1/q over the
// prime powers sieved one by one), two vectorised passes over each segment,
// and 8 bytes of working memory per segment position besides the caller's phi.
#include "totient_sieve.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {
namespace {

constexpr std::array<std::uint32_t, 5> presieved_primes = {3, 5, 7, 11, 13};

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

// For each residue r modulo the period, what the first powers of the
// pre-sieved primes contribute to every index congruent to r.
std::vector<PhiAndCofactor> presieve_pattern() {
  std::vector<PhiAndCofactor> pattern(presieve_period, PhiAndCofactor{1, 1});
  for (std::uint32_t p : presieved_primes)
    for (std::size_t r = 0; r < presieve_period; r += p) {
      pattern[r].phi *= p - 1;
      pattern[r].cofactor *= inverse_mod_2_32(p);
    }
  return pattern;
}

// Odd prime powers to sieve with one by one: every power of the primes up
// to sqrt(n), but the first powers of the pre-sieved ones.
std::vector<PrimePower> odd_prime_powers(std::uint64_t n) {
  std::uint64_t const root = integer_sqrt(n);
  std::vector<PrimePower> powers;
  if (root < 3) return powers;
  std::vector<std::uint32_t> const phi = totient_sieve(root);
  for (std::uint64_t p = 3; p <= root; p += 2) {
    if (phi[p] != p - 1) continue;
    auto const prime = static_cast<std::uint32_t>(p);
    std::uint32_t const inverse = inverse_mod_2_32(prime);
    bool const presieved = std::find(presieved_primes.begin(), presieved_primes.end(), p) != presieved_primes.end();
    for (std::uint64_t q = p, e = 1; q <= n; q *= p, ++e)
      if (e > 1 || !presieved)
        powers.push_back({static_cast<std::uint32_t>(q), e == 1 ? prime - 1 : prime, inverse, q});
  }
  return powers;
}

// The passes over one segment. The first and the last run over every entry
// in order and vectorise; the whole is compiled for each vector width.
[[gnu::always_inline]] inline void segment_passes(TotientSieve& sieve, std::span<std::uint32_t> phi) {
  std::uint64_t const low = sieve.next_index;
  std::uint64_t const high = low + phi.size(); // one past the segment
  PhiAndCofactor* const entry = sieve.scratch.data();

  // The first powers of the pre-sieved primes, whose contributions repeat
  // with the period of their product. Runs that do not wrap around the
  // period are plain loops, which the compiler vectorises.
  std::size_t r = static_cast<std::size_t>(low % presieve_period);
  for (std::size_t i = 0; i < phi.size();) {
    std::size_t const run = std::min(phi.size() - i, presieve_period - r);
    PhiAndCofactor const* const pattern = sieve.presieve.data() + r;
    auto const index = static_cast<std::uint32_t>(low + i);
    for (std::size_t t = 0; t < run; ++t) {
      entry[i + t].phi = pattern[t].phi;
      entry[i + t].cofactor = (index + static_cast<std::uint32_t>(t)) * pattern[t].cofactor;
    }
    i += run;
    r = 0;
  }

  for (PrimePower& power : sieve.powers) {
    std::uint64_t j = power.next_multiple;
    for (; j < high; j += power.q) {
      entry[j - low].phi *= power.phi_factor;
      entry[j - low].cofactor *= power.inverse_p;
    }
    power.next_multiple = j;
  }

  // What is left of the cofactor is L = 2^t q, where q is 1 or the one prime
  // factor above sqrt(n), and it contributes phi(2^t) phi(q). With b = 2^t,
  // the lowest set bit of L, that is (L - b) / 2^[t>0] when q > 1 and
  // b / 2^[t>0] when q = 1: one formula without branches, which vectorises.
  // L = 0 only at the index 0, whose entry comes out 0.
  for (std::size_t i = 0; i < phi.size(); ++i) {
    std::uint32_t const rest = entry[i].cofactor;
    std::uint32_t const lowest_bit = rest & (0u - rest);
    std::uint32_t const factor = rest == lowest_bit ? lowest_bit : rest - lowest_bit;
    std::uint32_t const even = (rest & 1u) - 1u; // all ones when rest is even
    phi[i] = entry[i].phi * (((factor >> 1) & even) | (factor & ~even));
  }

  sieve.next_index = high;
}

void segment_passes_baseline(TotientSieve& sieve, std::span<std::uint32_t> phi) { segment_passes(sieve, phi); }
#if defined(__x86_64__)
[[gnu::target("avx2")]] void segment_passes_avx2(TotientSieve& sieve, std::span<std::uint32_t> phi) {
  segment_passes(sieve, phi);
}
[[gnu::target("avx512f,avx512bw,avx512vl")]] void segment_passes_avx512(TotientSieve& sieve,
                                                                        std::span<std::uint32_t> phi) {
  segment_passes(sieve, phi);
}
#endif

} // namespace

std::vector<SegmentPasses> runnable_segment_passes() {
  std::vector<SegmentPasses> passes = {segment_passes_baseline};
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) passes.push_back(segment_passes_avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    passes.push_back(segment_passes_avx512);
#endif
  return passes;
}

TotientSieve start_totient_sieve(std::uint64_t n, std::size_t segment_size) {
  TotientSieve sieve;
  sieve.powers = odd_prime_powers(n);
  sieve.presieve = presieve_pattern();
  sieve.passes = runnable_segment_passes().back();
  sieve.scratch.resize(std::min<std::uint64_t>(segment_size, n + 1));
  return sieve;
}

void sieve_segment(TotientSieve& sieve, std::span<std::uint32_t> phi) { sieve.passes(sieve, phi); }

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
