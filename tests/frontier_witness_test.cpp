// orvane-frontier's witnesses: the exact list of odd numbers with a small
// totient against a plain sieve; witnesses of small orders found by the
// search, checked again from scratch and by the window census; wrong claims
// refused; the witness and bracket commands' lines and errors.
#include "anchored.hpp"
#include "bracket.hpp"
#include "bracket_report.hpp"
#include "inputs.hpp"
#include "json_value.hpp"
#include "pari_session.hpp"
#include "primes.hpp"
#include "rough.hpp"
#include "support/program.hpp"
#include "thirds.hpp"
#include "witness.hpp"
#include "witness_report.hpp"
#include "witness_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using frontier::Ranks;

// The list is built on the first call and shared by the tests after it. Its end at 10^6 matters:
// the sieve comparisons need every prime up to 300000 in it, and the incomplete case needs
// 1000003, the next prime after 10^6, to be missing from it.
std::vector<std::uint32_t> const& primes() {
  static std::vector<std::uint32_t> const list = frontier::primes_up_to(1000000);
  return list;
}

// A plain sieve that shares nothing with the code under test, so agreement with it means
// something. The value at index x is φ(x) for x from 1 to n; index 0 stays 0 and is not a totient.
std::vector<std::uint32_t> totients_up_to(std::uint32_t n) {
  std::vector<std::uint32_t> phi(n + 1);
  std::iota(phi.begin(), phi.end(), 0u);
  // When the loop reaches p, its entry is still p only if no smaller prime has divided it, so the
  // test on phi[p] picks out the primes. Each prime p then takes the factor 1 − 1/p off its
  // multiples, and the division is exact because the entry still holds the factor p. For 12 the
  // entry goes 12, then 6 after p = 2, then 4 after p = 3.
  for (std::uint32_t p = 2; p <= n; ++p)
    if (phi[p] == p)
      for (std::uint32_t x = p; x <= n; x += p) phi[x] -= phi[x] / p;
  return phi;
}

// Writes ranks as the programs print them, with a comma and a space between, as in "[2, 0, 1]".
// The expected output lines are built from it, so the spacing has to match exactly.
std::string text_of(Ranks const& ranks) {
  std::string text = "[";
  for (std::size_t i = 0; i < ranks.size(); ++i) text += (i > 0 ? ", " : "") + std::to_string(ranks[i]);
  return text + "]";
}

TEST(Thirds, TheListIsEveryOddNumberPrimeToThreeWithTheTotientAsked) {
  // With a large slack the condition 3φ(y) < y + slack holds for many small
  // y, so the pruned search over prime sets meets a plain sieve everywhere.
  std::uint32_t const limit = 300000;
  std::vector<std::uint32_t> const phi = totients_up_to(limit);
  for (unsigned denominator : {2u, 3u})
    for (unsigned slack : {1u, 20000u, 150000u, 400000u}) {
      // The candidates are the odd numbers from 5 that 3 does not divide. The slacks run from one
      // extreme to the other: with slack 1 no candidate this small qualifies, as the least with
      // 2φ(y) < y is 37182145; with slack 400000 and denominator 2 every one does, since 2φ(y) <
      // 2y ≤ y + 300000.
      std::vector<mpz_class> plain;
      for (std::uint32_t y = 5; y <= limit; y += 2)
        if (y % 3 != 0 && std::uint64_t{denominator} * phi[y] < std::uint64_t{y} + slack) plain.emplace_back(y);
      frontier::Thirds const found = frontier::thirds_up_to(limit, slack, primes(), 1u << 20, denominator);
      // Every prime factor of a y up to 300000 is in the list of primes to 10^6, so here the
      // search has no excuse for calling its list incomplete.
      EXPECT_TRUE(found.complete);
      EXPECT_EQ(found.values, plain) << "slack " << slack << ", φ(y) below y/" << denominator;
      // With primes only to 1000 the list may be short, but never says it is complete then.
      frontier::Thirds const short_list =
          frontier::thirds_up_to(limit, slack, frontier::primes_up_to(1000), 1u << 20, denominator);
      // A prime such as 1009 cannot be built from primes up to 1000, though a slack of 20000
      // admits it. An incomplete list is therefore accepted as it is, and only a list that claims
      // to be complete must equal the sieve's.
      if (short_list.complete) {
        EXPECT_EQ(short_list.values, plain) << "slack " << slack << ", primes to 1000";
      }
    }
  // y = 37182145·1000003 has 2φ(y) < y + 3 and a prime past the list: the
  // list up to it cannot be complete.
  EXPECT_FALSE(frontier::thirds_up_to(mpz_class("37182256546435"), 3, primes(), 1u << 22, 2).complete);
  // Below a half, with a slack of 3 (an even member at most 3 away): 5·7·…·23
  // and the multiples of it up to 5 times.
  std::vector<mpz_class> const halves = frontier::thirds_up_to(185910725, 3, primes(), 64, 2).values;
  // For 37182145 = 5·7·11·13·17·19·23 the totient is 18247680, and twice that is 36495360, below
  // the number itself. Without 23 the ratio φ(y)/y is still about 0.513, above a half.
  EXPECT_EQ(halves.front(), 37182145);
  // Multiplying by 5, a prime already present, leaves φ(y)/y as it was, so 5 · 37182145 =
  // 185910725 qualifies too. It is also the limit passed in, so this shows that the limit itself
  // belongs to the range.
  EXPECT_EQ(halves.back(), 185910725);
  // The least with no slack to speak of: every prime from 5 to 149.
  mpz_class q = 1;
  // The product of these 33 primes is far past 64 bits and past anything a sieve could reach, so
  // this end of the range is checked by the one number known to be least rather than by a plain
  // list.
  for (std::uint32_t p : primes())
    if (p >= 5 && p <= 149) q *= p;
  frontier::Thirds const least = frontier::thirds_up_to(q, 4, primes(), 16);
  ASSERT_EQ(least.values.size(), 1u);
  EXPECT_EQ(least.values.front(), q);
  // The same search with its limit one lower must find nothing. Together with the case above it
  // pins q as the least such number and the limit as inclusive.
  EXPECT_TRUE(frontier::thirds_up_to(q - 1, 4, primes(), 16).values.empty());
}

// The primes next to each bound, inside a segment of the shared products and
// on either side of its edges: the largest prime up to B must make a number
// not B-rough, and the least above B must not.
TEST(Roughness, AtEveryKindOfBoundTheNearestPrimesDecide) {
  // GMP answers 0 for a composite, 1 for a probable prime and 2 for a proven one, so anything but
  // 0 counts as prime here.
  auto is_prime = [](mpz_class const& n) { return mpz_probab_prime_p(n.get_mpz_t(), 30) != 0; };
  // The bounds 2 and 3 are the smallest, where B is itself prime. The values around 2^20 sit at a
  // segment's edge, 3·2^20 + 12345 lies inside a later segment, and 2^26 is the largest sieving
  // bound a witness may carry.
  for (std::uint64_t const B : {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{1000}, (std::uint64_t{1} << 20) - 1,
                                std::uint64_t{1} << 20, (std::uint64_t{1} << 20) + 1, (std::uint64_t{3} << 20) + 12345,
                                (std::uint64_t{1} << 26) - 1, std::uint64_t{1} << 26}) {
    // The search downwards starts at B itself, so a prime B is its own nearest prime, and it must
    // end because B is at least 2. The casts are there because mpz_class is built from an unsigned
    // long.
    mpz_class below = static_cast<unsigned long>(B), above;
    while (!is_prime(below)) --below;
    // mpz_nextprime gives a prime strictly greater than its argument, so above exceeds B even when
    // B is prime: for B = 2, below is 2 and above is 3.
    mpz_nextprime(above.get_mpz_t(), mpz_class(static_cast<unsigned long>(B)).get_mpz_t());
    mpz_class far;
    // A second prime beyond B, and different from above, since a prime always lies between B and
    // 2B while this one is past 10B. It makes products with two large factors, which must not be
    // mistaken for small ones.
    mpz_nextprime(far.get_mpz_t(), mpz_class(static_cast<unsigned long>(10 * B + 100)).get_mpz_t());
    SCOPED_TRACE("B = " + std::to_string(B));
    EXPECT_TRUE(frontier::is_rough(above * far, B));
    // 1 has no prime factor at all, so it is rough for every bound.
    EXPECT_TRUE(frontier::is_rough(1, B));
    EXPECT_FALSE(frontier::is_rough(below * above, B));
    // The square checks that a repeated prime at the bound is still seen, with the large cofactor
    // far beside it.
    EXPECT_FALSE(frontier::is_rough(below * below * far, B));
    // The number below · below · above · 4 has only 2 and below among its primes up to B, and
    // above must be left out. When below is 2 the two coincide and the list holds a single 2. For
    // B = 3 the number is 3·3·5·4 = 180 and the answer is {2, 3}: each prime once, whatever its
    // exponent.
    std::vector<unsigned long> const primes_of_it =
        below == 2 ? std::vector<unsigned long>{2} : std::vector<unsigned long>{2, below.get_ui()};
    EXPECT_EQ(frontier::small_primes_dividing(below * below * above * 4, B), primes_of_it);
  }
}

