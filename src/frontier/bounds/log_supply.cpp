// The prime supply in logarithms: a segmented sieve of Eratosthenes over the
// odd numbers up to `to`, each segment's primes multiplied in 128-bit MPFR
// numbers rounded down (∏ p and ∏ (p − 1)) and up (∏ p), the products'
// logarithms rounded the same way and added up, rounded down, segment after
// segment. So every recorded sum is at most the exact one: a certified lower
// bound of θ(x) − θ(k) and of log ∏ (1 − 1/p), which only bounds built from
// them need. Cost: per pair of primes three MPFR multiplications by a 64-bit
// integer; per segment a sieve of 2^18 bytes and three logarithms.
#include "log_supply.hpp"

#include "primes.hpp"
#include "segmented_sieve.hpp"

#include <algorithm>

namespace frontier {

namespace {

struct SegmentSums {
  Real log_product; // rounded down
  Real log_rho;     // rounded down
  std::uint64_t primes = 0;
};

// ∏ p rounded down and up and ∏ (p − 1) rounded down, a 64-bit factor at a
// time, and their logarithms rounded the same way.
struct RoundedProducts {
  Real product_down{1}, less_one_down{1}, product_up{1};

  void take(std::uint64_t product, std::uint64_t less_one) {
    mpfr_mul_ui(product_down.get(), product_down.get(), product, MPFR_RNDD);
    mpfr_mul_ui(less_one_down.get(), less_one_down.get(), less_one, MPFR_RNDD);
    mpfr_mul_ui(product_up.get(), product_up.get(), product, MPFR_RNDU);
  }

