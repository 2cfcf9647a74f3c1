// Certified blocks: each member factored by PARI's library (trial division,
// then ECM and the quadratic sieve on what remains), every prime factor
// proven prime (Pocklington–Lehmer or APR-CL, never a probable-prime test),
// and φ computed exactly from the factorisation. Cost: the factoring of the
// members' large cofactors, milliseconds below 10^30, up to minutes for a
// 60-digit cofactor with two large primes.
// Sieved blocks, past factoring: each member's primes up to B are the primes
// of its gcd with the primorial of B (split segment by segment, rough.cpp),
// the rest is free of them, and lemma 6 bounds φ exactly; the order is proven
// when the ranges do not overlap. Cost: gcds of each member with the products
// of the primes up to B, shared by every B (about 20 ms for a 3400-digit
// member and B = 2^24), and trial division of what they share.
// A prime past 2^64 is proven once: the last 65536 proven are remembered.
#include "witness.hpp"

#include "pari_session.hpp"
#include "rough.hpp"

#include <pari/pari.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>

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

// The primes past 2^64 proven so far (at most 65536 of them, a few MiB; the
// set is emptied when full), so that a prime shared by many blocks is proven once.
std::mutex proven_mutex;
std::set<mpz_class> proven_large;
constexpr std::size_t most_remembered = 65536;

bool proven_prime(mpz_class const& p) {
  if (p < 2) return false;
  bool const large = mpz_sizeinbase(p.get_mpz_t(), 2) > 64;
  if (large) {
    std::lock_guard lock(proven_mutex);
    if (proven_large.count(p)) return true;
  }
  pari_sp const top = avma;
  GEN const n = to_pari(p);
  long prime = 0;
  bool failed = false;
  pari_CATCH(CATCH_ALL) { failed = true; }
  pari_TRY { prime = isprime(n); }
  pari_ENDCATCH;
  if (failed) pari_failed(top);
  set_avma(top);
  if (prime != 0 && large) {
    std::lock_guard lock(proven_mutex);
    if (proven_large.size() >= most_remembered) proven_large.clear();
    proven_large.insert(p);
  }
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

// The largest j with (B + 1)^j ≤ r: the most primes above B that r can hold.
// A start a little below j from r's size in bits, then (B + 1)^j itself
// compared with r and the start stepped until (B + 1)^j ≤ r < (B + 1)^(j+1):
// exact, with a few powers by squaring in place of j multiplications.
unsigned most_primes_above(mpz_class const& rest, std::uint64_t B) {
  unsigned long const step = static_cast<unsigned long>(B + 1);
  double const bits = static_cast<double>(mpz_sizeinbase(rest.get_mpz_t(), 2));
  unsigned j = static_cast<unsigned>(std::max(0.0, std::floor((bits - 1) / std::log2(static_cast<double>(step))) - 1));
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), step, j);
  while (j > 0 && power > rest) {
    mpz_divexact_ui(power.get_mpz_t(), power.get_mpz_t(), step);
    --j;
  }
  for (power *= step; power <= rest; power *= step) ++j;
  return j;
}

// a/b < c/d for positive b, d.
bool less(mpz_class const& a, mpz_class const& b, mpz_class const& c, mpz_class const& d) { return a * d < c * b; }

// The order the ranges prove: sorted by their lower ends, each range wholly
// below the next; nothing when two overlap.
std::optional<Ranks> order_of_ranges(std::vector<TotientRange> const& ranges) {
  std::vector<unsigned> index(ranges.size());
  std::iota(index.begin(), index.end(), 0u);
  std::sort(index.begin(), index.end(), [&](unsigned a, unsigned b) {
    return less(ranges[a].low_num, ranges[a].low_den, ranges[b].low_num, ranges[b].low_den);
  });
  Ranks ranks(ranges.size());
  for (std::size_t r = 0; r < index.size(); ++r) {
    if (r > 0) {
      TotientRange const& below = ranges[index[r - 1]];
      TotientRange const& above = ranges[index[r]];
      if (!less(below.high, 1, above.low_num, above.low_den)) return std::nullopt;
    }
    ranks[index[r]] = static_cast<unsigned>(r);
  }
  return ranks;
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

// A number for a message: whole up to 60 digits, else its size.
std::string number_for_message(mpz_class const& n) {
  std::string text = n.get_str();
  return text.size() <= 60 ? text : "a number of " + std::to_string(text.size()) + " digits";
}

// Whether p^a (p ≥ 2) surely exceeds a number of `bits` bits, judged from
// sizes alone: p^a ≥ 2^(a·(bits(p) − 1)), so no power past the number's size is computed.
bool power_too_large(mpz_class const& p, unsigned a, std::size_t bits) {
  std::size_t const floor_bits = mpz_sizeinbase(p.get_mpz_t(), 2) - 1;
  return a > bits || static_cast<std::size_t>(a) * floor_bits >= bits;
}

} // namespace