// Many primes in one segment and across the edge of two, each found once,
// with nothing above B: the primes from 2^20 - 2000 to 2^20 + 2000 and a
// square, with B on either side of the edge and at 2^26.
TEST(Roughness, ThePrimesUpToBOfANumberAreFoundInEverySegment) {
  std::vector<unsigned long> primes;
  // The starting factor 225 = 3^2 · 5^2 puts two squared primes in the first segment, far from the
  // cluster around 2^20. They must be reported once each.
  mpz_class n = 9 * 25, p = (1ul << 20) - 2000;
  // The first step of the loop moves p on to a prime before anything is stored, so the even
  // starting value never enters n. The primes are gathered in increasing order.
  for (mpz_nextprime(p.get_mpz_t(), p.get_mpz_t()); p <= (1ul << 20) + 2000;
       mpz_nextprime(p.get_mpz_t(), p.get_mpz_t())) {
    primes.push_back(p.get_ui());
    n *= p;
  }
  for (std::uint64_t const B : {(std::uint64_t{1} << 20) + 1000, std::uint64_t{1} << 20, std::uint64_t{1} << 26}) {
    // 3 and 5 lie under every bound used here, and the cluster's primes follow in increasing
    // order, so the expected list is sorted, as the function's answer must be. With B = 2^20 only
    // the primes before the edge remain; with B = 2^26 all of them do.
    std::vector<unsigned long> expected{3, 5};
    for (unsigned long const q : primes)
      if (q <= B) expected.push_back(q);
    EXPECT_EQ(frontier::small_primes_dividing(n, B), expected) << "B = " << B;
  }
}

TEST(Witnesses, SmallOrdersAreFoundAndConfirmedFromScratch) {
  // PARI has to be initialised before its functions are used, so the session is opened ahead of
  // the first search or certificate and stays open until the test returns.
  frontier::PariSession const pari;
  std::vector<std::uint32_t> const phi = totients_up_to(4000000);
  // The rank at place i says where the totient of the block's member i stands among the block's
  // totients, 0 being the least. The block 13, 14, 15 has totients 12, 6, 8 and so the ranks [2,
  // 0, 1].
  Ranks const orders[] = {{2, 0, 1}, {0, 1, 2}, {0, 3, 2, 1}, {1, 3, 2, 0}, {2, 3, 1, 0}, {3, 2, 1, 0}};
  for (Ranks const& ranks : orders) {
    frontier::SearchLimits limits;
    limits.seconds = 3;
    frontier::SearchResult const found = frontier::search_witness(ranks, primes(), limits, {});
    ASSERT_TRUE(found.witness) << text_of(ranks);
    frontier::Witness const& witness = *found.witness;
    EXPECT_EQ(witness.ranks, ranks);
    // refute_witness answers with a reason, or with nothing when it finds no error, so a false
    // result here is the good one.
    EXPECT_FALSE(frontier::refute_witness(witness, ranks.size()));
    // get_ui would silently drop the high bits of a larger number, so the size is checked first;
    // the end is then passed on the command line and used as an index.
    ASSERT_TRUE(witness.end.fits_ulong_p());
    unsigned long const end = witness.end.get_ui();
    std::string const line = text_of(ranks) + " first at " + std::to_string(end) + "\n";
    // The window holds a single block end, from end to end, so the census says "first at" this end
    // even if the order has an earlier block elsewhere. The witness only has to be right, not
    // least.
    test_support::ProgramResult const window = test_support::run_program(
        ORVANE_PATH, "orvane",
        {"--from", std::to_string(end), std::to_string(end), "--atlas", "--length", std::to_string(ranks.size())});
    EXPECT_NE(window.out.find(line), std::string::npos) << window.out;
    // A third check, against the plain sieve, for blocks that lie inside the table to 4000000.
    // Later blocks rest on the two checks above. The members run from end − (k − 1) to end: for
    // end 15 and k = 3 these are 13, 14 and 15.
    if (end <= phi.size() - 1) {
      std::size_t const k = ranks.size();
      for (std::size_t i = 0; i < k; ++i) EXPECT_EQ(witness.members[i].phi, phi[end - (k - 1) + i]) << text_of(ranks);
    }
  }
}

TEST(Witnesses, AWrongClaimIsRefused) {
  frontier::PariSession const pari;
  std::optional<frontier::Witness> const good = frontier::certify_block(15, 3); // 13, 14, 15: φ 12, 6, 8
  ASSERT_TRUE(good);
  EXPECT_EQ(good->ranks, (Ranks{2, 0, 1}));
  EXPECT_FALSE(frontier::refute_witness(*good, 3));
  // Each case spoils one thing in a copy of the good witness and gives the whole message expected,
  // so a refusal for some other reason fails the test too. The lambdas capture nothing, which lets
  // them be held as plain function pointers.
  struct Case {
    char const* what;
    void (*alter)(frontier::Witness&);
    char const* why;
  } const cases[] = {
      {"a composite factor",
       [](frontier::Witness& w) {
         // 15 to the first power still multiplies out to the member's value, so the product check
         // passes and only the test of primality can refuse it.
         w.members[2].factors = {{15, 1}};
       },
       "member 3 (15): 15 is not prime"},
      {"a factor changed", [](frontier::Witness& w) { w.members[1].factors[1].first = 11; },
       "member 2 (14) is not the product of its factors"},
      {"an exponent changed", [](frontier::Witness& w) { w.members[1].factors[0].second = 2; },
       "member 2 (14) is not the product of its factors"},
      {"a totient changed", [](frontier::Witness& w) { w.members[0].phi = 13; }, "member 1 (13): its totient is 12"},
      {"two members swapped", [](frontier::Witness& w) { std::swap(w.members[0], w.members[2]); },
       "member 1 (15) is not the block's member 1 ending at 15"},
      {"the order changed",
       [](frontier::Witness& w) {
         // This order would put the totient of 15 below that of 14, but they are 8 and 6. The
         // members are untouched, so the comparison of the totients with the claimed ranks has to
         // catch it.
         w.ranks = {2, 1, 0};
       },
       "the totients are not in the order claimed"},
      {"factors out of order",
       [](frontier::Witness& w) { std::swap(w.members[1].factors[0], w.members[1].factors[1]); },
       "member 2 (14): the factors must be distinct primes in increasing order, each with a positive exponent"},
      {"an exponent of 2^32 − 1, refused before its power is built",
       [](frontier::Witness& w) { w.members[1].factors[0].second = 4294967295u; },
       "member 2 (14) is not the product of its factors"},
      {"a tie claimed where the totients are distinct", [](frontier::Witness& w) { w.ranks.clear(); },
       "the totients are distinct, in the order [2, 0, 1]"},
      {"a member less", [](frontier::Witness& w) { w.members.pop_back(); },
       "a block of length 3 has 3 members, one rank each"},
  };
  for (Case const& c : cases) {
    // A fresh copy for every case, so that one alteration cannot hide behind an earlier one.
    frontier::Witness altered = *good;
    c.alter(altered);
    std::optional<std::string> const why = frontier::refute_witness(altered, 3);
    ASSERT_TRUE(why) << c.what;
    EXPECT_EQ(*why, c.why) << c.what;
  }
  // A block is checked as one of the length asked: the block 14, 15 is not one of length 3.
  frontier::Witness shorter = *good;
  // Dropping 13 leaves 14 and 15 with totients 6 and 8, a valid block of length 2 with ranks [0,
  // 1] and the same end. Its own data are right, and the length asked for is what decides.
  shorter.members.erase(shorter.members.begin());
  shorter.ranks = {0, 1};
  EXPECT_FALSE(frontier::refute_witness(shorter, 2));
  EXPECT_EQ(frontier::refute_witness(shorter, 3), "a block of length 3 has 3 members, one rank each");
  // 1, 2, 3: φ(1) = φ(2), a tie, certified as one.
  std::optional<frontier::Witness> const tie = frontier::certify_block(3, 3);
  ASSERT_TRUE(tie);
  // Empty ranks stand for a tie, since a block with two equal totients has no order. Here φ is 1,
  // 1, 2. The block also starts at 1, the lowest start allowed.
  EXPECT_TRUE(tie->ranks.empty());
  EXPECT_FALSE(frontier::refute_witness(*tie, 3));
}

