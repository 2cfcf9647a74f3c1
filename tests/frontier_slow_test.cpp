// orvane-frontier against orvane's census (minutes in all): no bound passes
// a first block the census found, and the census finds nothing below a bound.
#include "bounds_table.hpp"
#include "inputs.hpp"
#include "json_value.hpp"
#include "known_cutoffs.hpp"
#include "log_bound.hpp"
#include "longer_lower.hpp"
#include "lower_report.hpp"
#include "pari_session.hpp"
#include "pattern_bound.hpp"
#include "pattern_text.hpp"
#include "primes.hpp"
#include "report.hpp"
#include "support/program.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

test_support::ProgramResult frontier_program(std::vector<std::string> const& arguments) {
  return test_support::run_program(FRONTIER_PATH, "orvane-frontier", arguments, {});
}

// Length 5 against orvane's census through 10^9: every pattern it saw has a
// bound at most its first end, every pattern it did not see a bound above
// 10^9 (the bound says why), and the bounds are the same on 1 and 2 threads.
TEST(FrontierAgainstCensus, LengthFiveThroughOneBillion) {
  test_support::ProgramResult const census =
      test_support::run_program(ORVANE_PATH, "orvane", {"--atlas", "--length", "5", "1e9"}, {});
  ASSERT_EQ(census.status, 0) << census.err;
  test_support::ProgramResult const one = frontier_program({"--bounds", "5", "--threads", "1"});
  test_support::ProgramResult const two = frontier_program({"--bounds", "5", "--threads", "2"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, two.out);
  std::map<std::string, std::string> first; // pattern text -> "first at e" or "none by N"
  for (std::size_t at = 0; at < census.out.size();) {
    std::size_t const end = census.out.find('\n', at);
    std::string const line = census.out.substr(at, end - at);
    at = end + 1;
    std::size_t const close = line.find("] ");
    if (line.starts_with("[") && close != std::string::npos && line.size() > 14 &&
        std::count(line.begin(), line.end(), ',') == 4)
      first[line.substr(0, close + 1)] = line.substr(close + 2);
  }
  ASSERT_EQ(first.size(), 120u);
  std::size_t seen = 0;
  for (std::size_t at = 0; at < one.out.size();) {
    std::size_t const end = one.out.find('\n', at);
    std::string const line = one.out.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("[")) continue;
    std::size_t const close = line.find("] none below ");
    std::string const pattern = line.substr(0, close + 1);
    mpz_class const bound(line.substr(close + 13, line.find(':', close) - close - 13));
    std::string const census_says = first.at(pattern);
    if (census_says.starts_with("first at ")) {
      ++seen;
      EXPECT_LE(bound, mpz_class(census_says.substr(9))) << line;
    } else {
      EXPECT_GE(bound, mpz_class(1000000000)) << line;
    }
  }
  EXPECT_EQ(seen, 74u);
  EXPECT_TRUE(one.out.ends_with("the first cutoff of length 5 is at least "
                                "248697058489879886676479289435973511424597310554477421738\n"))
      << one.out.substr(one.out.rfind('\n', one.out.size() - 2));
}

// The certified witnesses of the 46 orders of length 5 that the census does
// not see by 10^9 (docs/witnesses-5.json, each verified again as it is read)
// bracket the first cutoff; the certificate of the first cutoff
// (docs/cutoff-5.json) holds, claim by claim.
TEST(FrontierLengthFive, WitnessesBracketTheCutoffAndItsCertificateHolds) {
  test_support::TempDir const dir;
  test_support::ProgramResult const census =
      test_support::run_program(ORVANE_PATH, "orvane", {"--atlas", "--json", "--length", "5", "1e9"}, {});
  ASSERT_EQ(census.status, 0) << census.err;
  std::string const atlas = dir.write("atlas.json", census.out);
  std::string const docs = DOCS_DIR;
  test_support::ProgramResult const bracket =
      frontier_program({"--bracket", "5", "--atlas", atlas, "--known", docs + "/witnesses-5.json"});
  ASSERT_EQ(bracket.status, 0) << bracket.err;
  EXPECT_EQ(std::count(bracket.out.begin(), bracket.out.end(), '\n'), 121);
  EXPECT_TRUE(bracket.out.ends_with(
      "the first cutoff of length 5 is at least 248697058489879886676479289435973511424597310554477421738 and at most "
      "274111356437750824001083012444029198723461269297270734908\n"))
      << bracket.out.substr(bracket.out.rfind('\n', bracket.out.size() - 2));

  test_support::ProgramResult const checked = frontier_program({"--check", docs + "/cutoff-5.json"});
  EXPECT_EQ(checked.out, "the certificate holds: the first cutoff of length 5 is "
                         "274111356437750824001083012444029198723461269297270734908\n");
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(checked.status, 0);
  // --at quotes the cutoff the certificate proves.
  EXPECT_EQ("the certificate holds: the first cutoff of length 5 is " +
                frontier::known_cutoffs().at(4).at_least.get_str() + "\n",
            checked.out);
}

