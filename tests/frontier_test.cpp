// orvane-frontier's search and bounds against plain computations: least
// numbers with a small φ(y)/y found by the search and by plain searches over
// numbers or prime sets; bounds against the first blocks of a plain census;
// the same table on any number of threads; the program's lines and errors.
#include "bounds_table.hpp"
#include "cheapest_sets.hpp"
#include "cores.hpp"
#include "inherited.hpp"
#include "known_cutoffs.hpp"
#include "log_bound.hpp"
#include "number_text.hpp"
#include "pattern_bound.hpp"
#include "primes.hpp"
#include "scaled_number.hpp"
#include "small_census.hpp"
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using frontier::Ranks;

std::vector<std::uint32_t> const& primes() {
  static std::vector<std::uint32_t> const list = frontier::primes_up_to(1000000);
  return list;
}

// The supply in logarithms of the primes above k up to 10^6.
frontier::LogSupply const& log_supply(std::size_t k) {
  static std::map<std::size_t, frontier::LogSupply> supplies;
  auto found = supplies.find(k);
  if (found == supplies.end()) found = supplies.emplace(k, frontier::make_log_supply(k, 1000000, 2)).first;
  return found->second;
}

std::size_t index_of(std::uint32_t p) {
  return static_cast<std::size_t>(std::lower_bound(primes().begin(), primes().end(), p) - primes().begin());
}

// Members with φ/x below 1/2 each, sets of primes from `least` on, disjoint;
// the least largest product, searched exactly (every completing prime alone).
mpz_class least_below_a_half(std::size_t members, std::uint32_t least) {
  frontier::SetProblem problem;
  problem.first_prime = index_of(least);
  problem.merge_completions = false;
  for (std::size_t m = 0; m < members; ++m) {
    frontier::Member member;
    member.ceiling = frontier::Ratio{1, 2};
    problem.members.push_back(member);
  }
  frontier::Cheapest const found = frontier::cheapest_sets({problem}, primes(), 1000000);
  EXPECT_TRUE(found.exact);
  return found.bound;
}

bool below_a_half(mpz_class const& totient_part, mpz_class const& product) { return 2 * totient_part < product; }

// The plain way: every assignment of the primes from `least` up to `largest`
// to one of the members or to none, each member's product at most `limit`.
mpz_class plain_least_below_a_half(std::size_t members, std::uint32_t least, std::uint32_t largest,
                                   mpz_class const& limit) {
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t p : primes())
    if (p >= least && p <= largest) candidates.push_back(p);
  // The products of the candidates from i on, and of their p − 1.
  std::vector<mpz_class> rest_product(candidates.size() + 1, 1), rest_totient(candidates.size() + 1, 1);
  for (std::size_t i = candidates.size(); i-- > 0;) {
    rest_product[i] = rest_product[i + 1] * candidates[i];
    rest_totient[i] = rest_totient[i + 1] * (candidates[i] - 1);
  }
  mpz_class best = limit + 1;
  std::vector<mpz_class> product(members, 1), totient(members, 1);
  std::function<void(std::size_t)> assign = [&](std::size_t i) {
    bool all = true;
    mpz_class largest_product = 0;
    for (std::size_t m = 0; m < members; ++m) {
      all = all && below_a_half(totient[m], product[m]);
      largest_product = std::max(largest_product, product[m]);
    }
    if (largest_product >= best) return;
    if (all) {
      best = largest_product;
      return;
    }
    if (i == candidates.size()) return;
    for (std::size_t m = 0; m < members; ++m) {
      if (below_a_half(totient[m], product[m])) continue;
      // An open set takes a prime at least candidates[i], and all of them
      // together must bring it below a half.
      if (product[m] * candidates[i] >= best) return;
      if (!below_a_half(totient[m] * rest_totient[i], product[m] * rest_product[i])) return;
    }
    for (std::size_t m = 0; m < members; ++m) {
      if (below_a_half(totient[m], product[m])) continue; // a complete set takes no more
      product[m] *= candidates[i];
      totient[m] *= candidates[i] - 1;
      assign(i + 1);
      product[m] /= candidates[i];
      totient[m] /= candidates[i] - 1;
    }
    assign(i + 1);
  };
  assign(0);
  return best;
}

// φ(y) by trial division.
std::uint64_t totient(std::uint64_t y) {
  std::uint64_t result = y;
  for (std::uint64_t p = 2; p * p <= y; ++p) {
    if (y % p != 0) continue;
    while (y % p == 0) y /= p;
    result -= result / p;
  }
  if (y > 1) result -= result / y;
  return result;
}

TEST(LeastProducts, OddNumbersWithTotientBelowHalfAgreeWithPlainSearches) {
  // The least odd y with φ(y) < y/2: by the search, by prime sets, by numbers.
  std::uint64_t y = 1;
  while (2 * totient(y) >= y) y += 2;
  EXPECT_EQ(y, 105u);
  EXPECT_EQ(least_below_a_half(1, 3), 105);
  EXPECT_EQ(plain_least_below_a_half(1, 3, 101, 1000000), 105);

  // The least odd y prime to 3 with φ(y) < y/2 is 5·7·11·13·17·19·23.
  mpz_class const without_three = 5 * 7 * 11 * 13 * 17 * 19 * 23;
  EXPECT_EQ(least_below_a_half(1, 5), without_three);
  EXPECT_EQ(plain_least_below_a_half(1, 5, 101, 100000000), without_three);

  // Two odd members at distance 2 share no prime: the least pair of disjoint
  // sets of odd primes, both with φ/x below 1/2.
  mpz_class const pair = least_below_a_half(2, 3);
  EXPECT_EQ(plain_least_below_a_half(2, 3, 89, pair), pair);
  EXPECT_GT(pair, mpz_class(1000000000000000ul));
}

// The first block of every strict pattern of lengths 2 to 5 that ends by n,
// by a plain census of totients sieved in the test.
std::map<Ranks, std::uint64_t> first_blocks(std::uint64_t n) {
  std::vector<std::uint64_t> phi(n + 1);
  std::iota(phi.begin(), phi.end(), 0);
  for (std::uint64_t p = 2; p <= n; ++p)
    if (phi[p] == p)
      for (std::uint64_t multiple = p; multiple <= n; multiple += p) phi[multiple] -= phi[multiple] / p;
  std::map<Ranks, std::uint64_t> first;
  for (std::size_t k = 2; k <= 5; ++k)
    for (std::uint64_t end = k; end <= n; ++end) {
      Ranks ranks(k, 0);
      bool strict = true;
      for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < k; ++j) {
          std::uint64_t const a = phi[end - k + 1 + i], b = phi[end - k + 1 + j];
          strict = strict && (i == j || a != b);
          ranks[i] += b < a;
        }
      if (strict) first.emplace(ranks, end);
    }
  return first;
}