// A block certified from its members' primes up to B alone never
// contradicts its complete factorisation, whatever B; with B = 2^24 the
// order of a 27-digit block of [1, 0, 5, 2, 4, 3] is proven, and every
// claim of such a certificate is checked.
TEST(Witnesses, ASievedCertificateAgreesWithTheFactorisationAndRefusesWrongClaims) {
  frontier::PariSession const pari;
  mpz_class const found("459696172287347701839462334"); // a block of [1, 0, 5, 2, 4, 3]
  std::size_t proven = 0;
  // Twelve neighbouring blocks, each tried with four bounds, so that the sieved certificate meets
  // orders other than the one at the starting end.
  for (unsigned long shift = 0; shift < 12; ++shift) {
    mpz_class const end = found + shift;
    std::optional<frontier::Witness> const full = frontier::certify_block(end, 6);
    ASSERT_TRUE(full);
    for (unsigned long B : {50ul, 1000ul, 65536ul, 1ul << 24}) {
      std::optional<frontier::Witness> const sieved = frontier::certify_sieved(end, 6, B);
      // No certificate is an allowed answer. The primes left in an unfactored rest are known only
      // to exceed B, so a member's totient is known between two bounds, and when the bounds of two
      // members overlap the order stays open. A larger B leaves fewer possible primes and closer
      // bounds. What is not allowed is a certificate that disagrees with the factorisation.
      if (!sieved) continue;
      ++proven;
      EXPECT_EQ(sieved->ranks, full->ranks) << end.get_str() << " sieved to " << B;
      EXPECT_FALSE(frontier::refute_witness(*sieved, 6)) << end.get_str();
    }
  }
  EXPECT_GE(proven, 12u); // the comparison is not empty
  std::optional<frontier::Witness> const good = frontier::certify_sieved(found, 6, std::uint64_t{1} << 24);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->ranks, (Ranks{1, 0, 5, 2, 4, 3}));
  // The alterations below reach into this member by index: factors[1] is the power of 3 and
  // factors[2] the prime 5. These two checks stop the test if the member is not the sieved one
  // with that layout, before a case could spoil the wrong thing.
  ASSERT_NE(good->members[1].sieved_to, 0u); // 2 · 3^3 · 5 · 71 · 131 · 181 · 116953 · r
  ASSERT_EQ(good->members[1].factors[2].first, 5);
  struct Case {
    char const* what;
    void (*alter)(frontier::FactoredMember&);
    char const* why;
  } const cases[] = {
      {"a small prime left in the rest",
       [](frontier::FactoredMember& m) {
         // The 5 moves from the factors into the rest, so the product is unchanged and only the
         // search of the rest for primes up to the bound can notice it.
         m.rest *= 5;
         m.factors.erase(m.factors.begin() + 2);
       },
       "its rest has a prime factor up to 16777216"},
      {"an exponent short",
       [](frontier::FactoredMember& m) {
         // One factor 3 moves into the rest while the exponent drops from 3 to 2. The product
         // still holds, so the check that no listed prime divides the rest must refuse it.
         m.rest *= 3;
         m.factors[1].second = 2;
       },
       "its rest is divisible by 3, whose exponent is larger"},
      {"the rest changed", [](frontier::FactoredMember& m) { m.rest += 2; },
       "is not the product of its factors and its rest"},
      {"a sieving bound past the limit", [](frontier::FactoredMember& m) { m.sieved_to = (1u << 26) + 1; },
       "a sieving bound must lie between 2 and 67108864"},
      {"a totient claimed", [](frontier::FactoredMember& m) { m.phi = 12; },
       "a sieved member's totient is not known exactly"},
  };
  for (Case const& c : cases) {
    frontier::Witness altered = *good;
    c.alter(altered.members[1]);
    std::optional<std::string> const why = frontier::refute_witness(altered, 6);
    ASSERT_TRUE(why) << c.what;
    // The message also names the member concerned, so only the part that gives the reason is
    // looked for.
    EXPECT_NE(why->find(c.why), std::string::npos) << c.what << ": " << *why;
  }
  frontier::Witness reordered = *good;
  // The members stay right and the claimed order becomes [0, 1, 5, 2, 4, 3]. The refusal speaks of
  // bounds, as a sieved member has no exact totient to compare.
  std::swap(reordered.ranks[0], reordered.ranks[1]);
  EXPECT_EQ(frontier::refute_witness(reordered, 6), "lemma 6's bounds of the totients do not prove the order claimed");
  frontier::Witness tie = *good;
  // A tie claims that two totients are equal, and bounds alone cannot show equality, so empty
  // ranks are refused as long as a member is only sieved.
  tie.ranks.clear();
  EXPECT_EQ(frontier::refute_witness(tie, 6), "a tie needs every member factored completely");
}

// Lemma 6's range of φ for a rest r with no prime up to B: r·(B/(B + 1))^j
// to r − 1, where j is the most primes above B that r can hold, the largest
// j with (B + 1)^j ≤ r; r on either side of each power, and far out.
TEST(Witnesses, LemmaSixCountsThePrimesAboveBAtEachPower) {
  for (unsigned long const B : {2ul, 1000ul, 1ul << 24, 1ul << 26}) {
    mpz_class const step = B + 1;
    for (unsigned const power : {1u, 2u, 7u, 3000u}) {
      mpz_class top;
      mpz_pow_ui(top.get_mpz_t(), step.get_mpz_t(), power);
      for (mpz_class const& rest : {mpz_class(top - 1), top, mpz_class(top + 1)}) {
        unsigned j = 0; // the definition, one multiplication at a time
        for (mpz_class p = step; p <= rest; p *= step) ++j;
        frontier::FactoredMember member{rest, {}, 0};
        member.rest = rest;
        member.sieved_to = B;
        frontier::TotientRange const range = frontier::totient_range(member);
        mpz_class low_num, low_den;
        mpz_ui_pow_ui(low_num.get_mpz_t(), B, j);
        mpz_ui_pow_ui(low_den.get_mpz_t(), B + 1, j);
        low_num *= rest;
        SCOPED_TRACE("B = " + std::to_string(B) + ", (B + 1)^" + std::to_string(power) +
                     " and j = " + std::to_string(j));
        EXPECT_EQ(range.low_num * low_den, low_num * range.low_den);
        EXPECT_EQ(range.high, rest - 1);
      }
    }
  }
}

