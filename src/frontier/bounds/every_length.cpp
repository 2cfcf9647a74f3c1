// Lemma 11 of docs/frontier.md: a lower end of c_k for every k from the
// increasing order, in iterated logarithms. Going up the lengths the bound
// is triply exponential in k (log log log c_k grows like 0.229 k), so F(n)
// is at most about 4.4 log log log n. Every step is an MPFR operation
// rounded toward the side that keeps the end an end: the need c rounded up,
// λ and μ down. Cost: the primes to 2^20 once (a few milliseconds) and a
// pass over those up to min(2h, 2^20).
#include "every_length.hpp"

#include "primes.hpp"

#include <algorithm>

namespace frontier {

namespace {

constexpr std::uint32_t exact_to = std::uint32_t{1} << 20;

std::vector<std::uint32_t> const& small_primes() {
  static std::vector<std::uint32_t> const primes = primes_up_to(exact_to);
  return primes;
}

// log(p / (p − 1)) = −log(1 − 1/p), rounded up, for each of small_primes().
std::vector<Real> const& minus_logs_up() {
  static std::vector<Real> const logs = [] {
    std::vector<Real> values;
    for (std::uint32_t p : small_primes()) {
      Real ratio, value;
      mpfr_set_ui(ratio.get(), p, MPFR_RNDU);
      mpfr_div_ui(ratio.get(), ratio.get(), p - 1, MPFR_RNDU);
      mpfr_log(value.get(), ratio.get(), MPFR_RNDU);
      values.push_back(std::move(value));
    }
    return values;
  }();
  return logs;
}

// An upper bound of Σ_{3 ≤ p ≤ 2h} ⌈h/p⌉ (−log(1 − 1/p)).
Real crowded_sum_up(std::uint64_t h) {
  std::uint64_t const s = 2 * h;
  Real sum;
  if (s <= exact_to) {
    for (std::size_t i = 1; i < small_primes().size() && small_primes()[i] <= s; ++i) {
      std::uint32_t const p = small_primes()[i];
      Real term;
      mpfr_mul_ui(term.get(), minus_logs_up()[i].get(), (h + p - 1) / p, MPFR_RNDU);
      mpfr_add(sum.get(), sum.get(), term.get(), MPFR_RNDU);
    }
    return sum;
  }
  // ⌈h/p⌉ ≤ h/p + 1: h Σ L_p/p + Σ L_p, with L_p = −log(1 − 1/p).
  // Σ_{p > 2^20} L_p / p ≤ Σ_{n > 2^20} 1/(n(n − 1)) = 2^−20, as L_p ≤ 1/(p − 1).
  static Real const per_member = [] {
    Real total;
    for (std::size_t i = 1; i < small_primes().size(); ++i) {
      Real term;
      mpfr_div_ui(term.get(), minus_logs_up()[i].get(), small_primes()[i], MPFR_RNDU);
      mpfr_add(total.get(), total.get(), term.get(), MPFR_RNDU);
    }
    Real tail;
    mpfr_set_ui_2exp(tail.get(), 1, -20, MPFR_RNDU);
    mpfr_add(total.get(), total.get(), tail.get(), MPFR_RNDU);
    return total;
  }();
  mpfr_mul_ui(sum.get(), per_member.get(), h, MPFR_RNDU);
  // Σ_{3 ≤ p ≤ s} L_p = −log 2 − log ∏_{p ≤ s} (1 − 1/p)
  //                   ≤ −log 2 + γ + log log s − log(1 − 1/(2 log² s))   ((3.26), s ≥ 285).
  Real log_s, loglog, square, shift, gamma_up, log_two_down, once;
  mpfr_set_ui(log_s.get(), static_cast<unsigned long>(s), MPFR_RNDU);
  mpfr_log(log_s.get(), log_s.get(), MPFR_RNDU);
  mpfr_log(loglog.get(), log_s.get(), MPFR_RNDU);
  Real log_s_down;
  mpfr_set_ui(log_s_down.get(), static_cast<unsigned long>(s), MPFR_RNDD);
  mpfr_log(log_s_down.get(), log_s_down.get(), MPFR_RNDD);
  mpfr_sqr(square.get(), log_s_down.get(), MPFR_RNDD);
  mpfr_mul_ui(square.get(), square.get(), 2, MPFR_RNDD);
  mpfr_ui_div(shift.get(), 1, square.get(), MPFR_RNDU);
  mpfr_neg(shift.get(), shift.get(), MPFR_RNDD);
  mpfr_log1p(shift.get(), shift.get(), MPFR_RNDD); // log(1 − 1/(2 log² s)) ≤ 0, rounded down
  mpfr_const_euler(gamma_up.get(), MPFR_RNDU);
  mpfr_const_log2(log_two_down.get(), MPFR_RNDD);
  mpfr_sub(once.get(), gamma_up.get(), log_two_down.get(), MPFR_RNDU);
  mpfr_add(once.get(), once.get(), loglog.get(), MPFR_RNDU);
  mpfr_sub(once.get(), once.get(), shift.get(), MPFR_RNDU);
  mpfr_add(sum.get(), sum.get(), once.get(), MPFR_RNDU);
  return sum;
}

// log ∏_{p ≤ min(s, 2^20)} (1 − 1/p), rounded up: at least log ∏_{p ≤ s}.
Real small_rho_up(std::uint64_t s) {
  Real sum;
  for (std::size_t i = 0; i < small_primes().size() && small_primes()[i] <= s; ++i)
    mpfr_sub(sum.get(), sum.get(), minus_logs_up()[i].get(), MPFR_RNDU);
  return sum;
}

} // namespace

EveryLengthEnd every_length_end(std::uint64_t k) {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
  EveryLengthEnd end;
  end.length = k;
  if (k < 3 || k > every_length_most) return end;
  std::uint64_t const h = (k - 1) / 2;
  std::uint64_t const s = 2 * h;
  end.odd_members = h;
  // log c ≤ −h log 2 + Σ ⌈h/p⌉ (−log(1 − 1/p)).
  Real log_two_down, spread;
  mpfr_const_log2(log_two_down.get(), MPFR_RNDD);
  mpfr_mul_ui(spread.get(), log_two_down.get(), h, MPFR_RNDD);
  end.log_need = subtract(crowded_sum_up(h), spread, MPFR_RNDU);
  // λ_0 = e^(−γ − log c − log R), λ = λ_0 · 3527/3528 (lemma 10).
  Real gamma_up, exponent;
  mpfr_const_euler(gamma_up.get(), MPFR_RNDU);
  mpfr_neg(exponent.get(), gamma_up.get(), MPFR_RNDD);
  mpfr_sub(exponent.get(), exponent.get(), end.log_need.get(), MPFR_RNDD);
  mpfr_sub(exponent.get(), exponent.get(), small_rho_up(s).get(), MPFR_RNDD);
  mpfr_exp(end.lambda.get(), exponent.get(), MPFR_RNDD);
  mpfr_mul_ui(end.lambda.get(), end.lambda.get(), 3527, MPFR_RNDD);
  mpfr_div_ui(end.lambda.get(), end.lambda.get(), 3528, MPFR_RNDD);
  // λ ≥ 42 (so y ≥ 285 and the factor 3527/3528 covers 1 − 1/(2λ²)), and
  // y/λ² ≥ s: λ − 2 log λ ≥ log s.
  Real log_lambda_up, room, log_s_up;
  mpfr_log(log_lambda_up.get(), end.lambda.get(), MPFR_RNDU);
  mpfr_mul_ui(room.get(), log_lambda_up.get(), 2, MPFR_RNDU);
  mpfr_sub(room.get(), end.lambda.get(), room.get(), MPFR_RNDD);
  mpfr_set_ui(log_s_up.get(), static_cast<unsigned long>(s), MPFR_RNDU);
  mpfr_log(log_s_up.get(), log_s_up.get(), MPFR_RNDU);
  if (mpfr_cmp_ui(end.lambda.get(), 42) < 0 || room < log_s_up) return end;
  // μ = λ + log(1 − 1/λ) + log(1 − 2 log λ / λ) − log h, rounded down.
  Real first, second, log_h_up;
  mpfr_ui_div(first.get(), 1, end.lambda.get(), MPFR_RNDU);
  mpfr_neg(first.get(), first.get(), MPFR_RNDD);
  mpfr_log1p(first.get(), first.get(), MPFR_RNDD);
  mpfr_div(second.get(), log_lambda_up.get(), end.lambda.get(), MPFR_RNDU);
  mpfr_mul_ui(second.get(), second.get(), 2, MPFR_RNDU);
  mpfr_neg(second.get(), second.get(), MPFR_RNDD);
  mpfr_log1p(second.get(), second.get(), MPFR_RNDD);
  mpfr_set_ui(log_h_up.get(), static_cast<unsigned long>(h), MPFR_RNDU);
  mpfr_log(log_h_up.get(), log_h_up.get(), MPFR_RNDU);
  end.log_log_end = add(end.lambda, first, MPFR_RNDD);
  end.log_log_end = add(end.log_log_end, second, MPFR_RNDD);
  end.log_log_end = subtract(end.log_log_end, log_h_up, MPFR_RNDD);
  end.applies = true;
  return end;
}

} // namespace frontier
