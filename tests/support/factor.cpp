/*
 * Computes phi(n) by splitting n into primes and multiplying p^(e-1) * (p - 1) over them. Small
 * divisors are stripped first; then factor_into recurses, recording a prime and splitting a
 * composite with rho_factor. One map gathers the exponents, so a prime reached through different
 * branches still counts with its full power.
 */
#include "factor.hpp"

#include <algorithm>
#include <map>
#include <numeric>

namespace test_support {
namespace {

__extension__ typedef unsigned __int128 u128;

std::uint64_t mul_mod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
  return static_cast<std::uint64_t>(static_cast<u128>(a) * b % m);
}

std::uint64_t pow_mod(std::uint64_t a, std::uint64_t e, std::uint64_t m) {
  std::uint64_t result = 1 % m;
  for (a %= m; e > 0; e >>= 1) {
    if (e & 1) result = mul_mod(result, a, m);
    a = mul_mod(a, a, m);
  }
  return result;
}

// Miller-Rabin with the first twelve primes as bases: exact below 3.3e24.
bool is_prime(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t p : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u})
    if (n % p == 0) return n == p;
  // Write n - 1 as d * 2^s with d odd: 41 gives d = 5, s = 3.
  std::uint64_t d = n - 1;
  int s = 0;
  while (d % 2 == 0) d /= 2, ++s;
  for (std::uint64_t a : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
    std::uint64_t x = pow_mod(a, d, n);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    for (int r = 1; r < s && composite; ++r) {
      x = mul_mod(x, x, n);
      composite = x != n - 1;
    }
    if (composite) return false;
  }
  return true;
}

// A non-trivial factor of the odd composite n.
std::uint64_t rho_factor(std::uint64_t n) {
  for (std::uint64_t c = 1;; ++c) {
    auto f = [&](std::uint64_t x) { return (mul_mod(x, x, n) + c) % n; };
    std::uint64_t y = 2, x = 2, g = 1, q = 1, ys = 2;
    std::uint64_t r = 1;
    constexpr std::uint64_t batch = 128;
    do {
      x = y;
      for (std::uint64_t i = 0; i < r; ++i) y = f(y);
      for (std::uint64_t k = 0; k < r && g == 1; k += batch) {
        ys = y;
        for (std::uint64_t i = 0; i < std::min(batch, r - k); ++i) {
          y = f(y);
          // Differences are multiplied together so that one gcd serves up to 128 steps.
          q = mul_mod(q, x > y ? x - y : y - x, n);
        }
        g = std::gcd(q, n);
      }
      r *= 2;
    } while (g == 1);
    // The batch met all factors at once, so it is replayed from ys with a gcd per step. If that
    // also ends at n, the next c is tried.
    if (g == n) {
      do {
        ys = f(ys);
        g = std::gcd(x > ys ? x - ys : ys - x, n);
      } while (g == 1);
    }
    if (g != n) return g;
  }
}

void factor_into(std::uint64_t n, std::map<std::uint64_t, int>& factors) {
  if (n == 1) return;
  if (is_prime(n)) {
    ++factors[n];
    return;
  }
  std::uint64_t const d = rho_factor(n);
  factor_into(d, factors);
  factor_into(n / d, factors);
}

} // namespace

std::uint64_t totient_by_factoring(std::uint64_t n) {
  if (n == 0) return 0;
  std::map<std::uint64_t, int> factors;
  // The bound shrinks with n: 12 loses 2 twice, the loop stops at 3, and factor_into records 3,
  // giving 1 * 2 * 2 = 4.
  for (std::uint64_t p = 2; p < 1000 && p * p <= n; ++p)
    while (n % p == 0) ++factors[p], n /= p;
  factor_into(n, factors);
  std::uint64_t phi = 1;
  for (auto const& [p, e] : factors) {
    phi *= p - 1;
    for (int i = 1; i < e; ++i) phi *= p;
  }
  return phi;
}

} // namespace test_support
