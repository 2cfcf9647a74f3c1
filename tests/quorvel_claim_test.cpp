// Reading and validating a claim: numbers, white space, UTF-8, range tests.
#include "claim.hpp"
#include "run.hpp"

#include "support/program.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

using quorvel::Claim;
using quorvel::Failure;

// 2^64 - 1, or 18446744073709551615, the largest number that parses; one more is rejected.
constexpr std::uint64_t max_u64 = UINT64_MAX;

TEST(ParseNonnegative, AcceptsOptionalPlusAndDigits) {
  // Leading zeros carry no weight, however many there are, so neither a long token nor one with
  // more than 20 digits is an overflow in itself.
  struct Case {
    std::string token;
    std::uint64_t value;
  } const cases[] = {
      {"0", 0},
      {"+0", 0},
      {"7", 7},
      {"007", 7},
      {"+315", 315},
      {"0000315", 315},
      {"18446744073709551615", max_u64},
      {"+18446744073709551615", max_u64},
      {"00000000000000000000000000018446744073709551615", max_u64},
      {std::string(5000, '0') + "42", 42},
  };
  // Compares an optional with a plain number, so an empty result counts as unequal and not as 0.
  for (auto const& c : cases) EXPECT_EQ(quorvel::parse_nonnegative(c.token), c.value) << c.token;
}

TEST(ParseNonnegative, RejectsEverythingElse) {
  // A minus sign is refused even before 0, and only ASCII digits count. 2^64 has 20 digits, just
  // like the largest accepted value, so length alone cannot settle overflow; unchecked 64-bit
  // arithmetic would wrap it to 0.
  char const* const cases[] = {
      "+",
      "-",
      "++3",
      "+-3",
      "-3",
      "-0",
      "3.0",
      "1e9",
      "1_000",
      "1,000",
      "x",
      "3x",
      " 3",
      "3+",
      "0x10",
      "18446744073709551616", // 2^64
      "99999999999999999999",
      "+18446744073709551616",
      "\xEF\xBC\x93", // fullwidth digit three
      "\xD9\xA3",     // Arabic-Indic digit three
  };
  // Overflow and malformed text give the same empty result, so a caller cannot tell them apart.
  for (char const* token : cases) EXPECT_EQ(quorvel::parse_nonnegative(token), std::nullopt) << token;
}

// What parse_claim gives for a text: a claim, or the failure text.
struct TextCase {
  // A std::string and not a C string, because one case contains a NUL byte.
  std::string text;
  std::optional<Claim> claim;
  // Compared only when claim is empty; cases that expect a claim leave it blank.
  std::string failure;
};

// A failed ASSERT returns from this function only, so the calling loop goes on to the next case.
// The caller's SCOPED_TRACE tells which text was being read.
void expect_outcome(TextCase const& c) {
  auto outcome = quorvel::parse_claim(c.text);
  if (c.claim) {
    // The streamed message is evaluated only when the assertion fails. That matters here, since
    // std::get<Failure> would throw on an outcome that holds a claim.
    ASSERT_TRUE(std::holds_alternative<Claim>(outcome)) << std::get<Failure>(outcome).text;
    EXPECT_EQ(std::get<Claim>(outcome), *c.claim);
  } else {
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
    EXPECT_EQ(std::get<Failure>(outcome).text, c.failure);
  }
}

std::string const invalid_utf8 = "cannot read candidate: stream did not contain valid UTF-8";
// The wording stays plural for every count, so one token is reported as "got 1 tokens".
std::string tokens(int n) { return "expected exactly `k cutoff`, got " + std::to_string(n) + " tokens"; }