TEST(PatternBounds, NoBoundPassesAFirstBlock) {
  std::map<Ranks, std::uint64_t> const first = first_blocks(3000000);
  std::size_t compared = 0;
  for (std::size_t k = 2; k <= 5; ++k)
    for (Ranks const& ranks : frontier::patterns_of_length(k)) {
      auto const found = first.find(ranks);
      if (found == first.end()) continue;
      frontier::PatternBound const bound = frontier::pattern_bound(ranks, primes(), 400000);
      ++compared;
      EXPECT_LE(bound.below, found->second) << ::testing::PrintToString(ranks) << ": " << bound.reason;
      // Started just below its first block (as a census that reaches there
      // and saw it nowhere would start it), the bound still allows that block.
      mpz_class const reach = found->second - 1;
      frontier::PatternBound const past =
          frontier::pattern_bound(ranks, primes(), 400000, std::nullopt, nullptr, reach);
      EXPECT_LE(past.below, found->second) << ::testing::PrintToString(ranks) << ": " << past.reason;
      EXPECT_GE(past.below, bound.below);
      EXPECT_GT(past.below, reach);
      // In certified logarithms, from 1 and from that start, neither passes it.
      for (mpz_class const& known : {mpz_class(0), past.below}) {
        frontier::LogBound const log = frontier::log_pattern_bound(ranks, log_supply(k), known);
        mpz_class ten;
        mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(log.power_of_ten));
        EXPECT_LE(ten, found->second) << ::testing::PrintToString(ranks) << ": " << log.reason;
        EXPECT_TRUE(log.log_end <= frontier::log_of(mpz_class(found->second), MPFR_RNDU))
            << ::testing::PrintToString(ranks) << ": " << log.reason;
      }
    }
  EXPECT_EQ(compared, 71u); // every pattern of lengths 2 and 3, 22 of length 4 and 41 of length 5
}

// The supply's sums bound the exact ones from below, by no more than
// rounding, and the point it finds for a ρ has at least that ρ.
TEST(LogBounds, TheSupplyBoundsItsExactSums) {
  for (std::size_t k : {2u, 5u, 7u}) {
    frontier::LogSupply const supply = frontier::make_log_supply(k, 1u << 16, 2);
    mpz_class product = 1, num = 1, den = 1;
    std::size_t point = 1;
    for (std::uint32_t p : primes()) {
      while (point < supply.points.size() && supply.points[point].x < p) {
        frontier::LogSupplyPoint const& at = supply.points[point++];
        frontier::Real const exact_down = frontier::log_of(product, MPFR_RNDD);
        EXPECT_TRUE(at.log_product <= frontier::log_of(product, MPFR_RNDU)) << k << " " << at.x;
        EXPECT_TRUE(at.log_rho <= frontier::log_of_ratio(num, den, MPFR_RNDU)) << k << " " << at.x;
        // within 10^-25 of them
        frontier::Real tolerance;
        mpfr_set_str(tolerance.get(), "1e-25", 10, MPFR_RNDN);
        EXPECT_TRUE(frontier::subtract(exact_down, at.log_product, MPFR_RNDU) <= tolerance) << k << " " << at.x;
        EXPECT_TRUE(frontier::subtract(frontier::log_of_ratio(num, den, MPFR_RNDD), at.log_rho, MPFR_RNDU) <= tolerance)
            << k << " " << at.x;
      }
      if (point == supply.points.size()) break;
      if (p <= k) continue;
      product *= p;
      num *= p - 1;
      den *= p;
    }
    EXPECT_EQ(point, supply.points.size());
    EXPECT_EQ(supply.points.back().x, 65535u); // the last odd number
    // enough_for: its point's exact ρ is at least c, and two points on it is below.
    for (auto [c_num, c_den] : {std::pair{1, 2}, {1, 5}, {1, 10}, {3, 10}, {9, 10}}) {
      if (k >= 5 && c_num * 10 < c_den) continue; // past 2^16 there
      frontier::Real const log_c = frontier::log_of_ratio(c_num, c_den, MPFR_RNDU);
      frontier::LogSupplyPoint const& at = supply.enough_for(log_c);
      mpz_class rho_num = 1, rho_den = 1, next_num = 1, next_den = 1;
      std::uint64_t const next_x = (&at + 2 <= &supply.points.back()) ? (&at + 2)->x : 0;
      for (std::uint32_t p : primes()) {
        if (p <= k) continue;
        if (p <= at.x) {
          rho_num *= p - 1;
          rho_den *= p;
        }
        if (p <= next_x) {
          next_num *= p - 1;
          next_den *= p;
        }
      }
      EXPECT_GE(rho_num * c_den, rho_den * c_num) << k << " " << c_num << "/" << c_den;
      if (next_x > 0) {
        EXPECT_LT(next_num * c_den, next_den * c_num) << k << " " << c_num << "/" << c_den;
      }
      // The exact crossing: ρ through its last prime is at least c, with
      // the next prime below it, and that prime is the one log_beyond adds
      // (where the supply goes on past the point).
      if (&at == &supply.points.back()) continue;
      frontier::LogSupplyPoint const crossed = supply.crossing(at, log_c);
      mpz_class through_num = 1, through_den = 1, through = 1;
      std::uint32_t next_prime = 0;
      for (std::uint32_t p : primes()) {
        if (p <= k) continue;
        if (p > crossed.x) {
          next_prime = p;
          break;
        }
        through_num *= p - 1;
        through_den *= p;
        through *= p;
      }
      EXPECT_GE(through_num * c_den, through_den * c_num) << k << " " << c_num << "/" << c_den;
      EXPECT_TRUE(through_num * (next_prime - 1) * c_den < through_den * next_prime * c_num)
          << k << " " << c_num << "/" << c_den << " crossed at " << crossed.x;
      frontier::Real tolerance;
      mpfr_set_str(tolerance.get(), "1e-25", 10, MPFR_RNDN);
      EXPECT_TRUE(crossed.log_beyond <= frontier::log_of(through * next_prime, MPFR_RNDU));
      EXPECT_TRUE(frontier::subtract(frontier::log_of(through * next_prime, MPFR_RNDD), crossed.log_beyond,
                                     MPFR_RNDU) <= tolerance);
    }
  }
}

