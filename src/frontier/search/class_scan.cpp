// The scan of a design's class: a segmented sieve over t, where the members
// of m = r + tM are r + 1 + i + tM and a free prime q divides member i
// exactly when t ≡ −(r + 1 + i)·M^{-1} (mod q). Each segment adds, for every
// hit, log(1 − 1/q) and log q to the member's sums; a block passes when its
// members' log φ(x) = log x + log ρ, each known up to the unsieved rest (at
// most ⌊log rest / log B⌋ primes above B, each lowering ρ by 1 − 1/B), can
// lie in the order. Floating point only filters: every block that passes is
// decided exactly by its factorisation. Cost: about k·log log B additions a
// t, and k·π(B) reductions a segment.
#include "class_scan.hpp"

#include <algorithm>
#include <cmath>

namespace frontier {

namespace {

constexpr std::size_t segment = 8192;
constexpr double tolerance = 1e-9;

double log_of(mpz_class const& n) {
  if (n == 0) return -1e300;
  long exponent = 0;
  double const mantissa = mpz_get_d_2exp(&exponent, n.get_mpz_t());
  return std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0);
}

} // namespace

ClassScan::ClassScan(Design const& design, Ranks const& ranks, std::vector<std::uint32_t> const& sieve_primes)
    : design_(design), k_(ranks.size()), by_rank_(ranks.size()), log_designed_(ranks.size(), 0.0),
      log_modulus_(log_of(design.modulus)), log_residue_(log_of(design.residue)),
      limit_(sieve_primes.empty() ? 1 : sieve_primes.back()), log_rho_(ranks.size() * segment),
      log_found_(ranks.size() * segment) {
  for (std::size_t i = 0; i < k_; ++i) by_rank_[ranks[i]] = i;
  for (std::size_t j = 0; j < design.primes.size(); ++j)
    for (std::size_t i = 0; i < k_; ++i)
      if ((design.residues[j] + 1 + i) % design.primes[j] == 0) log_designed_[i] += std::log(design.primes[j]);
  mpz_class inverse;
  for (std::uint32_t q : sieve_primes) {
    if (std::binary_search(design.primes.begin(), design.primes.end(), q)) continue;
    mpz_class const q_z(q), step(mpz_fdiv_ui(design.modulus.get_mpz_t(), q));
    mpz_invert(inverse.get_mpz_t(), step.get_mpz_t(), q_z.get_mpz_t());
    primes_.push_back(q);
    inverse_.push_back(static_cast<std::uint32_t>(inverse.get_ui()));
    first_.push_back(static_cast<std::uint32_t>((mpz_fdiv_ui(design.residue.get_mpz_t(), q) + 1) % q));
  }
}

std::vector<std::uint64_t> ClassScan::candidates(std::uint64_t begin, std::uint64_t end,
                                                 std::vector<std::uint64_t>& pair_passes) {
  std::vector<std::uint64_t> found;
  pair_passes.assign(k_ - 1, 0);
  double const rest_share = -std::log1p(-1.0 / limit_); // what one prime above the limit can take from log ρ
  double const log_limit = std::log(static_cast<double>(limit_));
  for (std::uint64_t base = begin; base < end; base += segment) {
    std::size_t const length = static_cast<std::size_t>(std::min<std::uint64_t>(segment, end - base));
    std::fill(log_rho_.begin(), log_rho_.end(), 0.0f);
    std::fill(log_found_.begin(), log_found_.end(), 0.0f);
    for (std::size_t j = 0; j < primes_.size(); ++j) {
      std::uint64_t const q = primes_[j];
      float const share = static_cast<float>(std::log1p(-1.0 / static_cast<double>(q)));
      float const size = static_cast<float>(std::log(static_cast<double>(q)));
      std::uint64_t const base_mod = base % q;
      for (std::size_t i = 0; i < k_; ++i) {
        // t ≡ −(r + 1 + i)·M^{-1} (mod q), less the segment's base
        std::uint64_t const root = (q - (first_[j] + i) % q) % q * inverse_[j] % q;
        std::uint64_t t = (root + q - base_mod) % q;
        float* rho = &log_rho_[i * segment];
        float* sizes = &log_found_[i * segment];
        for (; t < length; t += q) {
          rho[t] += share;
          sizes[t] += size;
        }
      }
    }
    for (std::size_t t = 0; t < length; ++t) {
      double const m = std::log(std::exp(log_residue_ - log_modulus_) + static_cast<double>(base + t)) + log_modulus_;
      bool possible = true;
      double low_below = 0; // the least log φ the member ranked just below may have
      for (std::size_t r = 0; r < k_; ++r) {
        std::size_t const i = by_rank_[r];
        double const log_x = m + std::log1p(static_cast<double>(1 + i) * std::exp(-m));
        double const high = log_x + design_.log_rho[i] + log_rho_[i * segment + t];
        double const rest = log_x - log_designed_[i] - log_found_[i * segment + t];
        double const low = high - std::max(0.0, std::floor(rest / log_limit + 1e-6)) * rest_share * 1.000001;
        if (r > 0) {
          if (low_below - tolerance < high)
            ++pair_passes[r - 1];
          else
            possible = false;
        }
        low_below = low;
      }
      if (possible) found.push_back(base + t);
    }
  }
  return found;
}

} // namespace frontier