TEST(ParseClaim, SplitsAtExactlyTheWhiteSpaceCodePoints) {
  Claim const claim{3, 315};
  // Many literals are split before 315 because a hex escape takes in every hex digit that follows
  // it, so an unsplit text would swallow the number. The NUL case is split for a similar reason,
  // as \0315 would read as the octal escape \031 and a 5. It also passes its length, 5, since
  // construction from a plain C string would stop at the NUL.
  TextCase const cases[] = {
      {"3 315", claim, ""},
      {"3\r\n315\r\n", claim, ""},
      {"3\t315", claim, ""},
      {"  \n 3    315 \t\n", claim, ""},
      {"3\v315\f", claim, ""},
      {"3\xC2\x85"
       "315",
       claim, ""}, // U+0085
      {"3\xC2\xA0"
       "315",
       claim, ""}, // U+00A0
      {"3\xE1\x9A\x80"
       "315",
       claim, ""}, // U+1680
      {"3\xE2\x80\x80"
       "315",
       claim, ""}, // U+2000
      {"3\xE2\x80\x8A"
       "315",
       claim, ""}, // U+200A
      {"3\xE2\x80\xA8"
       "315",
       claim, ""}, // U+2028
      {"3\xE2\x80\xA9"
       "315",
       claim, ""}, // U+2029
      {"3\xE2\x80\xAF"
       "315",
       claim, ""}, // U+202F
      {"3\xE2\x81\x9F"
       "315",
       claim, ""}, // U+205F
      {"3\xE3\x80\x80"
       "315",
       claim, ""}, // U+3000
      {"+3 +315", claim, ""},
      {"003 0000315", claim, ""},
      // Not white space: the pair forms one token.
      {"3\xE2\x80\x8B"
       "315",
       std::nullopt, tokens(1)}, // U+200B
      {"3\xE1\xA0\x8E"
       "315",
       std::nullopt, tokens(1)}, // U+180E
      {"3\xEF\xBB\xBF"
       "315",
       std::nullopt, tokens(1)}, // U+FEFF
      {"3\x1C"
       "315",
       std::nullopt, tokens(1)},
      {"3\x1D"
       "315",
       std::nullopt, tokens(1)},
      {"3\x1E"
       "315",
       std::nullopt, tokens(1)},
      {"3\x1F"
       "315",
       std::nullopt, tokens(1)},
      {std::string("3\0"
                   "315",
                   5),
       std::nullopt, tokens(1)},
      {"3\xE2\x80\x8B 315", std::nullopt, "k is not a nonnegative integer"},
      {"\xEF\xBB\xBF"
       "3 315",
       std::nullopt, "k is not a nonnegative integer"}, // byte-order mark
  };
  for (auto const& c : cases) {
    // Also shows texts that differ only in an invisible character, though the bytes may be hard to
    // tell apart in the output.
    SCOPED_TRACE(c.text);
    expect_outcome(c);
  }
}