// Rounds that stall while the slack is wide start again: past a census to
// 10^6 when no block that ends by it has the order, else (at no nodes) from
// the bound the order inherits from its restrictions. Members whose ρ falls
// below their residues' through a strict relation need one prime each;
// [0, 1, 3, 2] is then bounded by 10^7 against its first end, 37182148,
// and [4, 0, 2, 1, 3, 5] by 10^1125 (the search: 4.43·10^1125).
TEST(LogBounds, StalledRoundsStartAgain) {
  struct Case {
    Ranks ranks;
    std::uint64_t first_end; // by 10^6 (0: none)
    long alone;              // the power of ten of its own rounds
    char const* ends_with;
  };
  for (Case const& c : {Case{{0, 1, 3, 2}, 0, 7, "(its rounds started past a census to 10^6)"},
                        Case{{4, 0, 2, 1, 3, 5}, 0, 1125, "(its rounds started past a census to 10^6)"},
                        Case{{0, 2, 1, 4, 3, 6, 5}, 0, 3498, "(its rounds started past a census to 10^6)"},
                        Case{{0, 4, 3, 5, 2, 6, 1}, 527532, 0, "(certified logarithms)"}}) {
    std::string const name = ::testing::PrintToString(c.ranks);
    EXPECT_EQ(frontier::first_end_to_census_reach(c.ranks), c.first_end) << name;
    frontier::LogBound const alone = frontier::log_pattern_bound(c.ranks, log_supply(c.ranks.size()), 0);
    EXPECT_EQ(alone.power_of_ten, c.alone) << name << ": " << alone.reason;
    EXPECT_TRUE(alone.reason.ends_with(c.ends_with)) << alone.reason;
  }
  frontier::LogBound const strict = frontier::log_pattern_bound({0, 1, 3, 2}, log_supply(4), 0);
  EXPECT_TRUE(strict.log_end <= frontier::log_of(mpz_class(37182148), MPFR_RNDU)) << strict.reason;
  // [0, 4, 3, 5, 2, 6, 1] occurs by 10^6; at no nodes its rounds start from
  // what its restrictions give it.
  Ranks const ranks{0, 4, 3, 5, 2, 6, 1};
  std::map<Ranks, frontier::PatternBound> const shorter =
      frontier::restriction_bounds({ranks}, primes(), 0, {.threads = 2});
  frontier::BoundsTable const table =
      frontier::bounds_table({.patterns = {ranks}, .shorter = &shorter}, primes(), {}, &log_supply(7));
  frontier::PatternBound const& bound = table.bounds.front();
  EXPECT_GT(bound.power_of_ten, 0) << bound.power_reason;
  EXPECT_TRUE(bound.power_reason.ends_with("(its rounds started from the bound inherited from its restrictions)"))
      << bound.power_reason;
}

// A bound in logarithms is the |G|-th root of an integer it names: written
// out, that integer has the bound's number of digits.
TEST(LogBounds, TheExponentAgreesWithTheExactInteger) {
  for (Ranks const& ranks : {Ranks{1, 0, 2, 4, 3}, Ranks{3, 4, 2, 0, 1}, Ranks{0, 2, 5, 3, 1, 4}}) {
    std::size_t const k = ranks.size();
    frontier::LogBound const log = frontier::log_pattern_bound(ranks, log_supply(k), 0);
    ASSERT_FALSE(log.group.empty()) << log.reason;
    EXPECT_FALSE(log.supply_ended);
    // Its members' primes up to k, the primes from k to primes_to, and one
    // more for the group and for each member that needs one more.
    mpz_class product = 1;
    for (std::size_t i : log.group)
      for (unsigned long p : {2ul, 3ul, 5ul, 7ul})
        if (p <= k && (log.residue + i + 1) % p == 0) product *= p;
    std::size_t more = 1 + log.one_more.size();
    for (std::uint32_t p : primes()) {
      if (p <= k) continue;
      if (p > log.primes_to) {
        if (more == 0) break;
        --more;
      }
      product *= p;
    }
    mpz_class root;
    mpz_root(root.get_mpz_t(), product.get_mpz_t(), log.group.size());
    EXPECT_EQ(root.get_str().size(), static_cast<std::size_t>(log.power_of_ten) + 1) << log.reason;
    EXPECT_TRUE(log.log_end <= frontier::log_of(mpz_class(root + 1), MPFR_RNDU)) << log.reason;
    EXPECT_GE(log.power_of_ten, 50) << log.reason;
  }
}

// With what they inherit from their restrictions (searched) and their
// bounds in logarithms (their own searches cut to the roots), no bound of
// length 5 passes a first block, and none is below its first four members'
// bound + 1 or its last four's.
TEST(PatternBounds, InheritedBoundsHoldAndPassTheirRestrictions) {
  std::map<Ranks, std::uint64_t> const first = first_blocks(3000000);
  std::vector<Ranks> const patterns = frontier::patterns_of_length(5);
  std::map<Ranks, frontier::PatternBound> const shorter =
      frontier::restriction_bounds(patterns, primes(), 20000, {.threads = 2});
  EXPECT_EQ(shorter.size(), 24u);
  frontier::BoundsTable const table =
      frontier::bounds_table({.patterns = patterns, .shorter = &shorter}, primes(), {.threads = 2}, &log_supply(5));
  std::size_t inherited = 0;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    frontier::PatternBound const& bound = table.bounds[i];
    std::string const name = ::testing::PrintToString(patterns[i]) + ": " + bound.reason;
    mpz_class effective = bound.below;
    if (frontier::power_passes(bound))
      mpz_ui_pow_ui(effective.get_mpz_t(), 10, static_cast<unsigned long>(bound.power_of_ten));
    std::vector<Ranks> const parts = frontier::restrictions(patterns[i]);
    EXPECT_GE(effective, shorter.at(parts[0]).below + 1) << name;
    EXPECT_GE(effective, shorter.at(parts[1]).below) << name;
    inherited += bound.reason.starts_with("inherited from its ");
    auto const found = first.find(patterns[i]);
    if (found != first.end()) {
      EXPECT_LE(effective, found->second) << name;
    }
  }
  EXPECT_GT(inherited, 0u);
  EXPECT_EQ(frontier::restriction(Ranks{3, 0, 4, 1, 2}, 1, 3), (Ranks{0, 2, 1}));
}

