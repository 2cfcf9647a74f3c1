// The bound of one order in certified logarithms, past every product cap:
// lemma 8 of docs/frontier.md. For each case m ≡ a modulo the product of
// the primes up to k, the members in decreasing rank get upper bounds of
// log ρ through the members above them (lemma 3, the slack g_ij bounded by
// 1 + (j − i)/X); a member whose bound lies below its residues' ρ needs
// primes above k with ∏ (1 − 1/p) below the quotient, and a member whose
// bound through a member above is exactly its residues' ρ (found in
// rationals) needs one prime. For every group G of the first kind the union
// of their sets needs ∏ (1 − 1/p) below the product of their needs, so it
// holds more primes than the supply has up to the point enough_for finds;
// the strict members join, one prime more each, while they raise the
// mean. The largest member of the group is at least the |G|-th root of the
// product. The case's value is the best group's; the order's bound the
// least over the cases, the least case crossed exactly (the primes past its
// point counted one by one) until the least is one crossed. Repeated while
// the least block grows; rounds that stall below 10^6 start again past a
// census to 10^6 when it does not see the order. Every quantity is an MPFR
// number rounded in the direction that keeps the bound a bound. Cost per
// round: M cases × up to 2^(k−1) groups, each a binary search over the
// supply's points (about 4 ms at k = 7; two or three rounds), and a few
// crossings of a segment of at most 2^19 integers (a few ms each).
#include "log_bound.hpp"

#include "primes.hpp"
#include "small_census.hpp"

#include <algorithm>
#include <bit>
#include <iterator>

namespace frontier {

namespace {

void use_every_exponent() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

// For each residue r modulo M, the primes up to k that divide a member
// x ≡ r: their ρ exactly, its log rounded up and down, log of their product
// rounded down (M values of each).
struct ResidueLogs {
  std::vector<mpq_class> rho;
  std::vector<Real> rho_up, rho_down, product_down;