// Compares everything a member records, including the rest and the sieving bound, but neither the
// ranks nor the end of the witness. A caller that cares about those has to check them itself.
bool same_members(frontier::Witness const& a, frontier::Witness const& b) {
  // The sizes are compared first so that the loop can index both lists.
  if (a.members.size() != b.members.size()) return false;
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    frontier::FactoredMember const &x = a.members[i], &y = b.members[i];
    if (x.value != y.value || x.factors != y.factors || x.phi != y.phi || x.rest != y.rest ||
        x.sieved_to != y.sieved_to)
      return false;
  }
  return true;
}

// Parses the text and hands it to the reader. The text must be valid JSON: std::get throws if
// parse_json answered with an error, which fails the test at once. The string side of the result
// is the reader's own refusal.
std::variant<std::optional<frontier::Witness>, std::string> read_text(std::string const& text, std::size_t k,
                                                                      frontier::MayBe may_be) {
  return frontier::read_witness(std::get<frontier::JsonValue>(frontier::parse_json(text)), k, may_be);
}

// A sieved witness is written as its end and bound alone, and its reader
// derives the same members again; a witness that names a factor past B, or a
// tie, keeps its members. What the short form claims is checked as ever.
TEST(Witnesses, ASievedWitnessIsWrittenByItsBoundAndItsMembersDerivedAgain) {
  frontier::PariSession const pari;
  std::optional<frontier::Witness> const good =
      frontier::certify_sieved(mpz_class("459696172287347701839462334"), 6, std::uint64_t{1} << 24);
  ASSERT_TRUE(good);
  std::string const json = frontier::witness_json(*good);
  // The short form is checked to the letter, because it is also what a file of witnesses holds and
  // what the reader must take back.
  EXPECT_EQ(json, "{\"ranks\": [1, 0, 5, 2, 4, 3], \"end\": \"459696172287347701839462334\", \"sieved_to\": 16777216}");
  auto const read = read_text(json, 6, frontier::MayBe::block);
  ASSERT_TRUE(std::holds_alternative<std::optional<frontier::Witness>>(read)) << std::get<std::string>(read);
  EXPECT_TRUE(same_members(*std::get<std::optional<frontier::Witness>>(read), *good));

  frontier::Witness past_bound = *good; // a factored member's prime 116953 above a bound of 100000
  for (frontier::FactoredMember& member : past_bound.members)
    if (member.sieved_to != 0) member.sieved_to = 100000;
  // Deriving the members again with a bound of 100000 would leave 116953 inside the rest, and the
  // result would differ from this witness. The writer has to notice that and spell the members
  // out.
  EXPECT_NE(frontier::witness_json(past_bound).find("\"members\""), std::string::npos);
  std::optional<frontier::Witness> const full = frontier::certify_block(good->end, 6);
  ASSERT_TRUE(full);
  // A witness with every member factored has no sieving bound to stand in for its members, so the
  // long form is the only one that fits.
  EXPECT_NE(frontier::witness_json(*full).find("\"members\""), std::string::npos);

  std::string const end = "\"end\": \"459696172287347701839462334\"";
  // The bounds 1 and 67108865 lie just outside the range from 2 to 2^26. A block of length 6
  // ending at 5 would start at 5 − 6 + 1 = 0, which is refused before any member is derived from
  // it. The null ranks are read as a tie, and the last text has neither way of giving the members.
  struct Case {
    std::string text;
    frontier::MayBe may_be;
    char const* why;
  } const cases[] = {
      {"{\"ranks\": [0, 1, 5, 2, 4, 3], " + end + ", \"sieved_to\": 16777216}", frontier::MayBe::block,
       "the block of [0, 1, 5, 2, 4, 3] at 459696172287347701839462334 is wrong: lemma 6's bounds of the totients do "
       "not prove the order claimed"},
      {"{\"ranks\": [1, 0, 5, 2, 4, 3], " + end + ", \"sieved_to\": 1}", frontier::MayBe::block,
       "[1, 0, 5, 2, 4, 3]: a sieved witness has \"sieved_to\" from 2 to 67108864"},
      {"{\"ranks\": [1, 0, 5, 2, 4, 3], " + end + ", \"sieved_to\": 67108865}", frontier::MayBe::block,
       "[1, 0, 5, 2, 4, 3]: a sieved witness has \"sieved_to\" from 2 to 67108864"},
      {"{\"ranks\": null, " + end + ", \"sieved_to\": 16777216}", frontier::MayBe::tie,
       "a sieved witness proves an order, never a tie"},
      {"{\"ranks\": [1, 0, 5, 2, 4, 3], \"end\": \"5\", \"sieved_to\": 16777216}", frontier::MayBe::block,
       "[1, 0, 5, 2, 4, 3] at 5: the block would start below 1"},
      {"{\"ranks\": [1, 0, 5, 2, 4, 3], " + end + "}", frontier::MayBe::block,
       "[1, 0, 5, 2, 4, 3]: a witness needs \"end\" and \"members\" (or \"sieved_to\")"},
  };
  for (Case const& c : cases) {
    auto const refused = read_text(c.text, 6, c.may_be);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused)) << c.text;
    EXPECT_EQ(std::get<std::string>(refused), c.why) << c.text;
  }
}

// A list read on one, two or three threads gives the same witnesses in the
// same order, and the same refusal: that of the first wrong witness in the
// file, whichever thread reached a later one first.
TEST(Witnesses, AListReadOnSeveralThreadsIsReadAsOnOne) {
  frontier::PariSession const pari;
  test_support::TempDir const dir;
  std::string const end = "\"end\": \"459696172287347701839462334\"";
  std::string const good = "{\"ranks\": [1, 0, 5, 2, 4, 3], " + end + ", \"sieved_to\": 16777216}";
  std::string const unproven = "{\"ranks\": [0, 1, 5, 2, 4, 3], " + end + ", \"sieved_to\": 16777216}";
  std::string const out_of_range = "{\"ranks\": [1, 0, 5, 2, 4, 3], " + end + ", \"sieved_to\": 1}";
  std::string const fine = dir.path() + "/fine.json", wrong = dir.path() + "/wrong.json";
  // The streams are temporaries, so each file is flushed and closed at the end of its statement,
  // before it is read. The entry with a null end names an order without a witness; it is no error
  // and adds nothing to the list, so four entries give three witnesses.
  std::ofstream(fine) << "[" << good << ", {\"ranks\": [2, 0, 1], \"end\": null}, " << good << ", " << good << "]";
  // Two entries are wrong, the third and the fifth. The fifth fails on its bound alone, while the
  // third needs its members derived first, so with several threads the later error can turn up
  // earlier. The message must still be the third's.
  std::ofstream(wrong) << "[" << good << ", " << good << ", " << unproven << ", " << good << ", " << out_of_range
                       << ", " << good << "]";
  std::optional<frontier::Witness> const expected =
      frontier::certify_sieved(mpz_class("459696172287347701839462334"), 6, std::uint64_t{1} << 24);
  ASSERT_TRUE(expected);
  for (unsigned const threads : {1u, 2u, 3u}) {
    auto const read = frontier::read_witnesses(fine, {}, threads);
    ASSERT_TRUE(std::holds_alternative<std::vector<frontier::Witness>>(read)) << std::get<std::string>(read);
    ASSERT_EQ(std::get<std::vector<frontier::Witness>>(read).size(), 3u) << threads;
    for (frontier::Witness const& w : std::get<std::vector<frontier::Witness>>(read))
      EXPECT_TRUE(same_members(w, *expected)) << threads;
    auto const refused = frontier::read_witnesses(wrong, {}, threads);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused)) << threads;
    EXPECT_EQ(std::get<std::string>(refused),
              "'" + wrong +
                  "': the witness of [0, 1, 5, 2, 4, 3] at 459696172287347701839462334 is wrong: lemma 6's bounds of "
                  "the totients do not prove the order claimed")
        << threads;
  }
}