// At length 7 lemma 8 comes first: an order whose bound in logarithms
// passes 2^32768, the largest product a walk of the search follows, is not
// searched and keeps lemma 8's bound, as without a search; an order below
// it is searched, and its bound is at least the one without a search.
TEST(PatternBounds, PastTheSearchsWalksLemmaEightStandsAlone) {
  std::vector<Ranks> const patterns = {Ranks{0, 1, 2, 3, 4, 5, 6}, Ranks{0, 2, 3, 1, 5, 4, 6}};
  frontier::BoundsTable const searched =
      frontier::bounds_table({.patterns = patterns, .node_limit = 200}, primes(), {.threads = 2}, &log_supply(7));
  frontier::BoundsTable const unsearched =
      frontier::bounds_table({.patterns = patterns}, primes(), {.threads = 2}, &log_supply(7));
  frontier::PatternBound const& far = searched.bounds[0];
  EXPECT_EQ(far.reason, "not searched: its bound in logarithms passes 2^32768, the largest product a walk of the "
                        "search follows");
  EXPECT_EQ(far.power_of_ten, 102741);
  EXPECT_EQ(far.power_of_ten, unsearched.bounds[0].power_of_ten);
  EXPECT_EQ(far.power_reason, unsearched.bounds[0].power_reason);
  frontier::PatternBound const& near = searched.bounds[1];
  EXPECT_TRUE(near.reason.ends_with("(search cut short after 200 nodes)")) << near.reason;
  EXPECT_LT(near.power_of_ten, 9865);
  EXPECT_GE(near.power_of_ten, unsearched.bounds[1].power_of_ten);
  EXPECT_GT(near.below, unsearched.bounds[1].below);
}

// Keys bound every family below their node but need not grow down the tree:
// the search of [0, 5, 1, 2, 4, 3] passes a least open key of 1268393623316649
// and ends at a family worth 1129920202385065. Its bound is the larger, never
// below a search cut short after a node.
TEST(PatternBounds, ASearchToItsEndKeepsTheLeastOpenKeyItPassed) {
  Ranks const ranks = {0, 5, 1, 2, 4, 3};
  frontier::PatternBound const searched = frontier::pattern_bound(ranks, primes(), 400000);
  frontier::PatternBound const cut = frontier::pattern_bound(ranks, primes(), 1);
  EXPECT_TRUE(searched.exact);
  EXPECT_EQ(searched.below, mpz_class("1268393623316649"));
  EXPECT_GE(searched.below, cut.below);
  EXPECT_TRUE(searched.reason.ends_with(
      "(a family worth 1129920202385065; the least open key the search passed, which no family is below, is more)"))
      << searched.reason;
}

// A search whose least open key stops growing ends there, not at the node
// limit, and says so; the next round starts from its bound, which takes
// this order from 10^38 (one search, cut short) past 10^1125.
TEST(PatternBounds, StalledSearchesEndEarlyAndTheRoundsGoOn) {
  Ranks const ranks = {0, 1, 3, 4, 5, 2};
  frontier::PatternBound const bound = frontier::pattern_bound(ranks, primes(), 400000);
  EXPECT_FALSE(bound.exact);
  EXPECT_GT(bound.rounds, 1u);
  EXPECT_LT(bound.nodes, 400000u / 4);
  EXPECT_TRUE(bound.reason.ends_with("(search stalled after 4096 nodes: no progress in the last 4096)"))
      << bound.reason;
  EXPECT_GT(bound.below, mpz_class("1" + std::string(1125, '0')));
  frontier::PatternBound const cut = frontier::pattern_bound(ranks, primes(), 2000);
  EXPECT_TRUE(cut.reason.ends_with("(search cut short after 2000 nodes)")) << cut.reason;
  EXPECT_LE(cut.below, bound.below);
}

// A reason names the small primes of its own case: in "x_i below x_j takes
// 3·5·11·(p ≥ 13)" the primes up to k are those dividing m + i for the
// residue it names, also when only the residues of one class mod 6 are
// searched (the cases are then not indexed by their residues).
TEST(PatternBounds, AReasonsSmallPrimesAreThoseOfItsResidue) {
  for (Ranks const& ranks : {Ranks{4, 3, 2, 1, 0}, Ranks{2, 0, 1, 4, 3}})
    for (unsigned alignment = 0; alignment < 6; ++alignment) {
      frontier::PatternBound const bound = frontier::pattern_bound(ranks, primes(), 100, alignment);
      std::string const& reason = bound.reason;
      ASSERT_TRUE(reason.starts_with("m ≡ ")) << reason;
      unsigned long const residue = std::stoul(reason.substr(std::string("m ≡ ").size()));
      EXPECT_EQ(residue % 6, alignment) << reason;
      for (std::size_t at = reason.find(" takes "); at != std::string::npos; at = reason.find(" takes ", at + 1)) {
        std::size_t const x = reason.rfind('x', reason.rfind(" below ", at)) + 1;
        unsigned long const i = std::stoul(reason.substr(x));
        // The small primes come first, as one product; the others are past k.
        unsigned long small = 1, expected = 1;
        if (std::isdigit(static_cast<unsigned char>(reason[at + 7]))) {
          unsigned long const first = std::stoul(reason.substr(at + 7));
          if (std::gcd(first, frontier::case_modulus(ranks.size())) > 1) small = first;
        }
        for (unsigned long p : frontier::primes_through(ranks.size()))
          if ((residue + i) % p == 0) expected *= p;
        EXPECT_EQ(small, expected) << reason;
      }
    }
}

TEST(PatternBounds, TheTableIsTheSameOnAnyNumberOfThreads) {
  frontier::BoundsTable const one =
      frontier::bounds_table({.patterns = frontier::patterns_of_length(4), .node_limit = 400000}, primes());
  frontier::BoundsTable const three = frontier::bounds_table(
      {.patterns = frontier::patterns_of_length(4), .node_limit = 400000}, primes(), {.threads = 3});
  ASSERT_EQ(one.bounds.size(), 24u);
  for (std::size_t i = 0; i < one.bounds.size(); ++i) {
    EXPECT_EQ(one.bounds[i].below, three.bounds[i].below);
    EXPECT_EQ(one.bounds[i].reason, three.bounds[i].reason);
  }
  EXPECT_EQ(one.cutoff_at_least, three.cutoff_at_least);
}

} // namespace