// Length 6 from the tree's files, searching nothing: the atlas
// (docs/atlas-6.json) is the census's to 2·10^10, every witness of
// docs/witnesses-6.json is verified again as it is read (sieved members
// from lemma 6), each order the census does not see has one, ending past
// the census, and the largest is the upper end that --at quotes.
TEST(FrontierLengthSix, TheWitnessesInTheTreeHold) {
  std::string const docs = DOCS_DIR;
  frontier::PariSession const pari;
  auto atlas = frontier::read_atlas(docs + "/atlas-6.json", 6);
  ASSERT_TRUE(std::holds_alternative<frontier::CensusAtlas>(atlas)) << std::get<std::string>(atlas);
  frontier::CensusAtlas const& census = std::get<frontier::CensusAtlas>(atlas);
  EXPECT_EQ(census.n, 20000000000);
  EXPECT_EQ(frontier::confirm_atlas(census, 6, 2), std::nullopt);
  auto read = frontier::least_witnesses(docs + "/witnesses-6.json", {}, 2);
  ASSERT_TRUE((std::holds_alternative<std::map<frontier::Ranks, frontier::Witness>>(read)))
      << std::get<std::string>(read);
  auto const& witnesses = std::get<std::map<frontier::Ranks, frontier::Witness>>(read);
  mpz_class largest = 0;
  std::size_t unseen = 0;
  for (auto const& [ranks, first] : census.first) {
    auto const witness = witnesses.find(ranks);
    if (first) {
      EXPECT_EQ(witness, witnesses.end()) << frontier::pattern_text(ranks) << ": the census sees it";
      continue;
    }
    ++unseen;
    ASSERT_NE(witness, witnesses.end()) << frontier::pattern_text(ranks) << " has no witness";
    EXPECT_GT(witness->second.end, census.n);
    largest = std::max(largest, witness->second.end);
  }
  EXPECT_EQ(unseen, 529u);
  EXPECT_EQ(witnesses.size(), unseen);
  EXPECT_EQ(frontier::known_cutoffs().at(5).at_most, largest);
  // Bounds whose rounds went on from stalled searches stay at or below the
  // witnesses: [0, 1, 3, 4, 5, 2] rose from 10^38 to 10^1125 that way, and
  // the bound of [2, 4, 3, 5, 1, 0] is its witness's end, its first block.
  std::vector<std::uint32_t> const primes = frontier::primes_up_to(1000000);
  frontier::Ranks const risen = {0, 1, 3, 4, 5, 2}, exact = {2, 4, 3, 5, 1, 0};
  frontier::PatternBound const bound = frontier::pattern_bound(risen, primes, 400000);
  EXPECT_LE(bound.below, witnesses.at(risen).end) << bound.reason;
  EXPECT_GT(bound.below, mpz_class("1" + std::string(1125, '0'))) << bound.reason;
  EXPECT_EQ(frontier::pattern_bound(exact, primes, 400000).below, witnesses.at(exact).end);
}

// Length 7 from the tree: the atlas (docs/atlas-7.json) is the census's to
// 10^10, 627 of the 5040 orders seen; the lower end that --at quotes is the
// proven bound of its order, searched again; and the bounds of the three
// orders the census sees last do not pass their first ends.
TEST(FrontierLengthSeven, TheAtlasAndTheLowerEndInTheTreeHold) {
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "a census to 10^10 is for the release build";
  std::string const docs = DOCS_DIR;
  auto atlas = frontier::read_atlas(docs + "/atlas-7.json", 7);
  ASSERT_TRUE(std::holds_alternative<frontier::CensusAtlas>(atlas)) << std::get<std::string>(atlas);
  frontier::CensusAtlas const& census = std::get<frontier::CensusAtlas>(atlas);
  EXPECT_EQ(census.n, 10000000000);
  EXPECT_EQ(frontier::confirm_atlas(census, 7, 2), std::nullopt);
  std::vector<std::pair<mpz_class, frontier::Ranks>> seen;
  for (auto const& [ranks, first] : census.first)
    if (first) seen.emplace_back(*first, ranks);
  EXPECT_EQ(seen.size(), 627u);
  std::sort(seen.begin(), seen.end());
  std::vector<std::uint32_t> const primes = frontier::primes_up_to(1000000);
  for (std::size_t i = seen.size() - 3; i < seen.size(); ++i) {
    frontier::PatternBound const bound = frontier::pattern_bound(seen[i].second, primes, 400000);
    EXPECT_LE(bound.below, seen[i].first) << frontier::pattern_text(seen[i].second) << ": " << bound.reason;
  }
  frontier::KnownCutoff const& seventh = frontier::known_cutoffs().at(6);
  EXPECT_EQ(frontier::pattern_bound(frontier::length_seven_order_bounded(), primes, frontier::length_seven_nodes).below,
            seventh.at_least);
}