// Nesting is counted outside strings, before the parser runs; a long flat
// list is one level (and reads in time linear in its length).
TEST(JsonFiles, NestingIsLimitedAndCountedOutsideStrings) {
  auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // 64 levels are the most accepted and 65 the first refused. The text of 100000 levels gets the
  // same plain message, where a parser calling itself once per level could run out of stack.
  EXPECT_TRUE(std::holds_alternative<frontier::JsonValue>(frontier::parse_json(nested(64))));
  EXPECT_EQ(std::get<std::string>(frontier::parse_json(nested(65))), "nested more than 64 levels deep");
  EXPECT_EQ(std::get<std::string>(frontier::parse_json(nested(100000))), "nested more than 64 levels deep");
  // One level of real nesting around a string full of brackets. The escaped quote in the middle
  // must not end the string, or the hundred braces after it would be counted as levels.
  EXPECT_TRUE(std::holds_alternative<frontier::JsonValue>(
      frontier::parse_json("[\"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"]")));
  std::string list = "[";
  // Every object closes before the next opens, so the depth has to come down again each time; a
  // count that only grew would refuse this list long before its end.
  for (int i = 0; i < 100000; ++i) list += i == 0 ? "{\"a\": 1}" : ", {\"a\": 1}";
  auto const read = frontier::parse_json(list + "]");
  ASSERT_TRUE(std::holds_alternative<frontier::JsonValue>(read));
  EXPECT_EQ(std::get<frontier::JsonValue::Array>(std::get<frontier::JsonValue>(read).value).size(), 100000u);
}

// The proofs a file asks for are counted before any is made: 16 distinct
// primes past 60 digits may be asked (the same one named twice counts once,
// leading zeros aside), 17 may not, wherever their factor lists sit.
TEST(JsonFiles, LongPrimesAreCountedBeforeAnyProof) {
  // Builds one witness whose members name the given number of different factors, each repeated in
  // several members, with two leading zeros on the repeats. The first factor is 10^61 + 1, of 62
  // digits, which 11 divides: the count does not depend on the numbers being prime, only on their
  // length.
  auto file = [](int distinct, int copies) {
    std::string members;
    for (int i = 0; i < distinct; ++i)
      for (int c = 0; c < copies; ++c)
        members += std::string(members.empty() ? "" : ", ") + "{\"factors\": [[\"" + (c ? "00" : "") + "1" +
                   std::string(60, '0') + std::to_string(2 * i + 1) + "\", 1]]}";
    return "[{\"ranks\": [0, 1], \"end\": \"3\", \"members\": [" + members + "]}]";
  };
  auto refusal = [](std::string const& text) {
    return frontier::refuse_costly_proofs(std::get<frontier::JsonValue>(frontier::parse_json(text)));
  };
  // 16 numbers named three times each make 48 factor lists and still count as 16, so nothing is
  // refused.
  EXPECT_EQ(refusal(file(16, 3)), std::nullopt);
  EXPECT_EQ(refusal(file(17, 1)), "it asks to prove 17 primes of more than 60 digits, more than the 16 a file may (no "
                                  "file made here needs one)");
}

// A witness of length 7 found by the sieved search, its members of 21094
// digits, is read back from a --known file and certified again, and named by
// its end and bound alone it reads back to the same members; an end past
// the witnesses' limit is refused as that, not as a missing field.
TEST(JsonFiles, WitnessesPastTwentyThousandDigitsAreReadBack) {
  frontier::PariSession const pari;
  auto const read = frontier::read_witnesses(FIXTURES_DIR "/frontier/witness-7-21094-digits.json");
  ASSERT_TRUE(std::holds_alternative<std::vector<frontier::Witness>>(read)) << std::get<std::string>(read);
  auto const& witnesses = std::get<std::vector<frontier::Witness>>(read);
  ASSERT_EQ(witnesses.size(), 1u);
  EXPECT_EQ(witnesses[0].ranks, (frontier::Ranks{0, 1, 3, 2, 6, 5, 4}));
  EXPECT_EQ(witnesses[0].end.get_str().size(), 21094u);
  auto const derived = frontier::read_witnesses(FIXTURES_DIR "/frontier/witness-7-21094-digits-by-bound.json");
  ASSERT_TRUE(std::holds_alternative<std::vector<frontier::Witness>>(derived)) << std::get<std::string>(derived);
  ASSERT_EQ(std::get<std::vector<frontier::Witness>>(derived).size(), 1u);
  EXPECT_TRUE(same_members(std::get<std::vector<frontier::Witness>>(derived)[0], witnesses[0]));
  std::ifstream by_bound(FIXTURES_DIR "/frontier/witness-7-21094-digits-by-bound.json");
  std::string const text((std::istreambuf_iterator<char>(by_bound)), std::istreambuf_iterator<char>());
  std::string list = "["; // as the search writes it
  list += frontier::witness_json(witnesses[0]);
  list += "]";
  EXPECT_EQ(list, text);

  std::string const long_end =
      "{\"ranks\": [0, 1], \"end\": \"1" + std::string(frontier::max_witness_digits, '0') + "\", \"members\": []}";
  auto const refused =
      frontier::read_witness(std::get<frontier::JsonValue>(frontier::parse_json(long_end)), 2, frontier::MayBe::block);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused),
            "[0, 1]: its end has more than 120000 digits, past the reach of the witnesses' certificates");
}

// A bracket whose ends cross proves a contradiction, never a cutoff.
TEST(Bracket, EndsThatCrossAreAnError) {
  frontier::Bracket bracket;
  bracket.length = 3;
  // The fields after the ranks are the first end if it is known, the lower end and the upper end.
  // Here a block at 315 stands against a lower end of 525, while the cutoff's own ends agree, so
  // only the check of the entries can find the fault.
  bracket.entries.push_back({{2, 1, 0}, std::nullopt, 525, mpz_class(315)});
  bracket.cutoff_at_least = 525;
  bracket.cutoff_at_most = mpz_class(525);
  EXPECT_EQ(frontier::crossed(bracket),
            "the bracket's ends cross: an order whose first end is at least 525 has a block ending at 315");
  // Ends that meet at 525 do not cross, so the entry is now sound and the cutoff's ends, 525 and
  // 524, are what is left to refuse. Setting the upper end back to 525 clears the last conflict.
  bracket.entries[0].at_most = 525;
  bracket.cutoff_at_most = mpz_class(524);
  EXPECT_EQ(frontier::crossed(bracket), "the bracket's ends cross: at least 525 and at most 524");
  bracket.cutoff_at_most = mpz_class(525);
  EXPECT_EQ(frontier::crossed(bracket), std::nullopt);

  // A lower end of 10^30, as a bound in logarithms gives it, against blocks
  // on either side of 10^30.
  mpz_class ten;
  mpz_ui_pow_ui(ten.get_mpz_t(), 10, 30);
  // A power other than 0 takes the place of the entry's whole lower end, which still holds 525.
  // The upper end 10^30 − 1 would pass against 525 and must fail against 10^30; an upper end of
  // exactly 10^30 must pass.
  bracket.entries[0].at_least_power_of_ten = 30;
  bracket.entries[0].at_most = ten - 1;
  bracket.cutoff_power_of_ten = 30;
  bracket.cutoff_at_most = ten + 1;
  EXPECT_EQ(frontier::crossed(bracket), "the bracket's ends cross: an order whose first end is at least 10^30 has a "
                                        "block ending at 999999999999999999999999999999");
  bracket.entries[0].at_most = ten;
  EXPECT_EQ(frontier::crossed(bracket), std::nullopt);
  bracket.cutoff_at_most = ten - 1;
  EXPECT_EQ(frontier::crossed(bracket), "the bracket's ends cross: at least 10^30 and at most "
                                        "999999999999999999999999999999");
}