namespace {

test_support::ProgramResult frontier_program(std::vector<std::string> const& arguments) {
  return test_support::run_program(FRONTIER_PATH, "orvane-frontier", arguments, {});
}

std::string const try_help = "For more information, try '--help'.\n";

TEST(FrontierCli, LinesJsonAndUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
  } const cases[] = {
      {{"--bounds", "2"},
       "[0, 1] none below 3: m ≡ 1 (mod 2): the residues alone allow the order\n"
       "[1, 0] none below 2: m ≡ 0 (mod 2): the residues alone allow the order\n"
       "the first cutoff of length 2 is at least 3\n",
       "",
       0},
      {{"--pattern", "[2,1,0]", "--json"},
       "{\"length\": 3, \"patterns\": [{\"ranks\": [2, 1, 0], \"below\": \"105\", \"reason\": \"m ≡ 0 (mod 6): x3 "
       "below "
       "x2 takes 3·5·(p ≥ 7)\"}], \"cutoff_at_least\": null}\n",
       "",
       0},
      {{},
       "",
       "orvane-frontier: error: say what to do: one of --bounds K, --pattern P, --witness P, --witnesses K, "
       "--bracket K, --cutoff K, --upper P|K, --lower P|K, --check FILE or --at N\n" +
           try_help,
       2},
      {{"--bounds", "9"}, "", "orvane-frontier: error: invalid length '9': K must be 2 to 8\n" + try_help, 2},
      // A search below the order's own proven bound is not run.
      {{"--witness", "[2, 1, 0]", "--below", "100"},
       "[2, 1, 0]: no block ends below 100: none ends below 105 (m ≡ 0 (mod 6): the root keys of its cases (search "
       "cut short after 0 nodes)); nothing to search\n",
       "",
       1},
      {{"--pattern", "[0, 0]"},
       "",
       "orvane-frontier: error: invalid pattern '[0, 0]': the ranks must be 0 to its length less one, each once\n" +
           try_help,
       2},
      {{"--pattern", "4 3 2"},
       "",
       "orvane-frontier: error: invalid pattern '4 3 2': write it as [r0, r1, ...]\n" + try_help,
       2},
      {{"--bounds", "3", "--pattern", "[1, 0]"},
       "",
       "orvane-frontier: error: only one of --bounds K, --pattern P, --witness P, --witnesses K, "
       "--bracket K, --cutoff K, --upper P|K, --lower P|K, --check FILE or --at N\n" +
           try_help,
       2},
      {{"--bounds", "3", "--seconds", "5", "--below", "1e9", "--seconds", "6"},
       "",
       "orvane-frontier: error: --seconds and --below do nothing with --bounds K\n" + try_help,
       2},
      {{"--check", "c.json", "--json"},
       "",
       "orvane-frontier: error: --json does nothing with --check FILE\n" + try_help,
       2},
      {{"--at", "1e9", "-t", "2"}, "", "orvane-frontier: error: --threads does nothing with --at N\n" + try_help, 2},
      {{"--witness", "[1, 0]", "--below", "2.5e0"},
       "",
       "orvane-frontier: error: invalid --below '2.5e0': not a whole number\n" + try_help,
       2},
      {{"--at", "5-10"}, "", "orvane-frontier: error: invalid --at '5-10': negative\n" + try_help, 2},
      {{"--at", "-5"}, "", "orvane-frontier: error: invalid --at '-5': negative\n" + try_help, 2},
      {{"--at", "10**30"},
       "",
       "orvane-frontier: error: invalid --at '10**30': not a number (a power is written 10^30, not 10**30)\n" +
           try_help,
       2},
      {{"--witness", "[1, 0, 2, 4, 3]", "--below", "10^30000"},
       "",
       "orvane-frontier: error: invalid --below '10^30000': larger than 10^20000\n" + try_help,
       2},
      {{"--lower", "8"},
       "",
       "orvane-frontier: error: invalid length '8': K must be 9 to 2^62 (4611686018427387904)\n" + try_help,
       2},
      {{"--lower", "[1, 0]"},
       "",
       "orvane-frontier: error: --lower P takes orders of length 9 to 12; shorter ones are bounded by --pattern P\n" +
           try_help,
       2},
      {{"--lower", "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]"},
       "",
       "orvane-frontier: error: invalid pattern '[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]': its length must be 2 to "
       "12\n" +
           try_help,
       2},
      {{"--lower", "15", "--nodes", "5"},
       "",
       "orvane-frontier: error: --nodes does nothing with --lower P|K\n" + try_help,
       2},
      {{"--check", "/"}, "", "orvane-frontier: error: cannot read '/': Is a directory\n", 1},
      {{"--check", "/no/such/certificate.json"},
       "",
       "orvane-frontier: error: cannot read '/no/such/certificate.json': No such file or directory\n",
       1},
      {{"--at", "1e9x"}, "", "orvane-frontier: error: invalid --at '1e9x': not a number\n" + try_help, 2},
      {{"--bounds", "3", "--threads", "0"},
       "",
       "orvane-frontier: error: --threads needs a number of threads from 1 to 1024\n" + try_help,
       2},
  };
  for (Case const& c : cases) {
    test_support::ProgramResult const got = frontier_program(c.arguments);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.status, c.status);
  }
}

// SIGINT during --bounds: every pattern done is printed (those after a search
// still under way too), and it says how many.
TEST(FrontierCli, AStopSignalDuringBoundsLosesNoLine) {
  test_support::RunOptions run;
  run.interrupt_after_ms = 2000;
  test_support::ProgramResult const got = test_support::run_program(
      FRONTIER_PATH, "orvane-frontier", {"--bounds", "6", "--nodes", "20000", "-t", "2"}, run);
  EXPECT_EQ(got.status, 130);
  std::size_t const lines = static_cast<std::size_t>(std::count(got.out.begin(), got.out.end(), '\n'));
  EXPECT_EQ(got.err, "orvane-frontier: interrupted by SIGINT: " + std::to_string(lines) + " of 720 patterns done\n");
}

// --cutoff says up front which lengths it has decided, and a stop signal
// ends it with a word on what it was doing.
TEST(FrontierCli, CutoffSaysWhatItCanProveAndStopsWithAWord) {
  test_support::RunOptions run;
  run.interrupt_after_ms = 1500;
  test_support::ProgramResult const got =
      test_support::run_program(FRONTIER_PATH, "orvane-frontier", {"--cutoff", "6", "--seconds", "1"}, run);
  EXPECT_EQ(got.status, 130);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err,
            "orvane-frontier: note: --cutoff has proven the first cutoffs of lengths 2 to 5 only; at length 6 its "
            "costly orders' witnesses lie past any list of anchors, so this run is expected to end with a bracket "
            "(--bracket 6 gives one sooner)\n"
            "orvane-frontier: note: searching 720 orders for a witness, up to 1 s each: up to about 12 min; --known "
            "FILE gives the witnesses found before; --status shows progress\n"
            "orvane-frontier: interrupted by SIGINT: no cutoff proven (the witness searches were under way)\n");
}