  SegmentSums sums(std::uint64_t primes) const {
    SegmentSums sums;
    Real log_down, log_up;
    mpfr_log(sums.log_product.get(), product_down.get(), MPFR_RNDD);
    mpfr_log(log_down.get(), less_one_down.get(), MPFR_RNDD);
    mpfr_log(log_up.get(), product_up.get(), MPFR_RNDU);
    sums.log_rho = subtract(log_down, log_up, MPFR_RNDD);
    sums.primes = primes;
    return sums;
  }
};

SegmentSums segment_sums(std::uint64_t low, std::uint64_t high, std::size_t k, std::vector<std::uint32_t> const& base,
                         std::vector<unsigned char>& composite) {
  RoundedProducts products;
  std::uint64_t pending = 0; // a prime waiting for its pair: p·q < 2^64 for p, q < 2^32
  std::uint64_t primes = 0;
  sieve_segment(low, high, base, composite, [&](std::uint64_t p) {
    if (p <= k) return;
    ++primes;
    if (pending == 0) {
      pending = p;
      return;
    }
    products.take(pending * p, (pending - 1) * (p - 1));
    pending = 0;
  });
  if (pending != 0) products.take(pending, pending - 1); // the odd one out, alone
  return products.sums(primes);
}

// The sums over `primes` (each at most 2^32), as segment_sums makes them.
SegmentSums sums_of(std::vector<std::uint64_t> const& primes, std::size_t from, std::size_t to) {
  RoundedProducts products;
  for (std::size_t i = from; i < to; ++i) products.take(primes[i], primes[i] - 1);
  return products.sums(to - from);
}

// Counts the primes primes[from .. to) into `point` when ρ stays at least
// e^log_c with them; says whether it did.
bool count_if_enough(LogSupplyPoint& point, std::vector<std::uint64_t> const& primes, std::size_t from, std::size_t to,
                     Real const& log_c) {
  SegmentSums const sums = sums_of(primes, from, to);
  Real const rho = add(point.log_rho, sums.log_rho, MPFR_RNDD);
  if (rho < log_c) return false;
  point.log_rho = rho;
  point.log_product = add(point.log_product, sums.log_product, MPFR_RNDD);
  point.primes += sums.primes;
  point.x = primes[to - 1];
  return true;
}

} // namespace

LogSupplyPoint LogSupply::crossing(LogSupplyPoint const& point, Real const& log_c) const {
  std::size_t const index = static_cast<std::size_t>(&point - points.data());
  if (index + 1 >= sieved) return point;
  std::uint64_t const end = points[index + 1].x;
  std::vector<std::uint64_t> primes;
  std::vector<unsigned char> composite;
  sieve_segment(point.x % 2 == 0 ? point.x + 1 : point.x + 2, end, base, composite,
                [&](std::uint64_t p) { primes.push_back(p); });
  LogSupplyPoint counted = point;
  // Blocks of 64 primes while they all fit, then the block that does not, prime by prime.
  std::size_t at = 0;
  constexpr std::size_t block = 64;
  while (at < primes.size()) {
    std::size_t const upto = std::min(primes.size(), at + block);
    if (!count_if_enough(counted, primes, at, upto, log_c)) break;
    at = upto;
  }
  while (at < primes.size() && count_if_enough(counted, primes, at, at + 1, log_c)) ++at;
  // More primes than counted: one more, the first not counted (or one past the segment).
  mpz_class const next = at < primes.size() ? mpz_class(static_cast<unsigned long>(primes[at]))
                                            : mpz_class(static_cast<unsigned long>(end)) + 1;
  counted.log_beyond = add(counted.log_product, log_of(next, MPFR_RNDD), MPFR_RNDD);
  counted.log_each_more = log_of(mpz_class(next + 1), MPFR_RNDD);
  return counted;
}

LogSupplyPoint const& LogSupply::enough_for(Real const& log_c) const {
  // log_rho never grows along the points, so those with log_rho ≥ log_c come first.
  auto const past = std::partition_point(points.begin(), points.end(),
                                         [&](LogSupplyPoint const& point) { return log_c <= point.log_rho; });
  return past == points.begin() ? points.front() : *(past - 1);
}

Real tail_log_product(Real const& lambda) {
  // e^λ (1 − 1/λ)(1 − 2 log λ / λ), rounded down.
  Real y, first, second, log_lambda;
  mpfr_exp(y.get(), lambda.get(), MPFR_RNDD);
  mpfr_ui_div(first.get(), 1, lambda.get(), MPFR_RNDU);
  mpfr_ui_sub(first.get(), 1, first.get(), MPFR_RNDD);
  mpfr_log(log_lambda.get(), lambda.get(), MPFR_RNDU);
  mpfr_mul_ui(second.get(), log_lambda.get(), 2, MPFR_RNDU);
  mpfr_div(second.get(), second.get(), lambda.get(), MPFR_RNDU);
  mpfr_ui_sub(second.get(), 1, second.get(), MPFR_RNDD);
  mpfr_mul(y.get(), y.get(), first.get(), MPFR_RNDD);
  mpfr_mul(y.get(), y.get(), second.get(), MPFR_RNDD);
  return y;
}

LogSupplyPoint tail_point(Real const& log_c, Real const& small_rho_up) {
  LogSupplyPoint point;
  Real gamma_up, lambda, exponent;
  mpfr_const_euler(gamma_up.get(), MPFR_RNDU);
  // −γ − log c − log ρ(≤ k), each term rounded down.
  mpfr_neg(exponent.get(), gamma_up.get(), MPFR_RNDD);
  mpfr_sub(exponent.get(), exponent.get(), log_c.get(), MPFR_RNDD);
  mpfr_sub(exponent.get(), exponent.get(), small_rho_up.get(), MPFR_RNDD);
  mpfr_exp(lambda.get(), exponent.get(), MPFR_RNDD);
  // λ = λ_0 (1 − 1/3528), so log(1 − 1/(2λ²)) ≥ log(1 − 1/3528) for λ ≥ 42.
  mpfr_mul_ui(lambda.get(), lambda.get(), 3527, MPFR_RNDD);
  mpfr_div_ui(lambda.get(), lambda.get(), 3528, MPFR_RNDD);
  Real reach; // 62 log 2 rounded up: the points' end
  mpfr_const_log2(reach.get(), MPFR_RNDU);
  mpfr_mul_ui(reach.get(), reach.get(), 62, MPFR_RNDU);
  if (!(reach < lambda)) return point;
  Real const y = tail_log_product(lambda);
  point.log_product = y;
  point.log_beyond = add(y, lambda, MPFR_RNDD);
  point.log_each_more = lambda; // every prime past them exceeds y = e^λ
  point.log_rho = log_c;
  point.log_x = lambda;
  point.past_the_points = true;
  return point;
}

// The points past the sieve's end (log_supply.hpp): each a lower bound of
// the least product of the primes it counts and of ρ over (k, x].
void extend_past_sieve(LogSupply& supply) {
  LogSupplyPoint const end = supply.points.back();
  if (end.x < 285) return;
  mpz_class num = 1, den = 1;
  for (unsigned long p : primes_up_to(static_cast<std::uint32_t>(supply.k))) {
    num *= p - 1;
    den *= p;
  }
  auto const small = static_cast<unsigned long>(primes_up_to(static_cast<std::uint32_t>(supply.k)).size());
  Real const small_rho_up = log_of_ratio(num, den, MPFR_RNDU);
  supply.small_rho_up = small_rho_up;
  supply.tail = true;
  Real const log_end = log_of(mpz_class(static_cast<unsigned long>(end.x)), MPFR_RNDD);
  Real gamma_up;
  mpfr_const_euler(gamma_up.get(), MPFR_RNDU);
  std::uint64_t const most = std::uint64_t{1} << 62;
  for (std::uint64_t x = next_point_past(end.x); x <= most; x = next_point_past(x)) {
    LogSupplyPoint point;
    point.x = x;
    Real const log_x_up = log_of(mpz_class(static_cast<unsigned long>(x)), MPFR_RNDU);
    Real const log_x_down = log_of(mpz_class(static_cast<unsigned long>(x)), MPFR_RNDD);
    // π(x) > x / log x: at least ⌈x / log x⌉ − π(k) primes above k (an integer above x / log x).
    Real count;
    mpfr_set_ui(count.get(), static_cast<unsigned long>(x), MPFR_RNDD);
    mpfr_div(count.get(), count.get(), log_x_up.get(), MPFR_RNDD);
    mpfr_floor(count.get(), count.get());
    std::uint64_t const all = mpfr_get_ui(count.get(), MPFR_RNDD) + 1;
    point.primes = std::max(end.primes, all > small ? all - small : 0);
    // Their least product: the sieve's, then E or more for each past it.
    Real past;
    mpfr_mul_ui(past.get(), log_end.get(), static_cast<unsigned long>(point.primes - end.primes), MPFR_RNDD);
    point.log_product = add(end.log_product, past, MPFR_RNDD);
    // log ρ ≥ −γ − log log x + log(1 − 1/(2 log² x)) − log ∏_{p ≤ k} (1 − 1/p).
    Real loglog, square, shift;
    mpfr_log(loglog.get(), log_x_up.get(), MPFR_RNDU);
    mpfr_sqr(square.get(), log_x_down.get(), MPFR_RNDD);
    mpfr_mul_ui(square.get(), square.get(), 2, MPFR_RNDD);
    mpfr_ui_div(shift.get(), 1, square.get(), MPFR_RNDU);
    mpfr_neg(shift.get(), shift.get(), MPFR_RNDD);
    mpfr_log1p(shift.get(), shift.get(), MPFR_RNDD);
    Real rho = subtract(subtract(shift, gamma_up, MPFR_RNDD), loglog, MPFR_RNDD);
    rho = subtract(rho, small_rho_up, MPFR_RNDD);
    // Kept falling along the points, as enough_for needs (a smaller lower bound is one still).
    point.log_rho = supply.points.back().log_rho < rho ? supply.points.back().log_rho : rho;
    // One prime more than counted: it exceeds E (the count is a lower bound, not π(x) − π(k)).
    point.log_each_more = log_of(mpz_class(static_cast<unsigned long>(end.x)) + 1, MPFR_RNDD);
    point.log_beyond = add(point.log_product, point.log_each_more, MPFR_RNDD);
    supply.points.push_back(std::move(point));
  }
}

LogSupply make_log_supply(std::size_t k, std::uint64_t to, unsigned threads) {
  LogSupply supply;
  supply.k = k;
  supply.to = std::clamp<std::uint64_t>(to, k, log_supply_to); // pairs of primes multiply within 64 bits
  supply.base = primes_up_to(isqrt(supply.to) + 1);
  std::vector<std::uint32_t> const& base = supply.base;
  auto const segments = segments_to(supply.to);
  std::vector<SegmentSums> sums(segments.size());
  for_each_segment(segments.size(), threads, [&](std::size_t s, std::vector<unsigned char>& composite) {
    sums[s] = segment_sums(segments[s].first, segments[s].second, k, base, composite);
  });
  supply.points.reserve(segments.size() + 1);
  LogSupplyPoint start;
  start.x = k;
  start.log_each_more = log_of(mpz_class(k + 1), MPFR_RNDD);
  // No prime counted yet: one more is at least the least prime above k.
  start.log_beyond = log_of(mpz_class(least_prime_above(static_cast<std::uint32_t>(k))), MPFR_RNDD);
  supply.points.push_back(start);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (segments[s].second <= k) continue; // no prime above k yet
    LogSupplyPoint point;
    point.x = segments[s].second;
    point.log_product = add(supply.points.back().log_product, sums[s].log_product, MPFR_RNDD);
    point.log_rho = add(supply.points.back().log_rho, sums[s].log_rho, MPFR_RNDD);
    point.primes = supply.points.back().primes + sums[s].primes;
    point.log_each_more = log_of(mpz_class(point.x) + 1, MPFR_RNDD);
    point.log_beyond = add(point.log_product, point.log_each_more, MPFR_RNDD);
    supply.points.push_back(std::move(point));
  }
  supply.sieved = supply.points.size();
  if (k >= log_supply_past_sieve_from && supply.to == log_supply_to) extend_past_sieve(supply);
  return supply;
}

} // namespace frontier