// Every order of length 7 bounded in certified logarithms without a search,
// the unseen ones from the census's reach: no bound passes a first end of
// the census, and the largest is the lower end of length 7 in the tree.
TEST(FrontierLengthSeven, EveryOrderIsBoundedInLogarithms) {
  std::string const docs = DOCS_DIR;
  auto atlas = frontier::read_atlas(docs + "/atlas-7.json", 7); // confirmed by the test above
  ASSERT_TRUE(std::holds_alternative<frontier::CensusAtlas>(atlas)) << std::get<std::string>(atlas);
  frontier::CensusAtlas const& census = std::get<frontier::CensusAtlas>(atlas);
  std::vector<frontier::Ranks> patterns = frontier::patterns_of_length(7);
  std::vector<mpz_class> reaches;
  for (frontier::Ranks const& ranks : patterns) reaches.push_back(census.first.at(ranks) ? mpz_class(0) : census.n);
  frontier::LogSupply const supply = frontier::make_log_supply(7, frontier::log_supply_to, 2);
  std::vector<std::uint32_t> const primes = frontier::primes_up_to(1000000);
  std::map<frontier::Ranks, frontier::PatternBound> const shorter =
      frontier::restriction_bounds(patterns, primes, 0, {.threads = 2});
  frontier::BoundsTable const table = frontier::bounds_table(
      {.patterns = patterns, .reaches = reaches, .shorter = &shorter}, primes, {.threads = 2}, &supply);
  std::size_t seen = 0;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    frontier::PatternBound const& bound = table.bounds[i];
    std::optional<mpz_class> const& first = census.first.at(patterns[i]);
    if (!first) {
      EXPECT_GT(bound.below, census.n) << frontier::pattern_text(patterns[i]);
      continue;
    }
    ++seen;
    mpz_class ten;
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(bound.power_of_ten));
    EXPECT_LE(bound.below, *first) << frontier::pattern_text(patterns[i]) << ": " << bound.reason;
    EXPECT_LE(ten, *first) << frontier::pattern_text(patterns[i]) << ": " << bound.power_reason;
  }
  EXPECT_EQ(seen, 627u);
  EXPECT_EQ(table.cutoff_power_of_ten, frontier::length_seven_power_of_ten);
  EXPECT_EQ(table.patterns[table.cutoff_pattern], frontier::length_seven_dearest());
  EXPECT_EQ(frontier::known_cutoffs().at(6).at_least_power_of_ten, frontier::length_seven_power_of_ten);
  // The bounds in the tree are these, byte for byte
  // (`orvane-frontier --bounds 7 --nodes 0 --atlas docs/atlas-7.json --json`).
  std::ifstream shipped(docs + "/bounds-7.json");
  std::string const text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text == frontier::bounds_json(table, true)) << "docs/bounds-7.json differs from the bounds computed";
}