// A run of --bounds with a journal prints what a run without one prints,
// and a run given the journal again, cut anywhere (even mid-line), takes
// the bounds in it and bounds the rest; a journal of another run is refused.
TEST(FrontierCli, BoundsResumeFromTheirJournal) {
  test_support::TempDir const dir;
  std::string const plain = frontier_program({"--bounds", "3"}).out;
  std::string const journal = dir.path() + "/bounds-3.jsonl";
  test_support::ProgramResult const first = frontier_program({"--bounds", "3", "--resume", journal});
  EXPECT_EQ(first.out, plain);
  EXPECT_EQ(first.status, 0);
  auto read = [](std::string const& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::string const whole = read(journal);
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 7);
  EXPECT_TRUE(whole.starts_with("{\"length\": 3, \"nodes\": 400000, \"census_to\": \"0\"}\n"));
  for (std::size_t lines : {1u, 4u, 7u}) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < lines; ++i) cut = whole.find('\n', cut) + 1;
    std::string const torn = dir.write("torn.jsonl", whole.substr(0, cut) + "{\"ranks\": [1, 0");
    test_support::ProgramResult const again = frontier_program({"--bounds", "3", "--resume", torn, "--json"});
    EXPECT_EQ(again.out, frontier_program({"--bounds", "3", "--json"}).out) << lines;
    std::string const after = read(torn);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 7) << lines;
    EXPECT_EQ(after.substr(0, cut), whole.substr(0, cut)) << lines;
  }
  struct Case {
    std::string text, err;
  } const refused[] = {
      {"{\"length\": 3, \"nodes\": 20000, \"census_to\": \"0\"}\n",
       "is not the journal of this run (its first line must be {\"length\": 3, \"nodes\": 400000, \"census_to\": "
       "\"0\"})"},
      {whole.substr(0, whole.find('\n') + 1) + "{\"ranks\": [0, 1], \"below\": \"5\", \"reason\": \"\"}\n",
       "line 2: a line needs \"ranks\" (a pattern of the run's length), \"below\" and \"reason\""},
      // A bound in logarithms only where runs make them, and within every reader's limit.
      {whole.substr(0, whole.find('\n') + 1) +
           "{\"ranks\": [0, 1, 2], \"below\": \"5\", \"reason\": \"\", \"power_of_ten\": 100, "
           "\"power_reason\": \"\"}\n",
       "line 2: \"power_of_ten\" needs a whole number from 1 to 1000000000000000 and \"power_reason\", and a "
       "length of 7 or more"},
      // A forged largest bound would be printed as the lower end: it is bounded again first.
      {whole.substr(0, whole.find('\n') + 1) + "{\"ranks\": [0, 1, 2], \"below\": \"1" + std::string(100, '0') +
           "\", \"reason\": \"forged\"}\n",
       "its bound of [0, 1, 2] (1.000·10^100) is not the one this run proves (106), so it was not written by such a "
       "run"},
  };
  for (Case const& c : refused) {
    std::string const path = dir.write("other.jsonl", c.text);
    test_support::ProgramResult const got = frontier_program({"--bounds", "3", "--resume", path});
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "orvane-frontier: error: '" + path + "'" +
                           (c.err.starts_with("line")  ? ", "
                            : c.err.starts_with("its") ? ": "
                                                       : " ") +
                           c.err + "\n");
    EXPECT_EQ(got.status, 1);
  }
  EXPECT_EQ(frontier_program({"--pattern", "[0, 1]", "--resume", journal}).status, 2);
}

// The default thread count is the processors this process may run on (its
// affinity mask, as taskset sets it), not every processor of the machine.
TEST(FrontierThreads, TheDefaultCountFollowsTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  std::size_t first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  unsigned const under_one = frontier::usable_cores();
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(under_one, 1u);
  EXPECT_EQ(frontier::usable_cores(), static_cast<unsigned>(CPU_COUNT(&all)));
}

// Numbers as mantissa·10^exponent + offset compare as their values do:
// every pair of a grid small enough to write out (the comparison takes its
// logarithms' path wherever the power dominates the offset), and pairs a
// unit apart at powers too large to write out.
TEST(ScaledNumbers, CompareAsTheirValuesDo) {
  std::vector<frontier::ScaledNumber> grid;
  for (long mantissa : {0l, 1l, 7l, 10l, 99l, 12345l})
    for (long exponent : {0l, 1l, 3l, 9l, 30l})
      for (long offset : {-1000l, -1l, 0l, 1l, 999l, 1000000l}) {
        frontier::ScaledNumber n{mantissa, exponent, offset};
        mpz_class value;
        mpz_ui_pow_ui(value.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
        if (mantissa * value + offset >= 0) grid.push_back(n);
      }
  auto value_of = [](frontier::ScaledNumber const& n) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(n.exponent));
    return mpz_class(n.mantissa * power + n.offset);
  };
  for (auto const& a : grid)
    for (auto const& b : grid) {
      int const exact = cmp(value_of(a), value_of(b));
      ASSERT_EQ(frontier::compare(a, b), exact < 0   ? -1
                                         : exact > 0 ? 1
                                                     : 0)
          << a.mantissa << "e" << a.exponent << "+" << a.offset << " against " << b.mantissa << "e" << b.exponent << "+"
          << b.offset;
    }
  long const p = 200505154;
  mpz_class ten_thousand_digits;
  mpz_ui_pow_ui(ten_thousand_digits.get_mpz_t(), 10, 10000);
  struct Case {
    frontier::ScaledNumber a, b;
    int expected;
  } const cases[] = {
      {{1, p, -1}, {1, p, 0}, -1},
      {{1, p, 1}, {1, p, 0}, 1},
      {{10, p - 1, 0}, {1, p, 0}, 0},
      {{9999, p - 4, 0}, {1, p, -1}, -1},
      {{2, p, -ten_thousand_digits}, {1, p, ten_thousand_digits}, 1},
      {{1, p, ten_thousand_digits}, {1, p + 1, -ten_thousand_digits}, -1},
      {{1, 1000000000000000, 0}, {1, 999999999999999, 0}, 1},
      {{ten_thousand_digits + 1, p, 0}, {ten_thousand_digits, p, 5}, 1},
      // A number written out (an int from Python) beside a power.
      {{mpz_class(ten_thousand_digits - 1), 0, 0}, {1, 10000, 0}, -1},
      {{ten_thousand_digits, 0, 0}, {1, 10000, 0}, 0},
      {{mpz_class(ten_thousand_digits + 1), 0, 0}, {1, 10000, 0}, 1},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(frontier::compare(c.a, c.b), c.expected) << c.a.exponent << " against " << c.b.exponent;
    EXPECT_EQ(frontier::compare(c.b, c.a), -c.expected) << c.b.exponent << " against " << c.a.exponent;
  }
}

