#pragma once

// Reals as MPFR numbers of 128 bits, every operation rounded in the direction
// its caller names: a chain of operations rounded down (MPFR_RNDD) is a lower
// bound of the exact value, one rounded up (MPFR_RNDU) an upper bound, so
// logarithms of numbers of any size are bounded without floating point's
// unknown errors. A value is a few dozen bytes.
#include <gmpxx.h>
#include <mpfr.h>

#include <utility>

namespace frontier {

inline constexpr mpfr_prec_t real_bits = 128;

class Real {
public:
  Real() {
    mpfr_init2(value_, real_bits);
    mpfr_set_zero(value_, 1);
  }
  explicit Real(long v) : Real() { mpfr_set_si(value_, v, MPFR_RNDN); } // exact for |v| < 2^63
  Real(Real const& other) : Real() { mpfr_set(value_, other.value_, MPFR_RNDN); }
  Real(Real&& other) noexcept : Real() { mpfr_swap(value_, other.value_); }
  Real& operator=(Real other) noexcept {
    mpfr_swap(value_, other.value_);
    return *this;
  }
  ~Real() { mpfr_clear(value_); }

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

private:
  mpfr_t value_;
};

inline bool operator<(Real const& a, Real const& b) { return mpfr_less_p(a.get(), b.get()) != 0; }
inline bool operator<=(Real const& a, Real const& b) { return mpfr_lessequal_p(a.get(), b.get()) != 0; }

inline Real add(Real const& a, Real const& b, mpfr_rnd_t round) {
  Real sum;
  mpfr_add(sum.get(), a.get(), b.get(), round);
  return sum;
}

inline Real subtract(Real const& a, Real const& b, mpfr_rnd_t round) {
  Real difference;
  mpfr_sub(difference.get(), a.get(), b.get(), round);
  return difference;
}

inline Real divide(Real const& a, unsigned long d, mpfr_rnd_t round) {
  Real quotient;
  mpfr_div_ui(quotient.get(), a.get(), d, round);
  return quotient;
}

// Frees what MPFR keeps for the calling thread (its constants and its pool
// of integers): called by every function that uses MPFR on a thread of its
// own before it returns, so nothing is left when the thread ends.
inline void free_thread_caches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }

// log n of a positive integer, rounded as asked: n is first rounded to 128
// bits in the same direction (log is increasing, so the bound survives).
inline Real log_of(mpz_class const& n, mpfr_rnd_t round) {
  Real x, y;
  mpfr_set_z(x.get(), n.get_mpz_t(), round);
  mpfr_log(y.get(), x.get(), round);
  return y;
}

// log(num/den) rounded as asked.
inline Real log_of_ratio(mpz_class const& num, mpz_class const& den, mpfr_rnd_t round) {
  mpfr_rnd_t const other = round == MPFR_RNDD ? MPFR_RNDU : MPFR_RNDD;
  return subtract(log_of(num, round), log_of(den, other), round);
}

// log 10, rounded as asked.
inline Real log_ten(mpfr_rnd_t round) { return log_of(10, round); }

// The largest integer at most x (x finite and below 2^63 in size).
inline long floor_of(Real const& x) {
  Real y;
  mpfr_floor(y.get(), x.get());
  return mpfr_get_si(y.get(), MPFR_RNDD);
}

} // namespace frontier
