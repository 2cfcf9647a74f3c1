// The bound of one order in certified logarithms, past every product cap:
// lemma 8 of docs/frontier.md. For each case m ≡ a modulo the product of
// the primes up to k, the members in decreasing rank get upper bounds of
// log ρ through the members above them (lemma 3, the slack g_ij bounded by
// 1 + (j − i)/X); a member whose bound lies below its residues' ρ needs
// primes above k with ∏ (1 − 1/p) below the quotient. For every group G of
// such members the union of their sets needs ∏ (1 − 1/p) below the product
// of their needs, so it holds more primes than the supply has up to the
// point enough_for finds: its product is at least theirs times one prime
// past the point. The largest member of G is at least the |G|-th root of
// that times their residues' product. The case's value is the best
// group's; the order's bound the least over the cases. Every quantity is an
// MPFR number rounded in the direction that keeps the bound a bound. Cost
// per round: M cases × up to 2^(k−1) groups, each a binary search over the
// supply's points (about 4 ms at k = 7; two or three rounds).
#include "log_bound.hpp"

#include <algorithm>
#include <bit>

namespace frontier {

namespace {

void use_every_exponent() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

// For each residue r modulo M, the primes up to k that divide a member
// x ≡ r: log of their ρ rounded up and down, log of their product rounded
// down (M values of each).
struct ResidueLogs {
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
      rho_up.push_back(log_of_ratio(num, den, MPFR_RNDU));
      rho_down.push_back(log_of_ratio(num, den, MPFR_RNDD));
      product_down.push_back(log_of(product, MPFR_RNDD));
    }
  }
};

struct CaseValue {
  Real log_value;                 // every block of the case ends at or after e^log_value
  std::vector<std::size_t> group; // the members (positions) of the best group
  std::uint64_t primes_to = 0;    // the supply's point that group needs
  bool supply_ended = false;
  bool past_the_points = false; // the point is e^log_primes_to, past 2^62 (lemma 10)
  Real log_primes_to;
  std::uint32_t positions = 0; // the group as a mask of positions
};

// Upper bounds of log(x_{j+1} / x_{i+1}) = log((x_1 + j)/(x_1 + i)) for
// positions j > i, where x_1 ≥ X ≥ e^log_least (lemma 3): the exact
// quotient at X = ⌊e^log_least⌋ while that is small, else log(1 + (j − i)/X)
// with 1/X ≤ e^(−log_least). Indexed [i][j].
std::vector<std::vector<Real>> log_slacks_up(std::size_t k, Real const& log_least) {
  std::vector<std::vector<Real>> slacks(k, std::vector<Real>(k));
  if (mpfr_cmp_ui(log_least.get(), 64) < 0) {
    Real least;
    mpfr_exp(least.get(), log_least.get(), MPFR_RNDD);
    mpz_class x;
    mpfr_get_z(x.get_mpz_t(), least.get(), MPFR_RNDD);
    if (x < 1) x = 1;
    for (std::size_t i = 0; i < k; ++i)
      for (std::size_t j = i + 1; j < k; ++j) slacks[i][j] = log_of_ratio(x + j, x + i, MPFR_RNDU);
    return slacks;
  }
  Real minus, unit;
  mpfr_neg(minus.get(), log_least.get(), MPFR_RNDU); // −λ, so e^(−λ) ≥ 1/X
  mpfr_exp(unit.get(), minus.get(), MPFR_RNDU);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = i + 1; j < k; ++j) {
      Real step;
      mpfr_mul_ui(step.get(), unit.get(), j - i, MPFR_RNDU);
      mpfr_log1p(slacks[i][j].get(), step.get(), MPFR_RNDU);
    }
  return slacks;
}