// A short figure is still a bound: a lower end cut, an upper end rounded up.
TEST(ScaledNumbers, ShortUpperEndsAreRoundedUp) {
  auto ten_to = [](unsigned long e) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, e);
    return p;
  };
  struct Case {
    mpz_class n;
    std::string cut, up;
  } const cases[] = {
      {ten_to(61), "1.000·10^61", "1.000·10^61"},
      {ten_to(61) + 1, "1.000·10^61", "1.001·10^61"},
      {ten_to(62) - 1, "9.999·10^61", "1.000·10^62"},
      {mpz_class(19424) * ten_to(3490), "1.942·10^3494", "1.943·10^3494"},
      {mpz_class(1942) * ten_to(3491), "1.942·10^3494", "1.942·10^3494"},
      {ten_to(59), ten_to(59).get_str(), ten_to(59).get_str()}, // 60 digits are written out
  };
  for (Case const& c : cases) {
    EXPECT_EQ(frontier::short_number(c.n), c.cut);
    EXPECT_EQ(frontier::short_number_up(c.n), c.up);
  }
}

// Sums and differences past 20000 digits are read term by term, exactly: a
// power's exponent ends with its digits or its parenthesis.
TEST(ScaledNumbers, SumsOfPowersAreReadExactly) {
  struct Case {
    std::string text, read;
  } const cases[] = {
      {"2*10^200505154-1", "2·10^200505154-1"},
      {"10^200505153+1", "10^200505153+1"},
      {"5e200505154-5", "5·10^200505154-5"},
      {"10^200505154-10^200505153", "9·10^200505153"},
      {"1e5+10^(10^6)", "10^1000000+100000"},
      {"2*10^(2e8+505154)", "2·10^200505154"},
      {"9.999·10^200505153", "9.999·10^200505153"},
      {"1.5e20001", "1.5·10^20001"},
      {"10^(10^15)+1", "10^1000000000000000+1"},
      {"10^(3)", "1000"},
      {"10^30000-10^30000+5", "5"},
      {"10^30000-10^30000", "0"},
      {"10^20001-10^20001-1", "negative"},
      {"5-10^30000", "negative"},
      {"10^200505154-10^30000", "a sum of powers of ten more than 40000 places apart"},
      {"10^(10^15+1)", "larger than 10^1000000000000000"},
      {"2^70000", "larger than 10^20000"},
      {"10^-5", "not a number"},
      {"10^(10^6", "not a number"},
      {"1.2345e20001", "1.2345·10^20001"},
      {"1.5e-3", "not a whole number"},
  };
  for (Case const& c : cases) {
    auto const read = frontier::read_scaled_number_text(c.text);
    auto const* n = std::get_if<frontier::ScaledNumber>(&read);
    EXPECT_EQ(n ? frontier::exact_number_text(*n) : std::get<std::string>(read), c.read) << c.text;
  }
}