TEST(ParseClaim, CountsTokensBeforeReadingNumbers) {
  // Fixes the order of the errors: the token count comes first, then k, then cutoff. So "abc 5 6"
  // is reported as three tokens although abc is no number, and "x y" names only k. The last case
  // shows that parsing applies no range limits: two numbers of 2^64 - 1 still make a claim, and
  // refusing them is left to check_claim.
  TextCase const cases[] = {
      {"", std::nullopt, tokens(0)},
      {" \n\t\r\n \xE3\x80\x80", std::nullopt, tokens(0)},
      {"5", std::nullopt, tokens(1)},
      {"3 10 7", std::nullopt, tokens(3)},
      {"abc 5 6", std::nullopt, tokens(3)},
      {"1 2 3 4 5 6 7 8 9 10 11 12", std::nullopt, tokens(12)},
      {"x y", std::nullopt, "k is not a nonnegative integer"},
      {"-3 315", std::nullopt, "k is not a nonnegative integer"},
      {"+ 315", std::nullopt, "k is not a nonnegative integer"},
      {"18446744073709551616 1", std::nullopt, "k is not a nonnegative integer"},
      {"3 -315", std::nullopt, "cutoff is not a nonnegative integer"},
      {"3 +", std::nullopt, "cutoff is not a nonnegative integer"},
      {"3 1e9", std::nullopt, "cutoff is not a nonnegative integer"},
      {"3 18446744073709551616", std::nullopt, "cutoff is not a nonnegative integer"},
      {"18446744073709551615 18446744073709551615", Claim{max_u64, max_u64}, ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    expect_outcome(c);
  }
}

TEST(ParseClaim, AcceptsExactlyWellFormedUtf8) {
  // The well-formed cases add one valid character that is not white space, so the expected error
  // is a count of three tokens, which shows that decoding succeeded. The malformed ones report the
  // encoding even where the token count is wrong too, so decoding is judged first. The cases sit
  // on both sides of each limit: U+D7FF and U+E000 pass while U+D800 and U+DFFF fail, and U+10FFFF
  // passes while U+110000 fails. The bytes C0 A0 would decode to a plain space if overlong forms
  // were let through.
  TextCase const cases[] = {
      {"3 315 \xF0\x9F\x98\x80", std::nullopt, tokens(3)}, // U+1F600, four bytes
      {"\xF4\x8F\xBF\xBF 3 315", std::nullopt, tokens(3)}, // U+10FFFF
      {"\xED\x9F\xBF 3 315", std::nullopt, tokens(3)},     // U+D7FF
      {"\xEE\x80\x80 3 315", std::nullopt, tokens(3)},     // U+E000
      {"3 315\xFF", std::nullopt, invalid_utf8},           // 0xFF anywhere
      {"\xFE 3 315", std::nullopt, invalid_utf8},
      {"3 315 \x80", std::nullopt, invalid_utf8},             // stray continuation
      {"3 315 \xC2", std::nullopt, invalid_utf8},             // truncated at the end
      {"3 \xE2\x80 315", std::nullopt, invalid_utf8},         // truncated inside
      {"\xC0\xA0 3 315", std::nullopt, invalid_utf8},         // overlong space
      {"\xC1\xBF 3 315", std::nullopt, invalid_utf8},         // overlong
      {"\xE0\x80\xA0 3 315", std::nullopt, invalid_utf8},     // overlong, three bytes
      {"\xF0\x80\x80\xA0 3 315", std::nullopt, invalid_utf8}, // overlong, four bytes
      {"\xED\xA0\x80 3 315", std::nullopt, invalid_utf8},     // U+D800
      {"\xED\xBF\xBF 3 315", std::nullopt, invalid_utf8},     // U+DFFF
      {"\xF4\x90\x80\x80 3 315", std::nullopt, invalid_utf8}, // U+110000
      {"\xF5\x80\x80\x80 3 315", std::nullopt, invalid_utf8},
      {"3 315 x\xF0\x9F\x98", std::nullopt, invalid_utf8},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    expect_outcome(c);
  }
}

TEST(CheckClaim, TestsRangesInOrderAndGivesFactorial) {
  struct Case {
    std::uint64_t k, cutoff;
    // A number means success and holds k!; a string is the expected failure text. The numbers are
    // written as std::uint64_t because a plain int would need a narrowing conversion, which the
    // variant's constructor does not accept.
    std::variant<std::uint64_t, std::string> outcome;
  } const cases[] = {
      {1, 1, std::uint64_t{1}},
      {2, 6, std::uint64_t{2}},
      {5, 5, std::uint64_t{120}},
      {10, 10, std::uint64_t{3628800}},
      {3, 200000000, std::uint64_t{6}},
      {0, 0, "k must lie in 1..=10"},
      {0, 5, "k must lie in 1..=10"},
      {11, 200000001, "k must lie in 1..=10"},
      {max_u64, 5, "k must lie in 1..=10"},
      {3, 200000001, "cutoff 200000001 exceeds resource limit 200000000"},
      {3, max_u64, "cutoff 18446744073709551615 exceeds resource limit 200000000"},
      {10, 5, "no length-k block ends by the claimed cutoff"},
      {5, 4, "no length-k block ends by the claimed cutoff"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " " + std::to_string(c.cutoff));
    auto outcome = quorvel::check_claim(c.k, c.cutoff);
    // The alternative held by the expected value decides which one the outcome must hold.
    if (auto const* total = std::get_if<std::uint64_t>(&c.outcome)) {
      ASSERT_TRUE(std::holds_alternative<std::uint64_t>(outcome));
      EXPECT_EQ(std::get<std::uint64_t>(outcome), *total);
    } else {
      ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
      EXPECT_EQ(std::get<Failure>(outcome).text, std::get<std::string>(c.outcome));
    }
  }
}

TEST(ReadClaim, NamesTheSystemError) {
  test_support::TempDir dir;
  // write returns the path of the file it made, which serves below both as a good claim and as a
  // wrongly used directory.
  std::string const file = dir.write("claim.txt", "3 315\n");
  struct Case {
    std::string path;
    std::string failure;
  } const cases[] = {
      {dir.path() + "/missing.txt", "cannot read candidate: No such file or directory (os error 2)"},
      {dir.path(), "cannot read candidate: Is a directory (os error 21)"},
      {file + "/x", "cannot read candidate: Not a directory (os error 20)"},
      {dir.path() + "/" + std::string(300, 'a'), "cannot read candidate: File name too long (os error 36)"},
  };
  for (auto const& c : cases) {
    auto outcome = quorvel::read_claim(c.path.c_str());
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome)) << c.path;
    EXPECT_EQ(std::get<Failure>(outcome).text, c.failure);
  }
  // The same file read directly succeeds, so the "Not a directory" case above fails because of its
  // path and not its contents. If the read failed, std::get would throw and fail the test.
  EXPECT_EQ(std::get<Claim>(quorvel::read_claim(file.c_str())), (Claim{3, 315}));
}

TEST(ReadClaim, ReadsFilesWhoseSizeIsNoGuide) {
  // /dev/null reports size 0 and holds nothing; a large file is read past any buffer.
  EXPECT_EQ(std::get<Failure>(quorvel::read_claim("/dev/null")).text, tokens(0));
  test_support::TempDir dir;
  // 3 MiB of spaces, six bytes of claim and 1 MiB of newlines, 4194310 bytes in all. A reader that
  // stopped within the first 3 MiB would find no tokens.
  std::string const big = dir.write("big.txt", std::string(3 << 20, ' ') + "4 1000" + std::string(1 << 20, '\n'));
  EXPECT_EQ(std::get<Claim>(quorvel::read_claim(big.c_str())), (Claim{4, 1000}));
}

} // namespace

namespace {

TEST(Run, AnEmptyArgumentVectorGetsTheProgramsOwnName) {
  // The empty list lacks even the program name that normally comes first, so the usage line falls
  // back to "quorvel". The report names the stream, the full line with its newline, and the exit
  // status.
  EXPECT_EQ(quorvel::run({}),
            (quorvel::Report{quorvel::Stream::standard_error, "FAIL: usage: quorvel CANDIDATE.txt\n", 1}));
}

} // namespace
