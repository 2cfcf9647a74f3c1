// Towers of tens, compared exactly level by level: 10^X and 10^Y compare as
// X and Y, and a number x against 10^Y as its count of digits D (10^(D−1) ≤ x
// < 10^D) against Y. Lower bounds of e^v and e^(e^v) for a real v become
// towers by taking logarithms to base 10, rounded down, until what is left
// fits a scaled number's exponent. Cost: a few MPFR and GMP operations a
// level.
#include "tower.hpp"

#include <limits>

namespace frontier {

namespace {

// D with 10^(D − 1) ≤ x < 10^D for a whole x ≥ 1 (0 for x = 0).
ScaledNumber digits_of(ScaledNumber const& x) {
  if (compare(x, ScaledNumber{1, 0, 0}) < 0) return ScaledNumber{0, 0, 0};
  long d = x.exponent + static_cast<long>(mpz_sizeinbase(x.mantissa.get_mpz_t(), 10));
  while (compare(x, ScaledNumber{1, d, 0}) >= 0) ++d;
  while (d > 1 && compare(x, ScaledNumber{1, d - 1, 0}) < 0) --d;
  return ScaledNumber{d, 0, 0};
}

bool is_power_of_ten(ScaledNumber const& x, ScaledNumber const& digits) {
  return compare(x, ScaledNumber{1, digits.mantissa.get_si() - 1, 0}) == 0;
}

Tower lowered(Tower const& t) { return Tower{t.height - 1, t.top}; }

// 10^v for a real v ≥ 0 known to be at most the exponent of the number
// bounded: the whole number M·10^E ≤ 10^v, M of up to 30 digits.
ScaledNumber scaled_below_power_of_ten(Real const& v) {
  if (mpfr_cmp_ui(v.get(), 30) < 0) {
    Real power;
    mpfr_exp10(power.get(), v.get(), MPFR_RNDD);
    mpz_class whole;
    mpfr_get_z(whole.get_mpz_t(), power.get(), MPFR_RNDD);
    return ScaledNumber{whole, 0, 0};
  }
  Real whole_part, fraction, power;
  mpfr_floor(whole_part.get(), v.get());
  long const e = mpfr_get_si(whole_part.get(), MPFR_RNDD) - 29;
  mpfr_sub(fraction.get(), v.get(), whole_part.get(), MPFR_RNDD);     // in [0, 1), rounded down
  mpfr_add_ui(fraction.get(), fraction.get(), 29, MPFR_RNDD);          // 10^(29 + f) < 10^30
  mpfr_exp10(power.get(), fraction.get(), MPFR_RNDD);
  mpz_class mantissa;
  mpfr_get_z(mantissa.get_mpz_t(), power.get(), MPFR_RNDD);
  return ScaledNumber{mantissa, e, 0};
}

// A tower below 10^(10^…(10^v)) with `levels` tens over 10^v.
Tower tower_below_tens(Real v, unsigned levels) {
  // While 10^v's exponent passes a long, go up: 10^v ≥ 10^(10^(log10 v)).
  Real const most(std::numeric_limits<long>::max() / 2);
  while (!(v < most)) {
    Real next;
    mpfr_log10(next.get(), v.get(), MPFR_RNDD);
    v = next;
    ++levels;
  }
  return Tower{levels, scaled_below_power_of_ten(v)}; // top 0 for v < 0: 10^v < 1
}

} // namespace

int compare(Tower const& a, Tower const& b) {
  if (a.height == b.height) return compare(a.top, b.top);
  if (a.height > b.height) return -compare(b, a);
  if (a.height > 0) return compare(lowered(a), lowered(b));
  // x = a.top against 10^Y, Y = b lowered: x < 10^Y exactly when D ≤ Y.
  ScaledNumber const digits = digits_of(a.top);
  if (digits.mantissa == 0) return -1; // 0 < 10^Y
  int const c = compare(lowered(b), Tower{0, ScaledNumber{digits.mantissa - 1, 0, 0}});
  if (c > 0) return -1;
  if (c < 0) return 1;
  return is_power_of_ten(a.top, digits) ? 0 : 1; // Y = D − 1
}

ScaledNumber whole_below(Real const& x) {
  if (mpfr_sgn(x.get()) <= 0) return ScaledNumber{0, 0, 0};
  Real v;
  mpfr_log10(v.get(), x.get(), MPFR_RNDD);
  return scaled_below_power_of_ten(v);
}

Tower tower_below_exp(Real const& value) {
  // e^value = 10^(value / log 10).
  Real tens;
  mpfr_div(tens.get(), value.get(), log_ten(MPFR_RNDU).get(), MPFR_RNDD);
  if (mpfr_sgn(tens.get()) <= 0) return Tower{0, ScaledNumber{0, 0, 0}};
  Real v;
  mpfr_log10(v.get(), tens.get(), MPFR_RNDD); // e^value ≥ 10^(10^v)
  return tower_below_tens(v, 1);
}

Tower tower_below_exp_exp(Real const& value) {
  // e^(e^value) = 10^(e^value / log 10) = 10^(10^((value − log log 10) / log 10)).
  Real log_log_ten, v;
  mpfr_log(log_log_ten.get(), log_ten(MPFR_RNDU).get(), MPFR_RNDU);
  mpfr_sub(v.get(), value.get(), log_log_ten.get(), MPFR_RNDD);
  Real const ten_down = log_ten(MPFR_RNDD), ten_up = log_ten(MPFR_RNDU);
  mpfr_div(v.get(), v.get(), (mpfr_sgn(v.get()) < 0 ? ten_down : ten_up).get(), MPFR_RNDD);
  return tower_below_tens(v, 1);
}

} // namespace frontier
