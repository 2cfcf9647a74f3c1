// Certified blocks: each member factored by PARI's library (trial division,
// then ECM and the quadratic sieve on what remains), every prime factor
// proven prime (Pocklington–Lehmer or APR-CL, never a probable-prime test),
// and φ computed exactly from the factorisation. Cost: the factoring of the
// members' large cofactors, milliseconds below 10^30, up to minutes for a
// 60-digit cofactor with two large primes.
#include "witness.hpp"

#include "pari_session.hpp"

#include <pari/pari.h>

#include <algorithm>
#include <numeric>

namespace frontier {

namespace {

GEN to_pari(mpz_class const& n) { return strtoi(n.get_str().c_str()); }

mpz_class from_pari(GEN n) { return mpz_class(itostr(n)); }

// PARI's errors (a stack it may not grow, say) as exceptions: only PARI's C
// code runs between its jump point and an error, so nothing is skipped.
[[noreturn]] void pari_failed(pari_sp top) {
  set_avma(top);
  throw PariFailure("PARI's library stopped (not enough memory for its stack?)");
}

bool proven_prime(mpz_class const& p) {
  if (p < 2) return false;
  pari_sp const top = avma;
  GEN const n = to_pari(p);
  long prime = 0;
  bool failed = false;
  pari_CATCH(CATCH_ALL) { failed = true; }
  pari_TRY { prime = isprime(n); }
  pari_ENDCATCH;
  if (failed) pari_failed(top);
  set_avma(top);
  return prime != 0;
}

mpz_class totient(std::vector<std::pair<mpz_class, unsigned>> const& factors) {
  mpz_class phi = 1;
  for (auto const& [p, a] : factors) {
    phi *= p - 1;
    for (unsigned i = 1; i < a; ++i) phi *= p;
  }
  return phi;
}

std::string ranks_text(Ranks const& ranks) {
  std::string text = "[";
  for (std::size_t i = 0; i < ranks.size(); ++i) text += (i > 0 ? ", " : "") + std::to_string(ranks[i]);
  return text + "]";
}

FactoredMember factored(mpz_class const& n) {
  FactoredMember member{n, {}, 0};
  pari_sp const top = avma;
  GEN const x = to_pari(n);
  GEN table = nullptr;
  bool failed = false;
  pari_CATCH(CATCH_ALL) { failed = true; }
  pari_TRY { table = Z_factor(x); }
  pari_ENDCATCH;
  if (failed) pari_failed(top);
  GEN const primes = gel(table, 1);
  GEN const exponents = gel(table, 2);
  for (long i = 1; i < lg(primes); ++i)
    member.factors.emplace_back(from_pari(gel(primes, i)), static_cast<unsigned>(itou(gel(exponents, i))));
  set_avma(top);
  std::sort(member.factors.begin(), member.factors.end());
  member.phi = totient(member.factors);
  return member;
}

} // namespace

std::optional<Ranks> order_of(std::vector<mpz_class> const& values) {
  std::vector<unsigned> index(values.size());
  std::iota(index.begin(), index.end(), 0u);
  std::sort(index.begin(), index.end(), [&](unsigned a, unsigned b) { return values[a] < values[b]; });
  Ranks ranks(values.size());
  for (std::size_t r = 0; r < index.size(); ++r) {
    if (r > 0 && values[index[r]] == values[index[r - 1]]) return std::nullopt;
    ranks[index[r]] = static_cast<unsigned>(r);
  }
  return ranks;
}

std::optional<Witness> certify_block(mpz_class const& end, std::size_t k) {
  Witness witness{{}, end, {}};
  std::vector<mpz_class> phis;
  for (std::size_t i = 0; i < k; ++i) {
    witness.members.push_back(factored(end - static_cast<unsigned long>(k - 1 - i)));
    for (auto const& [p, a] : witness.members.back().factors)
      if (!proven_prime(p)) return std::nullopt; // Z_factor's factors are certified here, not assumed
    phis.push_back(witness.members.back().phi);
  }
  std::optional<Ranks> ranks = order_of(phis);
  if (ranks) witness.ranks = std::move(*ranks);
  return witness;
}

std::optional<std::string> refute_witness(Witness const& witness, std::size_t k) {
  if (k < 2 || witness.members.size() != k || !(witness.ranks.empty() || witness.ranks.size() == k))
    return "a block of length " + std::to_string(k) + " has " + std::to_string(k) + " members, one rank each";
  if (witness.end < mpz_class(static_cast<unsigned long>(k))) return "the block would start below 1";
  std::vector<mpz_class> phis;
  for (std::size_t i = 0; i < k; ++i) {
    FactoredMember const& member = witness.members[i];
    std::string const name = "member " + std::to_string(i + 1) + " (" + member.value.get_str() + ")";
    if (member.value != witness.end - static_cast<unsigned long>(k - 1 - i))
      return name + " is not the block's member " + std::to_string(i + 1) + " ending at " + witness.end.get_str();
    // The product first, checked against the member as it grows, so that no
    // exponent or factor costs more than the member's own size.
    std::size_t const bits = mpz_sizeinbase(member.value.get_mpz_t(), 2);
    mpz_class product = 1;
    for (std::size_t j = 0; j < member.factors.size(); ++j) {
      auto const& [p, a] = member.factors[j];
      if (a == 0 || p < 2 || (j > 0 && !(member.factors[j - 1].first < p)))
        return name + ": the factors must be distinct primes in increasing order, each with a positive exponent";
      if (a > bits) return name + " is not the product of its factors";
      mpz_class power;
      mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), a);
      product *= power;
      if (product > member.value) return name + " is not the product of its factors";
    }
    if (product != member.value) return name + " is not the product of its factors";
    for (auto const& [p, a] : member.factors) {
      if (mpz_sizeinbase(p.get_mpz_t(), 10) > max_prime_digits)
        return name + ": a factor has more than " + std::to_string(max_prime_digits) +
               " digits, past what a certificate proves prime";
      if (!proven_prime(p)) return name + ": " + p.get_str() + " is not prime";
    }
    if (totient(member.factors) != member.phi) return name + ": its totient is " + totient(member.factors).get_str();
    phis.push_back(member.phi);
  }
  std::optional<Ranks> const ranks = order_of(phis);
  if (witness.ranks.empty()) {
    if (ranks) return std::string("the totients are distinct, in the order ") + ranks_text(*ranks);
    return std::nullopt;
  }
  if (!ranks) return std::string("two members have the same totient");
  if (*ranks != witness.ranks) return std::string("the totients are not in the order claimed");
  return std::nullopt;
}

} // namespace frontier