mpz_class sieved_rest(FactoredMember const& member) {
  std::size_t const bits = mpz_sizeinbase(member.value.get_mpz_t(), 2);
  mpz_class product = 1;
  for (auto const& [p, a] : member.factors) {
    if (p < 2 || power_too_large(p, a, bits)) return 0;
    mpz_class power;
    mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), a);
    product *= power;
    if (product > member.value) return 0;
  }
  if (mpz_divisible_p(member.value.get_mpz_t(), product.get_mpz_t()) == 0) return 0;
  return member.value / product;
}

TotientRange totient_range(FactoredMember const& member) {
  if (member.rest == 1) return {member.phi, 1, member.phi};
  mpz_class known = 1; // φ(value / rest)
  for (auto const& [p, a] : member.factors) {
    known *= p - 1;
    for (unsigned i = 1; i < a; ++i) known *= p;
  }
  unsigned const j = most_primes_above(member.rest, member.sieved_to);
  mpz_class power, den; // B^j and (B + 1)^j by squaring: j reaches 12000 for a member of 87000 digits
  mpz_ui_pow_ui(power.get_mpz_t(), static_cast<unsigned long>(member.sieved_to), j);
  mpz_ui_pow_ui(den.get_mpz_t(), static_cast<unsigned long>(member.sieved_to + 1), j);
  return {known * member.rest * power, den, known * (member.rest - 1)};
}

std::optional<std::vector<FactoredMember>> sieved_members(mpz_class const& end, std::size_t k, std::uint64_t B) {
  if (B < 2 || B > max_sieved_to || end < mpz_class(static_cast<unsigned long>(k))) return std::nullopt;
  std::vector<mpz_class> values;
  for (std::size_t i = 0; i < k; ++i) values.push_back(end - static_cast<unsigned long>(k - 1 - i));
  std::optional<std::vector<std::vector<unsigned long>>> const primes = small_primes_dividing_each(values, B);
  if (!primes) return std::nullopt;
  std::vector<FactoredMember> members;
  for (std::size_t i = 0; i < k; ++i) {
    FactoredMember member{values[i], {}, 0};
    member.rest = member.value;
    for (unsigned long const q : (*primes)[i]) {
      mpz_class const p = q;
      if (!proven_prime(p)) return std::nullopt;
      unsigned a = 0;
      while (mpz_divisible_p(member.rest.get_mpz_t(), p.get_mpz_t()) != 0) {
        mpz_divexact(member.rest.get_mpz_t(), member.rest.get_mpz_t(), p.get_mpz_t());
        ++a;
      }
      member.factors.emplace_back(p, a);
    }
    if (member.rest == 1)
      member.phi = totient(member.factors);
    else
      member.sieved_to = B;
    members.push_back(std::move(member));
  }
  return members;
}

namespace {

std::optional<Ranks> order_of_members(std::vector<FactoredMember> const& members) {
  std::vector<TotientRange> ranges;
  for (FactoredMember const& member : members) ranges.push_back(totient_range(member));
  return order_of_ranges(ranges);
}

char const* const ranges_do_not_prove = "lemma 6's bounds of the totients do not prove the order claimed";

} // namespace

std::optional<Witness> certify_sieved(mpz_class const& end, std::size_t k, std::uint64_t B) {
  std::optional<std::vector<FactoredMember>> members = sieved_members(end, k, B);
  if (!members) return std::nullopt;
  std::optional<Ranks> ranks = order_of_members(*members);
  if (!ranks) return std::nullopt;
  return Witness{std::move(*ranks), end, std::move(*members)};
}

std::optional<std::string> refute_derived_order(Witness const& witness) {
  std::optional<Ranks> const proven = order_of_members(witness.members);
  if (!proven || *proven != witness.ranks) return std::string(ranges_do_not_prove);
  return std::nullopt;
}

