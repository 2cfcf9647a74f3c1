// Lengths 8 and beyond: lemma 10's product against exact prime counts,
// lemma 11 and its corollary where they are evaluated, towers of tens
// compared exactly and read as typed, the shipped lower ends of lengths 9
// to 12 and upper end of length 8 against the known cutoffs, and F(n) either
// side of lemma 11's end.
#include "bounds_table.hpp"
#include "every_length.hpp"
#include "known_cutoffs.hpp"
#include "log_supply.hpp"
#include "longer_lower.hpp"
#include "number_text.hpp"
#include "primes.hpp"
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace frontier;

std::string read_file(std::string const& path) {
  std::ifstream in(path);
  std::stringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

Tower tower(std::string const& text) {
  auto read = read_tower_text(text);
  if (auto* why = std::get_if<std::string>(&read)) ADD_FAILURE() << text << ": " << *why;
  return std::get<Tower>(read);
}

// Lemma 10's product, e^λ (1 − 1/λ)(1 − 2 log λ/λ), is at most the exact
// (π(y) − π(y/λ²)) log(y/λ²) at y = e^λ, which bounds the log of the product
// of the primes in (y/λ², y]: from λ = 3 (y ≥ 17, λ > 2 log λ) to e^16.
TEST(LemmaTen, TheTailsProductIsBelowTheExactCount) {
  std::vector<std::uint32_t> const primes = primes_up_to(9000000);
  auto pi = [&](double x) {
    return static_cast<double>(std::upper_bound(primes.begin(), primes.end(), x) - primes.begin());
  };
  for (double lambda : {3.0, 3.5, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0, 14.0, 16.0}) {
    double const y = std::exp(lambda), z = y / (lambda * lambda);
    // The exact side in MPFR: (π(y) − π(z)) log z, rounded down, with z and y
    // rounded inward (the count only shrinks).
    Real log_z, count;
    mpfr_set_d(log_z.get(), z, MPFR_RNDU);
    mpfr_log(log_z.get(), log_z.get(), MPFR_RNDU);
    mpfr_set_d(count.get(), pi(y * (1 - 1e-12)) - pi(z * (1 + 1e-12)), MPFR_RNDD);
    Real exact;
    mpfr_mul(exact.get(), count.get(), log_z.get(), MPFR_RNDD);
    Real lambda_real;
    mpfr_set_d(lambda_real.get(), lambda, MPFR_RNDN);
    EXPECT_TRUE(tail_log_product(lambda_real) <= exact) << "λ = " << lambda;
  }
}

// The corollary log log log c_k > k/5 at every k from 15 to 286 (where its
// proof leans on the values) and at powers of two to 2^62; lemma 11 gives
// nothing below 15. (It need not grow with k: from h = 105 to 106 the need
// rises, as 3, 5 and 7 each divide one odd member more.)
TEST(EveryLength, CorollaryHoldsWhereEvaluated) {
  EXPECT_FALSE(every_length_end(14).applies);
  EXPECT_TRUE(every_length_end(15).applies);
  std::vector<std::uint64_t> lengths;
  for (std::uint64_t k = 15; k <= 286; ++k) lengths.push_back(k);
  for (unsigned b = 9; b <= 62; ++b) lengths.push_back(std::uint64_t{1} << b);
  for (std::uint64_t k : lengths) {
    EveryLengthEnd const end = every_length_end(k);
    ASSERT_TRUE(end.applies) << k;
    Real log_mu, fifth;
    mpfr_log(log_mu.get(), end.log_log_end.get(), MPFR_RNDD);
    mpfr_set_ui(fifth.get(), static_cast<unsigned long>(k), MPFR_RNDU);
    mpfr_div_ui(fifth.get(), fifth.get(), 5, MPFR_RNDU);
    EXPECT_TRUE(fifth < log_mu) << k;
  }
}

// Towers of tens compared exactly, however they are written.
TEST(Towers, CompareExactlyAcrossHeights) {
  struct Case {
    std::string a, b;
    int order;
  } const cases[] = {
      {"10^(10^3)", "10^1000", 0},
      {"10^(10^(10^3))", "10^(10^1000)", 0},
      {"10^(10^(10^3))", "10^(10^(1000))", 0},
      {"10^(1.5·10^20)", "10^150000000000000000000", 0},
      {"10^(10^16)", "10^(10^16)", 0},
      {"999", "10^3", -1},
      {"1000", "10^3", 0},
      {"1001", "10^3", 1},
      {"10^(10^15)", "10^(10^15+1)", -1},
      {"10^(10^15)+1", "10^(10^15+1)", -1},
      {"9·10^(10^15)", "10^(10^15+1)", -1},
      {"10^(10^(10^3))", "10^(10^15)+1", 1}, // a tower against a power and an offset
      {"10^52320138727998684", "10^(5.2320138727998684·10^16)", 0},
      {"10^(10^(10^(10^6)))", "10^(10^(10^(10^6)+1))", -1},
      {"10^(10^(10^(10^6)))", "10^(10^(10^999999))", 1},
      {"0", "10^(10^3)", -1},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(compare(tower(c.a), tower(c.b)), c.order) << c.a << " against " << c.b;
    EXPECT_EQ(compare(tower(c.b), tower(c.a)), -c.order) << c.b << " against " << c.a;
  }
  for (std::string const text : {"10^(x)", "10^(10^(2.5))", "10^(-3)", "10^(10^(10^3)"})
    EXPECT_TRUE(std::holds_alternative<std::string>(read_tower_text(text))) << text;
}

// A real's tower never passes the number it stands for.
TEST(Towers, BelowExponentialsStayBelow) {
  Real ln_10_to_50; // 50 log 10 rounded down: e^this < 10^50
  mpfr_set_ui(ln_10_to_50.get(), 10, MPFR_RNDD);
  mpfr_log(ln_10_to_50.get(), ln_10_to_50.get(), MPFR_RNDD);
  mpfr_mul_ui(ln_10_to_50.get(), ln_10_to_50.get(), 50, MPFR_RNDD);
  Tower const e50 = tower_below_exp(ln_10_to_50);
  EXPECT_LT(compare(e50, tower("10^50")), 0);
  EXPECT_GE(compare(e50, tower("10^49")), 0);
  Real loglog; // log log 10^(10^40), rounded down
  mpfr_set_ui(loglog.get(), 10, MPFR_RNDD);
  mpfr_log(loglog.get(), loglog.get(), MPFR_RNDD);
  mpfr_mul_ui(loglog.get(), loglog.get(), 40, MPFR_RNDD);
  Real ln_ln_10;
  mpfr_set_ui(ln_ln_10.get(), 10, MPFR_RNDD);
  mpfr_log(ln_ln_10.get(), ln_ln_10.get(), MPFR_RNDD);
  mpfr_log(ln_ln_10.get(), ln_ln_10.get(), MPFR_RNDD);
  mpfr_add(loglog.get(), loglog.get(), ln_ln_10.get(), MPFR_RNDD);
  Tower const ee = tower_below_exp_exp(loglog);
  EXPECT_LT(compare(ee, tower("10^(10^40)")), 0);
  EXPECT_GT(compare(ee, tower("10^(9.99·10^39)")), 0);
}

// The known cutoffs of lengths 8 to 12 are the shipped files' (each file
// proven again by --check in the slow tests), and each length's lower end
// passes the one before (as a longer length completes later).
TEST(KnownCutoffs, LengthsEightToTwelveAreTheShippedFiles) {
  std::vector<KnownCutoff> const& known = known_cutoffs();
  ASSERT_EQ(known.size(), 12u);
  std::string const upper = read_file(DOCS_DIR "/upper-8.json");
  EXPECT_NE(upper.find("\"cutoff_at_most\": \"10^" + std::to_string(length_eight_upper_power_of_ten) + "\""),
            std::string::npos);
  std::string const lower = read_file(DOCS_DIR "/lower-12.json");
  for (LongerKnown const& longer : longer_known()) {
    KnownCutoff const& c = known.at(longer.length - 1);
    std::string const at_least = exact_tower_text(lower_end_of(c));
    EXPECT_NE(lower.find("\"length\": " + std::to_string(longer.length) + ", \"ranks\": " + longer.order +
                         ", \"at_least\": \"" + at_least + "\""),
              std::string::npos)
        << at_least;
  }
  for (std::size_t k = 8; k <= 12; ++k)
    EXPECT_GT(compare(lower_end_of(known[k - 1]), lower_end_of(known[k - 2])), 0) << k;
  // Each upper end passes its length's lower end, and the next length's lower end passes it.
  EXPECT_GT(compare(*upper_end_of(known[7]), lower_end_of(known[7])), 0);
  EXPECT_GT(compare(lower_end_of(known[8]), *upper_end_of(known[7])), 0);
}

// F(n) on both sides of lemma 11's end of length 31 (h = 15, as for 32):
// below it F(n) ≤ 30, from it on F(n) ≤ 32, and the end is the least k.
TEST(EveryLength, FAtTakesTheLeastLengthPastN) {
  Tower const end = every_length_tower(31);
  ASSERT_EQ(compare(end, every_length_tower(32)), 0);
  EXPECT_LT(compare(every_length_tower(30), end), 0);
  FAt const below = f_at(tower("10^(4.186·10^1243)"), known_cutoffs());
  EXPECT_EQ(below.at_least, 8u);
  EXPECT_EQ(below.at_most, std::optional<std::size_t>(30));
  EXPECT_EQ(below.every_length, 31u);
  FAt const at = f_at(end, known_cutoffs());
  EXPECT_EQ(at.at_most, std::optional<std::size_t>(32));
  FAt const past = f_at(tower("10^(10^(10^(10^(10^30))))"), known_cutoffs());
  EXPECT_FALSE(past.at_most);
  EXPECT_TRUE(past.past_every_length);
}

// At no nodes the restrictions of an order of length 8 are bounded in
// logarithms, as length 7 is at no nodes (seconds, where the search's root
// keys in GMP products took 20 minutes over the 5040).
TEST(LongerLower, RestrictionsOfLengthSevenAtNoNodesAreInLogarithms) {
  std::map<Ranks, PatternBound> const shorter =
      restriction_bounds({Ranks{0, 1, 2, 3, 4, 5, 7, 6}}, primes_up_to(1000000), 0, {.threads = 2});
  ASSERT_EQ(shorter.size(), 2u);
  EXPECT_EQ(shorter.at(Ranks{0, 1, 2, 3, 4, 5, 6}).power_of_ten, 102741);
  EXPECT_GT(shorter.at(Ranks{0, 1, 2, 3, 4, 6, 5}).power_of_ten, 0);
}

// The candidates of a length hold the shorter order at one end.
TEST(LongerLower, CandidatesHoldTheShorterOrder) {
  Ranks const order{0, 2, 1};
  std::vector<Ranks> const candidates = longer_candidates(order);
  EXPECT_EQ(candidates.size(), 9u); // 2·4 and the increasing order, none twice
  for (Ranks const& c : candidates) {
    ASSERT_EQ(c.size(), 4u);
    auto shape = [](Ranks r) { // the relative order of three members
      Ranks s(r.size());
      for (std::size_t i = 0; i < r.size(); ++i)
        for (unsigned x : r) s[i] += x < r[i];
      return s;
    };
    bool const holds = shape(Ranks(c.begin(), c.begin() + 3)) == order || shape(Ranks(c.begin() + 1, c.end())) == order;
    EXPECT_TRUE(holds || c == Ranks({0, 1, 2, 3}));
  }
}

} // namespace