// A bracket whose lower end is a power of ten and whose upper end waits on
// witnesses: the power written as such, in the text and the JSON, and the
// orders without a witness counted.
TEST(Bracket, APowerOfTenLowerEndAndTheOrdersWithoutAWitness) {
  frontier::Bracket bracket;
  bracket.length = 3;
  bracket.census_to = 100;
  // The four entries cover the forms a line can take: a known first end, a witness without one, a
  // power of ten as the lower end, and neither. The unseen orders start at 101, one past the
  // census to 100.
  bracket.entries.push_back({{0, 1, 2}, mpz_class(5), 5, mpz_class(5)});
  bracket.entries.push_back({{1, 0, 2}, std::nullopt, 101, mpz_class(7001)});
  bracket.entries.push_back({{2, 1, 0}, std::nullopt, 101, std::nullopt, 40});
  bracket.entries.push_back({{2, 0, 1}, std::nullopt, 101, std::nullopt});
  // The cutoff is reached only when every order has appeared, so its lower end is the largest one
  // among the orders, 10^40 here, and the power outranks the whole number 101 beside it. Its upper
  // end stays unknown as long as an order has neither a first end nor a witness, which is true of
  // the last two.
  bracket.cutoff_at_least = 101;
  bracket.cutoff_power_of_ten = 40;
  EXPECT_EQ(frontier::bracket_text(bracket), "[0, 1, 2] first at 5\n"
                                             "[1, 0, 2] at least 101, at most 7001\n"
                                             "[2, 1, 0] at least 10^40, no witness known\n"
                                             "[2, 0, 1] at least 101, no witness known\n"
                                             "the first cutoff of length 3 is at least 10^40 and at most unknown: 2 "
                                             "orders have neither a first end nor a witness\n");
  std::string const json = frontier::bracket_json(bracket);
  EXPECT_NE(json.find("{\"ranks\": [2, 1, 0], \"first\": null, \"at_least\": \"10^40\", \"at_most\": null}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"cutoff_at_least\": \"10^40\", \"cutoff_at_most\": null"), std::string::npos) << json;
}

// Lower ends compared where one or both are powers of ten (0: none): by
// their digits, and exactly at 10^E itself.
TEST(Bracket, PowersOfTenCompareWithWholeNumbers) {
  mpz_class ten;
  mpz_ui_pow_ui(ten.get_mpz_t(), 10, 30);
  struct Case {
    mpz_class a;
    long power_a;
    mpz_class b;
    long power_b;
    bool exceeds;
  };
  for (Case const& c : std::vector<Case>{
           {0, 30, ten - 1, 0, true},
           {0, 30, ten, 0, false},
           {ten, 0, 0, 30, false},
           {ten + 1, 0, 0, 30, true},
           {ten * 10, 0, 0, 30, true},
           {0, 31, 0, 30, true},
           {0, 30, 0, 30, false},
           {5, 0, 4, 0, true},
           {0, 200541767, ten, 0, true},
           {ten, 0, 0, 200541767, false},
       })
    EXPECT_EQ(frontier::lower_end_exceeds(c.a, c.power_a, c.b, c.power_b), c.exceeds)
        << c.a << "/10^" << c.power_a << " against " << c.b << "/10^" << c.power_b;
}

test_support::ProgramResult frontier_program(std::vector<std::string> const& arguments) {
  return test_support::run_program(FRONTIER_PATH, "orvane-frontier", arguments, {});
}

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up only
// in the checks made on the text.
std::string read_file(std::string const& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FrontierCli, WitnessAndBracketLinesAndErrors) {
  test_support::TempDir const dir;
  std::string const atlas =
      dir.write("atlas.json",
                test_support::run_program(ORVANE_PATH, "orvane", {"--atlas", "--json", "--length", "4", "1e6"}).out);
  // The atlas reaches only to 10^6, so the upper ends beyond it come from these witnesses. For [1,
  // 0, 3, 2] the bracket runs from 1000001, one past the atlas, to the witness at 299073778. That
  // is the largest upper end of all the orders and so the upper end of the cutoff.
  std::string const known = std::string(FIXTURES_DIR) + "/frontier/witnesses-4.json";
  std::string const try_help = "For more information, try '--help'.\n";
  std::string witnesses = read_file(known);
  // The text around the number ties the replacement to the factor list of 37182145. Its first
  // prime 5 becomes 3, which is still a prime in increasing order, so the product is what gives
  // the change away.
  std::string const factor = "\"37182145\", \"factors\": [[\"5\", 1]";
  std::string const tampered =
      witnesses.replace(witnesses.find(factor), factor.size(), "\"37182145\", \"factors\": [[\"3\", 1]");
  // Atlases doctored as a hostile user would: a first end moved, an unseen
  // order marked seen, a reach past what is run again. A bracket or a cutoff
  // rests on an atlas only once its census, run again, agrees.
  std::string const atlas_text = read_file(atlas);
  // Changes the first place where the text occurs and writes the result under a new name. If the
  // text is missing, the expectation fails here and the atlas is written unchanged, so the cause
  // is reported where it arises.
  auto doctored = [&](std::string const& name, std::string const& from, std::string const& to) {
    std::string text = atlas_text;
    std::size_t const at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return dir.write(name, at == std::string::npos ? text : text.replace(at, from.size(), to));
  };
  std::string const moved = doctored("moved.json", "\"first\": \"1487\"", "\"first\": \"1488\"");
  std::string const marked = doctored("marked.json", "{\"ranks\": [0, 1, 3, 2], \"first\": null",
                                      "{\"ranks\": [0, 1, 3, 2], \"first\": \"5\"");
  std::string const far = doctored("far.json", "{\"n\": \"1000000\"", "{\"n\": \"1000000000000\"");
  // Both streams and the status are compared whole. The status is 0 for a result, 1 for a file
  // that is refused or a search that finds no block, and 2 for a wrong command line, whose message
  // ends with the hint about --help. The two searches below 15 show that the limit is exclusive,
  // since the block of [2, 0, 1] ends at 15 itself, and that it is echoed as it was typed.
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
  } const cases[] = {
      {{"--bracket", "4", "--atlas", moved, "--known", known},
       "",
       "orvane-frontier: error: '" + moved +
           "': the census to 1000000 first sees [0, 1, 2, 3] at 1487, not where the "
           "atlas says\n",
       1},
      {{"--cutoff", "4", "--atlas", moved, "--known", known},
       "",
       "orvane-frontier: error: '" + moved +
           "': the census to 1000000 first sees [0, 1, 2, 3] at 1487, not where the "
           "atlas says\n",
       1},
      {{"--bracket", "4", "--atlas", marked, "--known", known},
       "",
       "orvane-frontier: error: '" + marked +
           "': the census to 1000000 first sees [0, 1, 3, 2] nowhere, not where the "
           "atlas says\n",
       1},
      {{"--bracket", "4", "--atlas", far, "--known", known},
       "",
       "orvane-frontier: error: '" + far +
           "': the atlas reaches 1000000000000, past the 100000000000 to which its "
           "census is run again here\n",
       1},
      {{"--bracket", "4", "--atlas", atlas, "--known", known},
       "[0, 1, 2, 3] first at 1487\n"
       "[0, 1, 3, 2] first at 37182148\n"
       "[0, 2, 1, 3] first at 23\n"
       "[0, 2, 3, 1] at least 37182148, at most 111546438\n"
       "[0, 3, 1, 2] first at 15\n"
       "[0, 3, 2, 1] first at 315\n"
       "[1, 0, 2, 3] first at 527\n"
       "[1, 0, 3, 2] at least 1000001, at most 299073778\n"
       "[1, 2, 0, 3] first at 19\n"
       "[1, 2, 3, 0] first at 108\n"
       "[1, 3, 0, 2] first at 25\n"
       "[1, 3, 2, 0] at least 37182145, at most 150345195\n"
       "[2, 0, 1, 3] first at 737\n"
       "[2, 0, 3, 1] first at 14\n"
       "[2, 1, 0, 3] first at 827\n"
       "[2, 1, 3, 0] first at 24\n"
       "[2, 3, 0, 1] first at 37182145\n"
       "[2, 3, 1, 0] at least 37182145, at most 185910725\n"
       "[3, 0, 1, 2] first at 1486\n"
       "[3, 0, 2, 1] first at 22\n"
       "[3, 1, 0, 2] first at 526\n"
       "[3, 1, 2, 0] first at 40\n"
       "[3, 2, 0, 1] first at 736\n"
       "[3, 2, 1, 0] first at 826\n"
       "the first cutoff of length 4 is at least 37182148 and at most 299073778\n",
       "",
       0},
      {{"--bracket", "4", "--atlas", known},
       "",
       "orvane-frontier: error: '" + known +
           "' is not an atlas of orvane (orvane --atlas --json N): it needs \"n\" and \"atlas\"\n",
       1},
      {{"--bracket", "4", "--atlas", atlas, "--known", dir.write("tampered.json", tampered)},
       "",
       "orvane-frontier: error: '" + dir.path() +
           "/tampered.json': the witness of [0, 1, 3, 2] at 37182148 is wrong: member 1 (37182145) is not the "
           "product of its factors\n",
       1},
      {{"--bracket", "4", "--atlas", dir.write("text.json", "[0, 1] first at 3\n")},
       "",
       "orvane-frontier: error: '" + dir.path() + "/text.json' is not JSON: a syntax error near byte 9\n",
       1},
      {{"--bracket", "4"},
       "",
       "orvane-frontier: error: --bracket needs the census's atlas: --atlas FILE\n" + try_help,
       2},
      {{"--witness", "[0, 0]"},
       "",
       "orvane-frontier: error: invalid pattern '[0, 0]': the ranks must be 0 to its length less one, each once\n" +
           try_help,
       2},
      {{"--witness", "[1, 2]"},
       "",
       "orvane-frontier: error: invalid pattern '[1, 2]': the ranks must be 0 to its length less one, each once\n" +
           try_help,
       2},
      {{"--witness", "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]"},
       "",
       "orvane-frontier: error: invalid pattern '[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]': its length must be 2 to 8\n" +
           try_help,
       2},
      {{"--witness", "[0, 1]", "--seconds", "1000000001"},
       "",
       "orvane-frontier: error: --seconds needs a whole number of seconds from 0 (no search) to 10^9\n" + try_help,
       2},
      {{"--witnesses", "3", "--bogus"}, "", "orvane-frontier: error: unknown option '--bogus'\n" + try_help, 2},
      {{"--witness", "[2, 0, 1]", "--below", "15", "-t", "1"},
       "[2, 0, 1] no block found below 15: 52 scans of 52 residue classes, 5 blocks sieved, 1 factored\n",
       "",
       1},
      {{"--witnesses", "3", "--json"}, "[]\n", "", 0}, // a census to 10^6 sees every order of length 3
      {{"--witnesses", "3"}, "the census saw every pattern of length 3: no witness to search for\n", "", 0},
      {{"--witness", "[2, 0, 1]", "--below", "1.5e1", "-t", "1"},
       "[2, 0, 1] no block found below 1.5e1: 52 scans of 52 residue classes, 5 blocks sieved, 1 factored\n",
       "",
       1},
      {{"--witness", "[2, 0, 1]", "--json"},
       "{\"ranks\": [2, 0, 1], \"end\": \"15\", \"members\": [{\"value\": \"13\", \"factors\": [[\"13\", 1]], \"phi\": "
       "\"12\"}, {\"value\": \"14\", \"factors\": [[\"2\", 1], [\"7\", 1]], \"phi\": \"6\"}, {\"value\": \"15\", "
       "\"factors\": [[\"3\", 1], [\"5\", 1]], \"phi\": \"8\"}]}\n",
       "",
       0},
  };
  for (Case const& c : cases) {
    test_support::ProgramResult const got = frontier_program(c.arguments);
    EXPECT_EQ(got.out, c.out) << c.arguments.front() << " " << c.arguments.back();
    EXPECT_EQ(got.err, c.err) << c.arguments.front() << " " << c.arguments.back();
    EXPECT_EQ(got.status, c.status) << c.arguments.front() << " " << c.arguments.back();
  }
}