std::uint64_t sieved_bound(Witness const& witness) {
  std::uint64_t B = 0;
  for (FactoredMember const& member : witness.members) {
    if (member.sieved_to == 0) continue;
    if (B != 0 && member.sieved_to != B) return 0;
    B = member.sieved_to;
  }
  if (B == 0 || witness.ranks.empty()) return 0;
  for (FactoredMember const& member : witness.members)
    for (auto const& [p, a] : member.factors)
      if (p > static_cast<unsigned long>(B)) return 0;
  return B;
}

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

namespace {

// A sieved member's rest: more than 1, prime to each listed factor, and free
// of every prime up to the sieving bound (its gcd with their product is 1).
std::optional<std::string> refute_rest(FactoredMember const& member) {
  if (member.sieved_to < 2 || member.sieved_to > max_sieved_to)
    return "a sieving bound must lie between 2 and " + std::to_string(max_sieved_to);
  if (member.rest <= 1) return std::string("a sieved member's rest must exceed 1 (else it is factored completely)");
  for (auto const& [p, a] : member.factors)
    if (mpz_divisible_p(member.rest.get_mpz_t(), p.get_mpz_t()) != 0)
      return "its rest is divisible by " + number_for_message(p) + ", whose exponent is larger";
  if (!is_rough(member.rest, member.sieved_to))
    return "its rest has a prime factor up to " + std::to_string(member.sieved_to);
  return std::nullopt;
}

} // namespace

std::optional<std::string> refute_witness(Witness const& witness, std::size_t k) {
  if (k < 2 || witness.members.size() != k || !(witness.ranks.empty() || witness.ranks.size() == k))
    return "a block of length " + std::to_string(k) + " has " + std::to_string(k) + " members, one rank each";
  if (witness.end < mpz_class(static_cast<unsigned long>(k))) return "the block would start below 1";
  std::vector<mpz_class> phis;
  std::vector<TotientRange> ranges;
  for (std::size_t i = 0; i < k; ++i) {
    FactoredMember const& member = witness.members[i];
    std::string const name = "member " + std::to_string(i + 1) + " (" + number_for_message(member.value) + ")";
    if (member.value != witness.end - static_cast<unsigned long>(k - 1 - i))
      return name + " is not the block's member " + std::to_string(i + 1) + " ending at " +
             number_for_message(witness.end);
    // The product first, checked against the member as it grows, so that no
    // exponent or factor costs more than the member's own size.
    std::size_t const bits = mpz_sizeinbase(member.value.get_mpz_t(), 2);
    mpz_class product = 1;
    for (std::size_t j = 0; j < member.factors.size(); ++j) {
      auto const& [p, a] = member.factors[j];
      if (a == 0 || p < 2 || (j > 0 && !(member.factors[j - 1].first < p)))
        return name + ": the factors must be distinct primes in increasing order, each with a positive exponent";
      if (power_too_large(p, a, bits)) return name + " is not the product of its factors";
      mpz_class power;
      mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), a);
      product *= power;
      if (product > member.value) return name + " is not the product of its factors";
    }
    bool const sieved = member.sieved_to != 0;
    if (product * (sieved ? member.rest : mpz_class(1)) != member.value)
      return name + (sieved ? " is not the product of its factors and its rest" : " is not the product of its factors");
    for (auto const& [p, a] : member.factors) {
      if (mpz_sizeinbase(p.get_mpz_t(), 10) > max_prime_digits)
        return name + ": a factor has more than " + std::to_string(max_prime_digits) +
               " digits, past what a certificate proves prime";
      if (!proven_prime(p)) return name + ": " + number_for_message(p) + " is not prime";
    }
    if (sieved) {
      if (member.phi != 0) return name + ": a sieved member's totient is not known exactly";
      if (std::optional<std::string> wrong = refute_rest(member)) return name + ": " + *wrong;
      ranges.push_back(totient_range(member));
      continue;
    }
    if (totient(member.factors) != member.phi) return name + ": its totient is " + totient(member.factors).get_str();
    phis.push_back(member.phi);
    ranges.push_back(totient_range(member));
  }
  if (phis.size() < k) { // a member sieved: its order from lemma 6's ranges
    if (witness.ranks.empty()) return std::string("a tie needs every member factored completely");
    std::optional<Ranks> const proven = order_of_ranges(ranges);
    if (!proven || *proven != witness.ranks) return std::string(ranges_do_not_prove);
    return std::nullopt;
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