  ResidueLogs(std::vector<unsigned long> const& small, unsigned long modulus) {
    for (unsigned long r = 0; r < modulus; ++r) {
      mpz_class product = 1, num = 1, den = 1;
      for (unsigned long p : small)
        if (r % p == 0) {
          product *= p;
          num *= p - 1;
          den *= p;
        }
      rho.emplace_back(num, den);
      rho.back().canonicalize();
      rho_up.push_back(log_of_ratio(num, den, MPFR_RNDU));
      rho_down.push_back(log_of_ratio(num, den, MPFR_RNDD));
      product_down.push_back(log_of(product, MPFR_RNDD));
    }
  }
};

struct CaseValue {
  Real log_value;                    // every block of the case ends at or after e^log_value
  std::vector<std::size_t> group;    // the members (positions) of the best group
  std::vector<std::size_t> one_more; // those of them that need one prime above k more, not a lower ρ
  std::uint64_t primes_to = 0;       // the supply's point that group needs
  bool supply_ended = false;
  bool past_the_points = false; // the point is e^log_primes_to, past 2^62 (lemma 10)
  Real log_primes_to;
  std::uint32_t positions = 0; // the group as a mask of positions
  // What the exact crossing needs: the group's need, the log of its
  // members' residues' product, and the point it took (nullptr for none).
  Real log_c, log_residues;
  LogSupplyPoint const* point = nullptr;
  bool crossed = false; // refined by the exact crossing already
};

// Upper bounds of log(x_{j+1} / x_{i+1}) = log((x_1 + j)/(x_1 + i)) for
// positions j > i, where x_1 ≥ X ≥ e^log_least (lemma 3): the exact
// quotient at X = ⌊e^log_least⌋ while that is small (x is then X), else
// log(1 + (j − i)/X) with 1/X ≤ e^(−log_least) (x is 0). Indexed [i][j].
struct Slacks {
  std::vector<std::vector<Real>> up;
  mpz_class x;
};

Slacks log_slacks_up(std::size_t k, Real const& log_least) {
  Slacks slacks{std::vector<std::vector<Real>>(k, std::vector<Real>(k)), 0};
  if (mpfr_cmp_ui(log_least.get(), 64) < 0) {
    Real least;
    mpfr_exp(least.get(), log_least.get(), MPFR_RNDD);
    mpz_class& x = slacks.x;
    mpfr_get_z(x.get_mpz_t(), least.get(), MPFR_RNDD);
    if (x < 1) x = 1;
    for (std::size_t i = 0; i < k; ++i)
      for (std::size_t j = i + 1; j < k; ++j) slacks.up[i][j] = log_of_ratio(x + j, x + i, MPFR_RNDU);
    return slacks;
  }
  Real minus, unit;
  mpfr_neg(minus.get(), log_least.get(), MPFR_RNDU); // −λ, so e^(−λ) ≥ 1/X
  mpfr_exp(unit.get(), minus.get(), MPFR_RNDU);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = i + 1; j < k; ++j) {
      Real step;
      mpfr_mul_ui(step.get(), unit.get(), j - i, MPFR_RNDU);
      mpfr_log1p(slacks.up[i][j].get(), step.get(), MPFR_RNDU);
    }
  return slacks;
}

// The members i whose ρ(x_i) lies strictly below ρ(S_i) for every block of
// the case: some member j ranked above has ρ(x_i) < ρ(x_j) g_ij (lemma 3)
// and an exact upper bound of ρ(x_j) g_ij is at most ρ(S_i). The bounds are
// the exact minima of lemma 8 through every member above when X = x is
// written out (x > 0), else through those left of i only (g_ij = 1):
// either is an upper bound of ρ, so a member found is one.
std::vector<bool> strictly_below(std::vector<std::size_t> const& order, std::vector<mpq_class> const& rho,
                                 mpz_class const& x) {
  std::size_t const k = order.size();
  std::vector<mpq_class> bound(k);
  std::vector<bool> strict(k, false);
  for (std::size_t s = 0; s < k; ++s) {
    std::size_t const i = order[s];
    bound[i] = rho[i];
    for (std::size_t t = 0; t < s; ++t) {
      std::size_t const j = order[t];
      if (j > i && x == 0) continue;
      mpq_class through = bound[j];
      if (j > i) through *= mpq_class(mpz_class(x + j), mpz_class(x + i));
      if (through <= rho[i]) strict[i] = true;
      if (through < bound[i]) bound[i] = through;
    }
  }
  return strict;
}

CaseValue case_value(std::vector<std::size_t> const& order, unsigned long residue, unsigned long modulus,
                     ResidueLogs const& logs, Slacks const& slacks, LogSupply const& supply, Real const& log_least) {
  std::size_t const k = order.size();
  auto at = [&](std::size_t i) { return (residue + i + 1) % modulus; };
  // Upper bounds of log ρ(x_i), down the ranks, and the needs below 1.
  std::vector<Real> log_rho_up(k);
  std::vector<std::size_t> needy; // positions
  std::vector<Real> needs;        // log of each need, rounded up (negative)
  std::vector<mpq_class> rho(k);
  for (std::size_t i = 0; i < k; ++i) rho[i] = logs.rho[at(i)];
  std::vector<bool> const strict = strictly_below(order, rho, slacks.x);
  std::vector<std::size_t> extras; // positions of the strict members with no need below 1
  for (std::size_t s = 0; s < k; ++s) {
    std::size_t const i = order[s];
    Real bound = logs.rho_up[at(i)];
    for (std::size_t t = 0; t < s; ++t) {
      std::size_t const j = order[t];
      Real const through = j > i ? add(log_rho_up[j], slacks.up[i][j], MPFR_RNDU) : log_rho_up[j];
      if (through < bound) bound = through;
    }
    Real need = subtract(bound, logs.rho_down[at(i)], MPFR_RNDU);
    if (mpfr_sgn(need.get()) < 0) {
      needy.push_back(i);
      needs.push_back(std::move(need));
    } else if (strict[i]) {
      extras.push_back(i);
    }
    log_rho_up[i] = std::move(bound);
  }
  // The strict members add their residues' product and one prime each:
  // the dearest first, as many as raise the group's mean.
  std::stable_sort(extras.begin(), extras.end(),
                   [&](std::size_t a, std::size_t b) { return logs.product_down[at(b)] < logs.product_down[at(a)]; });
  // Every group at once: a group's sums are those of the group without its
  // lowest member plus that member's.
  std::size_t const groups = std::size_t{1} << needy.size();
  std::vector<Real> log_c(groups), log_residues(groups);
  CaseValue best;
  best.log_value = log_least; // the block ends after x_1
  std::size_t best_mask = 0, best_extras = 0;
  auto consider = [&](std::size_t mask, LogSupplyPoint const& point, bool ended) {
    Real sum = add(log_residues[mask], point.log_beyond, MPFR_RNDD);
    auto size = static_cast<unsigned long>(std::popcount(mask));
    std::size_t taken = 0;
    if (size == 0) { // no need below 1: the first strict member takes the point's one prime
      if (extras.empty()) return;
      sum = add(sum, logs.product_down[at(extras[0])], MPFR_RNDD);
      size = taken = 1;
    }
    Real value = divide(sum, size, MPFR_RNDD);
    for (; taken < extras.size(); ++taken) {
      Real const more = add(add(sum, logs.product_down[at(extras[taken])], MPFR_RNDD), point.log_each_more, MPFR_RNDD);
      Real const mean = divide(more, size + 1, MPFR_RNDD);
      if (!(value < mean)) break;
      sum = more;
      value = mean;
      ++size;
    }
    if (best.log_value < value) {
      best.log_value = value;
      best_mask = mask;
      best_extras = taken;
      best.primes_to = point.x;
      best.supply_ended = ended;
      best.past_the_points = point.past_the_points;
      best.log_primes_to = point.log_x;
      best.log_c = log_c[mask];
      best.point = point.past_the_points ? nullptr : &point; // a point past the supply's is not crossed
    }
  };
  consider(0, supply.points.front(), false);
  for (std::size_t mask = 1; mask < groups; ++mask) {
    std::size_t const low = static_cast<std::size_t>(std::countr_zero(mask));
    std::size_t const rest = mask & (mask - 1);
    log_c[mask] = add(log_c[rest], needs[low], MPFR_RNDU);
    log_residues[mask] = add(log_residues[rest], logs.product_down[at(needy[low])], MPFR_RNDD);
    LogSupplyPoint const& point = supply.enough_for(log_c[mask]);
    bool const ended = &point == &supply.points.back();
    if (ended && supply.tail && log_c[mask] < point.log_rho) {
      LogSupplyPoint past = tail_point(log_c[mask], supply.small_rho_up);
      if (past.past_the_points) {
        consider(mask, past, false);
        continue;
      }
    }
    consider(mask, point, ended);
  }
  best.log_residues = log_residues[best_mask];
  for (std::size_t g = 0; g < needy.size(); ++g)
    if (best_mask >> g & 1) best.group.push_back(needy[g]);
  for (std::size_t e = 0; e < best_extras; ++e) {
    best.group.push_back(extras[e]);
    best.one_more.push_back(extras[e]);
    best.log_residues = add(best.log_residues, logs.product_down[at(extras[e])], MPFR_RNDD);
  }
  for (std::size_t i : best.group) best.positions |= std::uint32_t{1} << i;
  std::sort(best.group.begin(), best.group.end());
  std::sort(best.one_more.begin(), best.one_more.end());
  return best;
}

// The case's value again from the exact crossing of its best group's need
// (lemma 8 with the first prime not counted): never below the value it had.
void cross_exactly(CaseValue& value, LogSupply const& supply) {
  value.crossed = true;
  if (value.point == nullptr || value.point->past_the_points || value.group.size() == value.one_more.size()) return;
  LogSupplyPoint const crossing = supply.crossing(*value.point, value.log_c);
  Real sum = add(value.log_residues, crossing.log_beyond, MPFR_RNDD);
  for (std::size_t e = 0; e < value.one_more.size(); ++e) sum = add(sum, crossing.log_each_more, MPFR_RNDD);
  Real const refined = divide(sum, static_cast<unsigned long>(value.group.size()), MPFR_RNDD);
  if (value.log_value < refined) {
    value.log_value = refined;
    value.primes_to = crossing.x;
  }
}

// "x1, x3 and x5", the members at those positions.
std::string members_text(std::vector<std::size_t> const& positions) {
  std::string text;
  for (std::size_t g = 0; g < positions.size(); ++g) {
    if (g > 0) text += g + 1 == positions.size() ? " and " : ", ";
    text += 'x';
    text += std::to_string(positions[g] + 1);
  }
  return text;
}

std::string reason_of(CaseValue const& value, unsigned long residue, unsigned long modulus, std::size_t k,
                      std::uint64_t sieved_to) {
  std::string text = "m ≡ " + std::to_string(residue) + " (mod " + std::to_string(modulus) + "): ";
  if (value.group.empty()) return text + "the residues alone allow the order (certified logarithms)";
  std::vector<std::size_t> lower; // the members that need a lower ρ
  std::set_difference(value.group.begin(), value.group.end(), value.one_more.begin(), value.one_more.end(),
                      std::back_inserter(lower));
  std::string const more = value.one_more.empty()       ? std::string()
                           : value.one_more.size() == 1 ? ", and " + members_text(value.one_more) + " one more"
                                                        : ", and " + members_text(value.one_more) + " one more each";
  if (lower.empty()) {
    text += members_text(value.one_more);
    text += value.one_more.size() == 1 ? " needs a prime above " : " need a prime above ";
    text += std::to_string(k);
    if (value.one_more.size() > 1) text += " each";
    return text + " (certified logarithms)";
  }
  std::uint32_t const first = least_prime_above(static_cast<std::uint32_t>(k));
  text += members_text(lower);
  text += lower.size() == 1 ? " needs" : " together need";
  text += " more primes than lie from ";
  text += std::to_string(first);
  text += " to ";
  if (value.past_the_points) {
    // λ to two places, rounded down: the point e^λ is at least that.
    Real hundred;
    mpfr_mul_ui(hundred.get(), value.log_primes_to.get(), 100, MPFR_RNDD);
    mpz_class h;
    mpfr_get_z(h.get_mpz_t(), hundred.get(), MPFR_RNDD);
    mpz_class const whole = h / 100, part = h % 100;
    text += "e^" + whole.get_str() + "." + (part < 10 ? "0" : "") + part.get_str();
    return text + more + " (certified logarithms; the primes past " + std::to_string(sieved_to) +
           " by Rosser and Schoenfeld's inequalities)";
  }
  text += std::to_string(value.primes_to);
  text += more;
  if (value.supply_ended) return text + " (the supply's end; certified logarithms)";
  if (value.primes_to > sieved_to)
    return text + " (certified logarithms; the primes past " + std::to_string(sieved_to) +
           " by Rosser and Schoenfeld's inequalities)";
  text += " (certified logarithms)";
  return text;
}

// E = ⌊tens⌋ in full while it has at most 30 digits, else its first 30
// digits and the power of ten they stand before (both rounded down).
void decimal_exponent(Real const& tens, LogBound& result) {
  if (mpfr_sgn(tens.get()) <= 0) return;
  Real shifted = tens;
  long shift = 0;
  if (mpfr_get_exp(tens.get()) > 100) { // tens ≥ 2^100, past 30 digits or near
    // digits of E: ⌊log10 tens⌋ + 1, from the 128-bit value (exact enough
    // to fix the shift; any shift keeps the mantissa a lower bound).
    Real digits;
    mpfr_log10(digits.get(), tens.get(), MPFR_RNDD);
    shift = floor_of(digits) + 1 - 30;
    if (shift > 0) {
      Real power;
      mpfr_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(shift), MPFR_RNDU);
      mpfr_div(shifted.get(), tens.get(), power.get(), MPFR_RNDD);
    } else {
      shift = 0;
    }
  }
  mpfr_get_z(result.power_mantissa.get_mpz_t(), shifted.get(), MPFR_RNDD);
  result.power_shift = shift;
  if (shift == 0 && result.power_mantissa.fits_slong_p()) result.power_of_ten = result.power_mantissa.get_si();
}