// F(n) from the known cutoffs: the census's F wherever it can count, the
// certificate's cutoff either side, and never more than is proven.
TEST(FrontierAt, AgreesWithTheCensusAndTheCertificate) {
  for (std::string const n : {"0", "1", "5", "6", "314", "315", "1e6", "185910724", "185910725", "2e8"}) {
    std::string const census = test_support::run_program(ORVANE_PATH, "orvane", {"--json", n}, {}).out;
    std::string const f = census.substr(census.find("\"f\": ") + 5,
                                        census.find(',', census.find("\"f\": ")) - census.find("\"f\": ") - 5);
    std::string const at = frontier_program({"--at", n, "--json"}).out;
    EXPECT_NE(at.find("\"f\": " + f + ", \"f_at_least\": " + f + ", \"f_at_most\": " + f + ","), std::string::npos)
        << n << ": " << at;
  }
  mpz_class const fifth = frontier::known_cutoffs().at(4).at_least;
  std::string const c5 = fifth.get_str();
  std::string const c4 = "  c4 = 185910725: census\n";
  std::string const c5_line = "  c5 = " + c5 + ": certificate cutoff-5.json\n";
  std::string const c4_and_c5 = "\n" + c4 + c5_line;
  frontier::KnownCutoff const& sixth = frontier::known_cutoffs().at(5);
  // Past 60 digits a line shows four digits and the exponent, a lower end
  // cut and an upper end rounded up (--json has them whole).
  ASSERT_EQ(sixth.at_least.get_str().substr(0, 5) + "/" + std::to_string(sixth.at_least.get_str().size()),
            "44311/1126");
  ASSERT_EQ(sixth.at_most->get_str().substr(0, 5) + "/" + std::to_string(sixth.at_most->get_str().size()),
            "19424/3495");
  std::string const l6 = "  c6 ≥ 4.431·10^1125: proven bound of [0, 2, 5, 3, 1, 4]\n"
                         "  c6 ≤ 1.943·10^3494: certified block of [5, 3, 1, 4, 0, 2] in witnesses-6.json\n";
  std::string const c5_and_l6 = "\n" + c5_line + l6;
  frontier::KnownCutoff const& seventh = frontier::known_cutoffs().at(6);
  ASSERT_EQ(seventh.at_least.get_str().substr(0, 4) + "/" + std::to_string(seventh.at_least.get_str().size()),
            "1005/4935");
  EXPECT_GT(seventh.at_least, *sixth.at_most); // so F(n) = 6 between them, and on to the power below
  ASSERT_EQ(seventh.at_least_power_of_ten, 200541767);
  std::string const l6_and_l7 =
      "\n" + l6 +
      "  c7 ≥ 10^200541767: proven bound of [0, 1, 3, 2, 4, 6, 5] in certified logarithms\n"
      "  c7 ≤ 10^10090116533: Brun's pure sieve, the largest of every order's upper ends ([0, 1, 3, 2, 4, 6, 5]'s) in "
      "upper-7.json\n";
  std::string const l8 =
      "  c8 ≥ 10^6508491574986: proven bound of [0, 1, 5, 7, 6, 2, 4, 3] in certified logarithms (past "
      "2^32 by Rosser and Schoenfeld's inequalities)\n"
      "  c8 ≤ 10^553285824944931: Brun's pure sieve, the largest of every order's upper ends ([0, 1, 2, 4, 6, 7, 5, "
      "3]'s) in upper-8.json\n";
  std::string const l9 = "  c9 ≥ 10^14484193034422123279: proven bound of [0, 1, 6, 8, 7, 3, 5, 4, 2] in certified "
                         "logarithms (past 2^32 by Rosser and Schoenfeld's inequalities)\n"
                         "  c9: no upper end known (no block of every order of length 9 is known)\n";
  std::string const l10 = "  c10 ≥ 10^(2.689·10^39): proven bound of [6, 0, 1, 7, 9, 8, 3, 5, 4, 2] in certified "
                          "logarithms (past 2^32 by Rosser and Schoenfeld's inequalities)\n"
                          "  c10: no upper end known (no block of every order of length 10 is known)\n";
  std::string const l7 = "\n" + l6_and_l7.substr(l6_and_l7.find("  c7")) + l8;
  std::string const l8_and_l9 = "\n" + l8 + l9;
  mpz_class const beyond = sixth.at_least * 10;
  std::string const u6 = sixth.at_most->get_str();
  struct Case {
    std::string n, out;
  } const cases[] = {
      {"10^30", "F(10^30) = 4" + c4_and_c5},
      {mpz_class(fifth - 1).get_str(), "F(" + mpz_class(fifth - 1).get_str() + ") = 4" + c4_and_c5},
      {c5, "F(" + c5 + ") = 5" + c5_and_l6},
      {"10^100", "F(10^100) = 5" + c5_and_l6},
      {beyond.get_str(),
       "F(" + beyond.get_str() + ") is 5 or 6" + c5_and_l6 + l6_and_l7.substr(l6_and_l7.find("  c7"))},
      {mpz_class(*sixth.at_most - 1).get_str(), "F(" + mpz_class(*sixth.at_most - 1).get_str() + ") is 5 or 6" +
                                                    c5_and_l6 + l6_and_l7.substr(l6_and_l7.find("  c7"))},
      {u6, "F(" + u6 + ") = 6" + l6_and_l7},
      {"10^4900", "F(10^4900) = 6" + l6_and_l7},
      {mpz_class(seventh.at_least - 1).get_str(),
       "F(" + mpz_class(seventh.at_least - 1).get_str() + ") = 6" + l6_and_l7},
      {seventh.at_least.get_str(), "F(" + seventh.at_least.get_str() + ") = 6" + l6_and_l7},
      {"10^5000", "F(10^5000) = 6" + l6_and_l7},
      // Past 20000 digits, as read, either side of the lower end.
      {"10^(10^6)", "F(10^1000000) = 6" + l6_and_l7},
      {"9.999·10^200541766", "F(9.999·10^200541766) = 6" + l6_and_l7},
      {"10^200541767", "F(10^200541767) is 6 or 7" + l6_and_l7 + l8},
      {"2*10^(2e8+541767)", "F(2·10^200541767) is 6 or 7" + l6_and_l7 + l8},
      // Either side of c7's upper end by the sieve (F(n) ≥ 7 from it on) and of c8's lower end.
      {"10^(10^10)", "F(10^10000000000) is 6 or 7" + l6_and_l7 + l8},
      {"10^10090116533-1", "F(10^10090116533-1) is 6 or 7" + l6_and_l7 + l8},
      {"10^10090116533", "F(10^10090116533) = 7" + l7},
      {"10^6508491574986-1", "F(10^6508491574986-1) = 7" + l7},
      {"10^6508491574986", "F(10^6508491574986) is 7 or 8" + l7 + l9},
      // Either side of c8's upper end by the sieve, and past it in towers of tens.
      {"10^553285824944931-1", "F(10^553285824944931-1) is 7 or 8" + l7 + l9},
      {"10^553285824944931", "F(10^553285824944931) = 8" + l8_and_l9},
      {"10^(10^15)", "F(10^1000000000000000) = 8" + l8_and_l9},
      {"10^(10^16)", "F(10^10000000000000000) = 8" + l8_and_l9},
      {"10^(1.5·10^20)", "F(10^150000000000000000000) is 8 or 9" + l8_and_l9 + l10},
      {"10^(2.689·10^39)", "F(10^(2.689·10^39)) is 8 or 9" + l8_and_l9 + l10},
      {"10^(2.690·10^39)", "F(10^(2.69·10^39)) is from 8 to 10" + l8_and_l9 +
                               "  c11 ≥ 10^(4.856·10^59): proven bound of [0, 7, 1, 2, 8, 10, 9, 4, 6, 5, 3] in "
                               "certified logarithms (past 2^32 by Rosser and Schoenfeld's inequalities)\n"
                               "  c11: no upper end known (no block of every order of length 11 is known)\n"},
      // Past length 12's lower end lemma 11 bounds F(n) at every n it is evaluated for.
      {"10^(10^(10^3))", "F(10^(10^1000)) is from 8 to 30" + l8_and_l9 +
                             "  c31 ≥ 10^(4.186·10^1243): lemma 11, the increasing order of length 31 (its 15 odd "
                             "members below an even one)\n"},
      {"10^(10^(10^(10^(10^6))))", "F(10^(10^(10^(10^1000000)))) is at least 8 and below 5 log log log of it" +
                                       l8_and_l9 +
                                       "  c_k > e^(e^(e^(k/5))) for every k ≥ 15: lemma 11's corollary (past every "
                                       "length it is evaluated for, to 2^62)\n"},
      // An offset beside a power is part of the number, not of its exponent.
      {"2*10^200541767-1", "F(2·10^200541767-1) is 6 or 7" + l6_and_l7 + l8},
      {"10^200541767-1", "F(10^200541767-1) = 6" + l6_and_l7},
      {"10^200541766+1", "F(10^200541766+1) = 6" + l6_and_l7},
      {"5e200541767-5", "F(5·10^200541767-5) is 6 or 7" + l6_and_l7 + l8},
      {"0", "F(0) = 0\n  c1 = 1: census\n"},
      {"2^2+1", "F(2^2+1) = 1\n  c1 = 1: census\n  c2 = 6: census\n"},
      // The form a line of text shows a number in is read back.
      {"4.431·10^1125", "F(4.431·10^1125) = 5" + c5_and_l6},
  };
  for (Case const& c : cases) {
    test_support::ProgramResult const got = frontier_program({"--at", c.n});
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
  }
  for (std::string const n : {"10^(10^(x))", "10^(x)", "3^(10^6)", "10^-5", "10^(2^(10^6))"})
    EXPECT_EQ(frontier_program({"--at", n}).status, 2) << n;
  EXPECT_EQ(frontier_program({"--at", "10^(10^6)", "--json"}).out.substr(0, 59),
            "{\"n\": \"10^1000000\", \"f\": 6, \"f_at_least\": 6, \"f_at_most\": 6");
  EXPECT_TRUE(frontier_program({"--at", "2*10^200541767-1", "--json"})
                  .out.starts_with("{\"n\": \"2·10^200541767-1\", \"f\": null, \"f_at_least\": 6, \"f_at_most\": 7"));
  // A base past a double's range is sized in integers, not refused.
  std::string const wide = "1" + std::string(400, '0') + "^1";
  EXPECT_TRUE(frontier_program({"--at", wide}).out.starts_with("F(" + wide + ") = 5\n"));
  // The lower end of length 6 is that order's proven bound.
  EXPECT_EQ(frontier::pattern_bound(frontier::length_six_dearest(), primes(), frontier::length_six_nodes).below,
            sixth.at_least);
}

} // namespace