CaseValue case_value(std::vector<std::size_t> const& order, unsigned long residue, unsigned long modulus,
                     ResidueLogs const& logs, std::vector<std::vector<Real>> const& slacks, LogSupply const& supply,
                     Real const& log_least) {
  std::size_t const k = order.size();
  auto at = [&](std::size_t i) { return (residue + i + 1) % modulus; };
  // Upper bounds of log ρ(x_i), down the ranks, and the needs below 1.
  std::vector<Real> log_rho_up(k);
  std::vector<std::size_t> needy; // positions
  std::vector<Real> needs;        // log of each need, rounded up (negative)
  for (std::size_t s = 0; s < k; ++s) {
    std::size_t const i = order[s];
    Real bound = logs.rho_up[at(i)];
    for (std::size_t t = 0; t < s; ++t) {
      std::size_t const j = order[t];
      Real const through = j > i ? add(log_rho_up[j], slacks[i][j], MPFR_RNDU) : log_rho_up[j];
      if (through < bound) bound = through;
    }
    Real need = subtract(bound, logs.rho_down[at(i)], MPFR_RNDU);
    if (mpfr_sgn(need.get()) < 0) {
      needy.push_back(i);
      needs.push_back(std::move(need));
    }
    log_rho_up[i] = std::move(bound);
  }
  // Every group at once: a group's sums are those of the group without its
  // lowest member plus that member's.
  std::size_t const groups = std::size_t{1} << needy.size();
  std::vector<Real> log_c(groups), log_residues(groups);
  CaseValue best;
  best.log_value = log_least; // the block ends after x_1
  std::size_t best_mask = 0;
  auto consider = [&](std::size_t mask, LogSupplyPoint const& point, bool ended) {
    Real const value = divide(add(log_residues[mask], point.log_beyond, MPFR_RNDD),
                              static_cast<unsigned long>(std::popcount(mask)), MPFR_RNDD);
    if (best.log_value < value) {
      best.log_value = value;
      best_mask = mask;
      best.primes_to = point.x;
      best.supply_ended = ended;
      best.past_the_points = point.past_the_points;
      best.log_primes_to = point.log_x;
    }
  };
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
  for (std::size_t g = 0; g < needy.size(); ++g)
    if (best_mask >> g & 1) {
      best.group.push_back(needy[g]);
      best.positions |= std::uint32_t{1} << needy[g];
    }
  std::sort(best.group.begin(), best.group.end());
  return best;
}

std::string reason_of(CaseValue const& value, unsigned long residue, unsigned long modulus, std::size_t k,
                      std::uint64_t sieved_to) {
  std::string text = "m ≡ " + std::to_string(residue) + " (mod " + std::to_string(modulus) + "): ";
  if (value.group.empty()) return text + "the residues alone allow the order (certified logarithms)";
  for (std::size_t g = 0; g < value.group.size(); ++g) {
    if (g > 0) text += g + 1 == value.group.size() ? " and " : ", ";
    text += 'x';
    text += std::to_string(value.group[g] + 1);
  }
  unsigned long first = k + 1; // the least prime above k
  while (primes_through(first).back() != first) ++first;
  text += value.group.size() == 1 ? " needs" : " together need";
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
    return text + " (certified logarithms; the primes past " + std::to_string(sieved_to) +
           " by Rosser and Schoenfeld's inequalities)";
  }
  text += std::to_string(value.primes_to);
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

} // namespace

LogBound log_pattern_bound(Ranks const& ranks, LogSupply const& supply, mpz_class const& known,
                           bool record_groups) {
  use_every_exponent();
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
  for (unsigned round = 0; round < 64; ++round) {
    std::vector<std::vector<Real>> const slacks = log_slacks_up(k, log_least);
    CaseValue least;
    unsigned long least_residue = 0;
    if (record_groups) result.round_groups.emplace_back(modulus);
    for (unsigned long residue = 0; residue < modulus; ++residue) {
      CaseValue value = case_value(order, residue, modulus, logs, slacks, supply, log_least);
      if (record_groups) result.round_groups.back()[residue] = value.positions;
      if (residue == 0 || value.log_value < least.log_value) {
        least = std::move(value);
        least_residue = residue;
      }
    }
    ++result.rounds;
    if (round > 0 && !(result.log_end < least.log_value)) break; // every round's bound holds; keep the largest
    result.log_end = least.log_value;
    result.reason = reason_of(least, least_residue, modulus, k, supply.to);
    result.supply_ended = least.supply_ended;
    result.residue = least_residue;
    result.group = least.group;
    result.primes_to = least.primes_to;
    result.past_the_points = least.past_the_points;
    result.log_primes_to = least.log_primes_to;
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
  Real tens;
  mpfr_div(tens.get(), result.log_end.get(), log_ten(MPFR_RNDU).get(), MPFR_RNDD);
  decimal_exponent(tens, result);
  free_thread_caches();
  return result;
}

} // namespace frontier
