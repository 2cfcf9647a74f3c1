// Witnesses around given members: for each anchor y and each position i of
// a block, the block (y − i, ..., y − i + k − 1). A block is factored only if
// its members' primes up to the sieve's limit (one reduction of y per
// prime, the neighbours' residues follow) allow the order. Cost: π(B)
// reductions of y per anchor, k blocks per anchor, and the factoring of the
// few blocks that pass.
#include "anchored.hpp"

#include <cmath>

namespace frontier {

namespace {

double log_of(mpz_class const& n) {
  long exponent = 0;
  double const mantissa = mpz_get_d_2exp(&exponent, n.get_mpz_t());
  return std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0);
}

} // namespace

bool sieve_allows(Ranks const& ranks, std::vector<mpz_class> const& members,
                  std::vector<std::uint32_t> const& sieve_primes) {
  std::size_t const k = members.size();
  std::vector<double> log_rho(k, 0.0), log_found(k, 0.0);
  mpz_class const& first = members.front();
  for (std::uint32_t q : sieve_primes) {
    unsigned long const r = mpz_fdiv_ui(first.get_mpz_t(), q);
    for (std::size_t j = 0; j < k; ++j)
      if ((r + j) % q == 0) {
        log_rho[j] += std::log1p(-1.0 / q);
        log_found[j] += std::log(static_cast<double>(q));
      }
  }
  double const limit = sieve_primes.empty() ? 2.0 : sieve_primes.back();
  double const rest_share = -std::log1p(-1.0 / limit);
  std::vector<std::size_t> by_rank(k);
  for (std::size_t i = 0; i < k; ++i) by_rank[ranks[i]] = i;
  double low_below = 0;
  for (std::size_t r = 0; r < k; ++r) {
    std::size_t const j = by_rank[r];
    double const log_x = log_of(members[j]);
    double const high = log_x + log_rho[j];
    double const rest = log_x - log_found[j];
    double const low = high - std::max(0.0, std::floor(rest / std::log(limit) + 1e-6)) * rest_share * 1.000001;
    if (r > 0 && !(low_below - 1e-9 < high)) return false;
    low_below = low;
  }
  return true;
}

std::optional<Witness> anchored_witness(Ranks const& ranks, std::vector<mpz_class> const& anchors,
                                        std::optional<mpz_class> const& below,
                                        std::vector<std::uint32_t> const& sieve_primes,
                                        std::atomic<std::chrono::steady_clock::time_point> const& deadline,
                                        std::atomic<std::uint64_t>& blocks, std::atomic<std::uint64_t>& factored) {
  std::size_t const k = ranks.size();
  std::optional<Witness> best;
  for (mpz_class const& y : anchors) {
    if (std::chrono::steady_clock::now() >= deadline.load()) break;
    mpz_class const& bound = best ? best->end : below ? *below : mpz_class(0);
    if (bound != 0 && y >= bound) break; // every later block ends past y
    for (std::size_t i = k; i-- > 0;) {  // y last in its block first: the least end
      if (y <= i) continue;
      mpz_class const end = y - i + (k - 1);
      if (bound != 0 && end >= bound) continue;
      if (best && end >= best->end) continue;
      blocks.fetch_add(1, std::memory_order_relaxed);
      std::vector<mpz_class> members;
      for (std::size_t j = 0; j < k; ++j) members.push_back(end - (k - 1 - j));
      if (!sieve_allows(ranks, members, sieve_primes)) continue;
      factored.fetch_add(1, std::memory_order_relaxed);
      std::optional<Witness> witness = certify_block(end, k);
      if (witness && witness->ranks == ranks) best = std::move(witness);
    }
  }
  return best;
}

} // namespace frontier
