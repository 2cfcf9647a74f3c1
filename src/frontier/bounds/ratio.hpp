#pragma once

// Positive rationals kept as an unreduced numerator and denominator, compared
// by cross-multiplication: exact, and cheaper than canonical fractions when a
// value is only ever multiplied and compared.
#include <gmpxx.h>

namespace frontier {

struct Ratio {
  mpz_class num{1};
  mpz_class den{1};
};

inline bool less(Ratio const& a, Ratio const& b) { return a.num * b.den < b.num * a.den; }

inline Ratio times(Ratio const& a, Ratio const& b) { return {a.num * b.num, a.den * b.den}; }

// ρ times (1 − 1/p), the factor a prime p contributes to φ(x)/x.
inline void remove_share_of(Ratio& rho, unsigned long p) {
  rho.num *= p - 1;
  rho.den *= p;
}

} // namespace frontier