// The case of least value, the first of them on ties.
template <class Cases> auto least_case(Cases& values) {
  auto least = values.begin();
  for (auto v = values.begin(); v != values.end(); ++v)
    if (v->log_value < least->log_value) least = v;
  return &*least;
}

LogBound rounds_from(Ranks const& ranks, LogSupply const& supply, mpz_class const& known, bool record_groups) {
  std::size_t const k = ranks.size();
  unsigned long const modulus = case_modulus(k);
  ResidueLogs const logs(primes_through(k), modulus);
  std::vector<std::size_t> const order = search_order(ranks);
  // x_1 ≥ 1, and x_1 ≥ known − (k − 1) for a proven bound `known`.
  Real log_least;
  if (known > mpz_class(2 * k)) log_least = log_of(mpz_class(known - (k - 1)), MPFR_RNDD);
  Real log_two_up;
  mpfr_const_log2(log_two_up.get(), MPFR_RNDU);
  LogBound result;
  std::vector<CaseValue> last; // the cases of the round that gives the bound
  for (unsigned round = 0; round < 64; ++round) {
    Slacks const slacks = log_slacks_up(k, log_least);
    std::vector<CaseValue> values;
    values.reserve(modulus);
    if (record_groups) result.round_groups.emplace_back(modulus);
    for (unsigned long residue = 0; residue < modulus; ++residue) {
      values.push_back(case_value(order, residue, modulus, logs, slacks, supply, log_least));
      if (record_groups) result.round_groups.back()[residue] = values.back().positions;
    }
    CaseValue const& least = *least_case(values);
    ++result.rounds;
    // Every round's bound holds; keep the largest, and on a tie the later
    // round's cases (their slack is the narrower, so their crossings are
    // the later).
    if (round > 0 && least.log_value < result.log_end) break;
    bool const grew = round == 0 || result.log_end < least.log_value;
    result.log_end = least.log_value;
    last = std::move(values);
    if (!grew) break;
    // Every block ends at or after e^V, so x_1 ≥ ⌈e^V⌉ − (k − 1): written
    // out while small, else at least e^V / 2.
    Real next;
    if (mpfr_cmp_ui(result.log_end.get(), 64) < 0) {
      Real end;
      mpfr_exp(end.get(), result.log_end.get(), MPFR_RNDD);
      mpz_class x;
      mpfr_get_z(x.get_mpz_t(), end.get(), MPFR_RNDU);
      x -= k - 1;
      if (x > 1) next = log_of(x, MPFR_RNDD);
    } else {
      next = subtract(result.log_end, log_two_up, MPFR_RNDD);
    }
    if (!(log_least < next)) break;
    log_least = next;
  }
  // The least case of that round, each case taken there crossed exactly
  // first: a case not crossed keeps a value its crossing can only raise.
  CaseValue* least = least_case(last);
  while (!least->crossed) {
    cross_exactly(*least, supply);
    least = least_case(last);
  }
  auto const least_residue = static_cast<unsigned long>(least - last.data());
  result.log_end = least->log_value;
  result.reason = reason_of(*least, least_residue, modulus, k, supply.to);
  result.supply_ended = least->supply_ended;
  result.residue = least_residue;
  result.group = least->group;
  result.one_more = least->one_more;
  result.primes_to = least->primes_to;
  result.past_the_points = least->past_the_points;
  result.log_primes_to = least->log_primes_to;
  Real tens;
  mpfr_div(tens.get(), result.log_end.get(), log_ten(MPFR_RNDU).get(), MPFR_RNDD);
  decimal_exponent(tens, result);
  return result;
}

} // namespace

LogBound log_pattern_bound(Ranks const& ranks, LogSupply const& supply, mpz_class const& known, bool record_groups) {
  use_every_exponent();
  LogBound result = rounds_from(ranks, supply, known, record_groups);
  // Stalled below the census's reach (the slack is wide while X is small):
  // when no block that ends by it has the order, the rounds start past it.
  if (known <= census_reach && result.log_end < log_of(census_reach, MPFR_RNDD) &&
      first_end_to_census_reach(ranks) == 0) {
    LogBound past = rounds_from(ranks, supply, mpz_class(census_reach + 1), record_groups);
    if (result.log_end < past.log_end) {
      past.reason += " (its rounds started past a census to 10^6)";
      result = std::move(past);
    }
  }
  free_thread_caches();
  return result;
}

} // namespace frontier