// Length 8 against orvane's census through 10^9 (1722 of the 40320 orders
// seen): no order's bound in certified logarithms passes its first end, and
// no upper end by the sieve lies below it; the shipped upper ends hold.
TEST(FrontierLengthEight, BoundsAndUpperEndsBracketTheCensus) {
  std::string const atlas_path = testing::TempDir() + "atlas-8.json";
  {
    auto const census = test_support::run_program(ORVANE_PATH, "orvane", {"--atlas", "--json", "--length", "8", "1e9"});
    ASSERT_EQ(census.status, 0) << census.err;
    std::ofstream(atlas_path) << census.out;
  }
  auto atlas = frontier::read_atlas(atlas_path, 8);
  ASSERT_TRUE(std::holds_alternative<frontier::CensusAtlas>(atlas)) << std::get<std::string>(atlas);
  std::vector<std::pair<frontier::Ranks, mpz_class>> seen;
  for (auto const& [ranks, first] : std::get<frontier::CensusAtlas>(atlas).first)
    if (first) seen.emplace_back(ranks, *first);
  EXPECT_EQ(seen.size(), 1722u);
  frontier::LogSupply const supply = frontier::make_log_supply(8, frontier::log_supply_to, 2);
  std::vector<long> powers(seen.size());
  {
    std::vector<std::jthread> halves;
    for (std::size_t half = 0; half < 2; ++half)
      halves.emplace_back([&, half] {
        for (std::size_t i = half; i < seen.size(); i += 2)
          powers[i] = frontier::log_pattern_bound(seen[i].first, supply).power_of_ten;
      });
  }
  std::ifstream in(DOCS_DIR "/upper-8.json");
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    mpz_class ten;
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, static_cast<unsigned long>(powers[i]));
    EXPECT_LE(ten, seen[i].second) << frontier::pattern_text(seen[i].first);
    std::string const ranks = "{\"ranks\": " + frontier::pattern_text(seen[i].first) + ", \"upper_end\": \"10^";
    std::size_t const at = text.find(ranks);
    ASSERT_NE(at, std::string::npos) << ranks;
    mpz_class upper;
    mpz_ui_pow_ui(upper.get_mpz_t(), 10, std::stoul(text.substr(at + ranks.size(), 20)));
    EXPECT_GE(upper, seen[i].second) << frontier::pattern_text(seen[i].first);
  }
  std::string const end = "10^" + std::to_string(frontier::length_eight_upper_power_of_ten);
  auto const checked = frontier_program({"--check", DOCS_DIR "/upper-8.json"});
  EXPECT_EQ(checked.out, "the upper ends hold: every order of length 8 has a block that ends below " + end +
                             ", so the first cutoff of length 8 is at most " + end + " ([0, 1, 2, 4, 6, 7, 5, 3])\n");
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(checked.status, 0);
}

// The shipped lower ends of lengths 9 to 12 hold, derived again by --check,
// and a claim a decade too high is refused; the chain from length 8's order
// gives lengths 9 and 10 again as shipped.
TEST(FrontierLengthsNineToTwelve, TheShippedLowerEndsHold) {
  std::string const path = DOCS_DIR "/lower-12.json";
  auto const checked = frontier_program({"--check", path, "--threads", "2"});
  EXPECT_EQ(checked.out, "the lower ends hold (each order's bound derived again): c9 ≥ 10^14484193034422123279, c10 "
                         "≥ 10^(2.689·10^39), c11 ≥ 10^(4.856·10^59), c12 ≥ 10^(1.072·10^107)\n");
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(checked.status, 0);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string const claim = "\"at_least\": \"10^14484193034422123279\"";
  std::size_t const at = text.find(claim);
  ASSERT_NE(at, std::string::npos);
  std::string changed = text;
  changed.replace(at, claim.size(), "\"at_least\": \"10^14484193034422123280\"");
  std::string const name = testing::TempDir() + "lower-12-changed.json";
  std::ofstream(name) << changed;
  auto const refused = frontier_program({"--check", name, "--threads", "2"});
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "orvane-frontier: error: '" + name +
                "': [0, 1, 6, 8, 7, 3, 5, 4, 2]: its lower end 10^14484193034422123280 is not proven: lemma 8 "
                "gives 10^14484193034422123279\n");
  EXPECT_EQ(refused.status, 1);
  std::vector<frontier::LongerLowerEnd> const ends =
      frontier::longer_lower_ends(frontier::LongerJob{frontier::length_eight_bounded(), 10, 2, {}, nullptr});
  std::string const json = frontier::lower_ends_json(ends);
  std::string const both = json.substr(0, json.rfind("\n]}"));
  EXPECT_TRUE(text.starts_with(both)) << "the chain to length 10 differs from docs/lower-12.json";
}

// F(10^10) from the known cutoffs is the census's.
TEST(FrontierAt, TheCensusToTenBillionAgrees) {
  if (test_support::built_with_address_sanitizer()) GTEST_SKIP() << "a census to 10^10 is for the release build";
  test_support::ProgramResult const census = test_support::run_program(ORVANE_PATH, "orvane", {"1e10"}, {});
  EXPECT_EQ(census.out, "F(10000000000) = 4\n74 of 120 strict patterns of length 5 occurred by 10000000000\n");
  EXPECT_TRUE(frontier_program({"--at", "1e10"}).out.starts_with("F(1e10) = 4\n"));
}

} // namespace