// An atlas that orvane 0.2.0 wrote, its ends as JSON numbers, reads as the
// strings of digits orvane writes now.
TEST(FrontierCli, AnAtlasOfNumbersReadsAsOneOfStrings) {
  test_support::TempDir const dir;
  std::string const now =
      test_support::run_program(ORVANE_PATH, "orvane", {"--atlas", "--json", "--length", "4", "1e6"}).out;
  // The conversion and the comparison below prove something only if the atlas really holds its
  // ends as strings, so that is made certain first.
  ASSERT_NE(now.find("\"first\": \"1487\""), std::string::npos);
  std::string before; // every string of digits as a number
  for (std::size_t i = 0; i < now.size(); ++i) {
    // A quoted text that starts with a digit is copied without its quotes, so "1487" becomes 1487.
    // Keys start with a letter and stay quoted. Setting i to the closing quote lets the loop step
    // past it.
    if (now[i] == '"' && i + 1 < now.size() && std::isdigit(static_cast<unsigned char>(now[i + 1]))) {
      std::size_t const end = now.find('"', i + 1);
      before += now.substr(i + 1, end - i - 1);
      i = end;
    } else {
      before += now[i];
    }
  }
  // Without this check a conversion that changed nothing would compare the atlas with itself and
  // pass.
  ASSERT_NE(before.find("\"first\": 1487"), std::string::npos);
  std::string const known = std::string(FIXTURES_DIR) + "/frontier/witnesses-4.json";
  test_support::ProgramResult const a =
      frontier_program({"--bracket", "4", "--atlas", dir.write("now.json", now), "--known", known});
  test_support::ProgramResult const b =
      frontier_program({"--bracket", "4", "--atlas", dir.write("before.json", before), "--known", known});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(b.err, "");
}

// --witnesses K --known FILE: what FILE holds is not searched again (a later
// block given for [1, 3, 2, 0] stays), and every witness found is added to it.
TEST(FrontierCli, WitnessesGrowTheirFileAndResumeFromIt) {
  frontier::PariSession const pari;
  test_support::TempDir const dir;
  std::optional<frontier::Witness> const later = frontier::certify_block(150345195, 4);
  ASSERT_TRUE(later && later->ranks == (Ranks{1, 3, 2, 0}));
  std::string json = "[{\"ranks\": [1, 3, 2, 0], \"end\": \"150345195\", \"members\": [";
  for (std::size_t i = 0; i < 4; ++i) {
    frontier::FactoredMember const& m = later->members[i];
    json += std::string(i > 0 ? ", " : "") + "{\"value\": \"" + m.value.get_str() + "\", \"factors\": [";
    for (std::size_t j = 0; j < m.factors.size(); ++j)
      json += std::string(j > 0 ? ", " : "") + "[\"" + m.factors[j].first.get_str() + "\", " +
              std::to_string(m.factors[j].second) + "]";
    json += "], \"phi\": \"" + m.phi.get_str() + "\"}";
  }
  std::string const file = dir.write("known.json", json + "]}]\n");
  std::vector<std::string> const arguments = {"--witnesses", "4", "--known", file, "--seconds", "2", "-t", "1"};
  test_support::ProgramResult const first = frontier_program(arguments);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("[1, 3, 2, 0] at 150345195\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("[2, 3, 1, 0] at 185910725\n"), std::string::npos) << first.out;
  std::string const grown = read_file(file);
  EXPECT_EQ(std::count(grown.begin(), grown.end(), '\n'), 6) << grown; // the six orders a census to 10^6 misses
  std::vector<Ranks> order; // each line's witness, in lexicographic order of the ranks
  std::string const key = "{\"ranks\": [";
  for (std::size_t line = 0; line < grown.size(); line = grown.find('\n', line) + 1) {
    std::size_t const at = grown.find(key, line);
    Ranks ranks;
    for (std::size_t i = at + key.size(); grown[i] != ']'; ++i)
      if (std::isdigit(static_cast<unsigned char>(grown[i]))) ranks.push_back(static_cast<unsigned>(grown[i] - '0'));
    order.push_back(ranks);
  }
  EXPECT_EQ(order.size(), 6u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << grown;
  test_support::ProgramResult const again = frontier_program(arguments);
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(read_file(file), grown);
}

// SIGINT or SIGTERM during a search: what it found is printed, it says it was
// interrupted, and the status is 128 + the signal.
TEST(FrontierCli, AStopSignalPrintsWhatWasFound) {
  for (int signal : {2, 15}) {
    test_support::RunOptions run;
    // The signal comes after a second and a half of a search that may take 600 seconds, so the
    // program is stopped in the middle of its work and not at its end.
    run.interrupt_after_ms = 1500;
    run.interrupt_signal = signal;
    std::string const name = signal == 2 ? "SIGINT" : "SIGTERM";
    test_support::ProgramResult const one = test_support::run_program(
        FRONTIER_PATH, "orvane-frontier", {"--witness", "[4, 3, 2, 1, 0]", "--seconds", "600", "-t", "1"}, run);
    EXPECT_EQ(one.status, 128 + signal);
    // Whether a block turns up in that time depends on the machine, so both outcomes are accepted,
    // each with its own message. A block found is printed as a heading and its five members, six
    // lines in all.
    if (one.out.starts_with("[4, 3, 2, 1, 0] at ")) {
      EXPECT_EQ(one.err, "orvane-frontier: interrupted by " + name +
                             ": the block printed is the least certified one found so far\n");
      EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 6) << one.out;
    } else {
      EXPECT_EQ(one.err, "orvane-frontier: interrupted by " + name + ": no block found so far\n");
    }
  }
  // No signal is named here, and the status 130 = 128 + 2 below shows that the run is stopped by
  // SIGINT. The search over many orders has to answer it as the search for one does.
  test_support::RunOptions run;
  run.interrupt_after_ms = 1500;
  test_support::ProgramResult const many = test_support::run_program(
      FRONTIER_PATH, "orvane-frontier", {"--witnesses", "5", "--seconds", "600", "--json"}, run);
  EXPECT_EQ(many.status, 130);
  // An interrupted run must still print a complete JSON list, closing bracket included, so that
  // its output can be read back. In the note below, 75 orders at 600 seconds each make 45000
  // seconds, or 750 minutes.
  EXPECT_TRUE(many.out.starts_with("[{\"ranks\": [0, 1, 2, 3, 4], ") && many.out.ends_with("]\n")) << many.out;
  // Searches of hours are announced before they start.
  EXPECT_TRUE(many.err.starts_with("orvane-frontier: note: searching 75 orders for a witness, up to 600 s each: up to "
                                   "about 750 min; --known FILE gives the witnesses found before; --status shows "
                                   "progress\norvane-frontier: interrupted by SIGINT: 1 of ") &&
              many.err.ends_with(" patterns searched (the last one cut short)\n"))
      << many.err;
}

} // namespace

namespace {

// The first cutoff of length 4 by the anchors, from the census's atlas to
// 10^6 and the witnesses of the orders it did not see, against the census to
// 2·10^8: the cutoff, and the first block of every costly order.
TEST(FirstCutoff, LengthFourIsTheCensusCutoffAndItsCertificateChecks) {
  test_support::TempDir const dir;
  std::string const atlas =
      dir.write("atlas.json",
                test_support::run_program(ORVANE_PATH, "orvane", {"--atlas", "--json", "--length", "4", "1e6"}).out);
  std::string const known = std::string(FIXTURES_DIR) + "/frontier/witnesses-4.json";
  test_support::ProgramResult const text = frontier_program({"--cutoff", "4", "--atlas", atlas, "--known", known});
  ASSERT_EQ(text.status, 0) << text.err;
  // Only the first line is compared here; the lines for the single orders are taken one by one
  // below.
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "the first cutoff of length 4 is 185910725");
  // This census goes past 185910725, so it meets the cutoff by plain counting and gives an answer
  // that does not rest on the anchors.
  test_support::ProgramResult const census =
      test_support::run_program(ORVANE_PATH, "orvane", {"--atlas", "--length", "4", "2e8"});
  std::size_t costly = 0;
  // From each " first at " the whole line is cut out. On the first line of the text rfind gives
  // npos, and adding 1 turns it into 0, the start of the text.
  for (std::size_t at = text.out.find(" first at "); at != std::string::npos;
       at = text.out.find(" first at ", at + 1)) {
    std::size_t const start = text.out.rfind('\n', at) + 1;
    std::string const line = text.out.substr(start, text.out.find('\n', at) - start);
    if (line.ends_with(" (census)")) continue; // the census to 10^6 found it
    // The newline is part of what is looked for, so that an end cannot match the beginning of a
    // longer number.
    EXPECT_NE(census.out.find(line + "\n"), std::string::npos) << line;
    ++costly;
  }
  // The count keeps the loop from passing because it compared nothing. The other two orders the
  // census to 10^6 misses, [0, 1, 3, 2] and [2, 3, 0, 1], already have their first ends from the
  // bracket.
  EXPECT_EQ(costly, 4u); // [0, 2, 3, 1], [1, 0, 3, 2], [1, 3, 2, 0], [2, 3, 1, 0]

  std::string const json = frontier_program({"--cutoff", "4", "--atlas", atlas, "--known", known, "--json"}).out;
  std::string const certificate = dir.write("cutoff.json", json);
  // The certificate is checked from its file alone, with neither the atlas nor the witnesses on
  // the command line.
  test_support::ProgramResult const checked = frontier_program({"--check", certificate});
  EXPECT_EQ(checked.out, "the certificate holds: the first cutoff of length 4 is 185910725\n");
  EXPECT_EQ(checked.status, 0);

  // Every case starts again from the good certificate and overwrites the same file, so each
  // altered file has to be checked before the next is made, as the loop below does.
  auto altered = [&](std::string const& from, std::string const& to) {
    std::string changed = json;
    std::size_t const at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return dir.write("altered.json", changed.replace(at, from.size(), to));
  };
  std::string const prefix = "orvane-frontier: error: '" + dir.path() + "/altered.json': ";
  // Each case breaks another part of the certificate. 185910722 is 2 · 92955361, so another second
  // factor spoils the product. The block of length 4 starts at 185910725 − 3 = 185910722, so
  // 185910723 cannot be its first member. The cutoff must follow from the blocks, and an anchor
  // left out must be missed when the anchors are counted again.
  struct Case {
    std::string from, to, why;
  } const cases[] = {
      {"[\"92955361\", 1]", "[\"92955363\", 1]",
       "the block of [2, 3, 1, 0] at 185910725 is wrong: member 1 (185910722) is not the product of its factors"},
      {"{\"value\": \"185910722\"", "{\"value\": \"185910723\"",
       "the block of [2, 3, 1, 0] at 185910725 is wrong: member 1 (185910723) is not the block's member 1 ending at "
       "185910725"},
      {"\"cutoff\": \"185910725\"", "\"cutoff\": \"185910724\"",
       "the blocks give the first cutoff 185910725, not the one claimed"},
      {"\"anchors\": [\"37182145\", ", "\"anchors\": [",
       "the anchors up to 299073778 are 13 numbers, not the 12 listed"},
  };
  for (Case const& c : cases) {
    test_support::ProgramResult const refused = frontier_program({"--check", altered(c.from, c.to)});
    EXPECT_EQ(refused.err, prefix + c.why + "\n") << c.from;
    EXPECT_EQ(refused.status, 1) << c.from;
  }
}

} // namespace
