// The census program's command line and the text of its reports.
#include "bound_text.hpp"
#include "options.hpp"
#include "report.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvane;

// Each row pairs a text with the Bound it must give. Where several faults apply they have a rank:
// 1.5e0+x is malformed although 1.5e0 alone is not_whole, and 1e-1+2^64 is not_whole although 2^64
// alone is too_large.
TEST(ReadBound, TheFormsPeopleWrite) {
  constexpr BoundFault malformed = BoundFault::malformed, not_whole = BoundFault::not_whole,
                       negative = BoundFault::negative, too_large = BoundFault::too_large;
  // The total is what must fit in 0..2^64-1, not each partial sum: 5-10+20 dips to -5 and still
  // gives 15, and 2^125-2^125 gives 0. The room for such steps is bounded, though: 2^126-2^126 is
  // too_large even though its terms cancel.
  struct Case {
    // Digits beyond 64 bits are no fault by themselves: 0 times any power of ten is 0, 1 to a huge
    // power is 1, and a huge base to the power 0 is 1. A negative exponent is accepted while the
    // result stays whole, so 150e-1 is 15 but 1e-1 is refused.
    char const* text;
    // A row with one initializer leaves the fault at its default, the state of a text that was
    // read. A faulty row expects the value 0 beside its fault.
    Bound bound;
  } const cases[] = {
      {"0", {0}},
      {"1000", {1000}},
      {"007", {7}},
      {"18446744073709551615", {UINT64_MAX}},
      {"2e8", {200000000}},
      {"2E8", {200000000}},
      {"1e+9", {1000000000}},
      {"1.5e9", {1500000000}},
      {"1.50E+1", {15}},
      {"150e-1", {15}},
      {"0e99", {0}},
      {"0.0e-5", {0}},
      {"0e99999999999999999999999", {0}},
      {"1e19", {10000000000000000000u}},
      {"2^10", {1024}},
      {"2^64-1", {UINT64_MAX}},
      {"10^12-1", {999999999999}},
      {"0^0", {1}},
      {"1^99999999999999999999999", {1}},
      {"99999999999999999999999999^0", {1}},
      {"1e15+1e9", {1000001000000000}},
      {"1e3-1e3+7", {7}},
      {"5-10+20", {15}},
      {"-5+10", {5}},
      {"-0", {0}},
      {"2^64-2^63+2^63-1", {UINT64_MAX}},
      {"18446744073709551616", {0, too_large}},
      {"2^64", {0, too_large}},
      {"99999999999999999999999999999999999999999", {0, too_large}},
      {"99999999999999999999999999999999999999999e0", {0, too_large}},
      {"2e19", {0, too_large}},
      {"1e20-1", {0, too_large}},
      {"2^125-2^125", {0}},
      {"2^126-2^126", {0, too_large}},
      {"1e99999999999999999999", {0, too_large}},
      {"1.5e0", {0, not_whole}},
      {"1e-1", {0, not_whole}},
      {"15e-99999999999999999999", {0, not_whole}},
      {"1e-1+2^64", {0, not_whole}},
      {"-5", {0, negative}},
      {"5-10", {0, negative}},
      {"", {0, malformed}},
      {"1.5", {0, malformed}},
      {"1.e5", {0, malformed}},
      {".5e1", {0, malformed}},
      {"1e", {0, malformed}},
      {"e5", {0, malformed}},
      {"1e2e3", {0, malformed}},
      {"2^", {0, malformed}},
      {"2^3^2", {0, malformed}},
      {"2^1e3", {0, malformed}},
      {"+5", {0, malformed}},
      {"5+", {0, malformed}},
      {"5--3", {0, malformed}},
      {"1e+-3", {0, malformed}},
      {"1 000", {0, malformed}},
      {"12a", {0, malformed}},
      {"1.5e0+x", {0, malformed}},
      {"\xEF\xBC\x95", {0, malformed}}, // fullwidth five
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the printed text tells
  // which row failed.
  for (auto const& c : cases) EXPECT_EQ(read_bound(c.text), c.bound) << c.text;
}

// The list holds only the words after the program name, so element 0 is already an option or N.
// Taking a vector lets a test write the arguments as a braced list.
Command parse(std::vector<char const*> arguments) { return parse_command_line(arguments); }

// The end of the message for a malformed bound, the same for N and for --from. The rows below put
// the option and the quoted text in front of it.
std::string const malformed_tail = "expected digits, AeB (A times 10 to the B), A^B, or sums and differences of "
                                   "them, such as 2e8, 1.5e9, 2^64-1 or 1e15+1e9";

// get_if gives null when the command is not a UsageError, and the placeholder then shows up as a
// readable mismatch; std::get would throw instead and end the test at that row.
std::string usage_message(Command const& command) {
  auto const* error = std::get_if<UsageError>(&command);
  return error ? error->message : "(no usage error)";
}

// std::get throws if the parser returned another alternative, which fails the test. Comparing
// whole Options also checks that what was not asked for kept its default.
TEST(ParseCommandLine, OptionsInAnyOrder) {
  EXPECT_EQ(std::get<Options>(parse({"1000"})), (Options{1000, OutputForm::lines, StatusMode::automatic}));
  EXPECT_EQ(std::get<Options>(parse({"--cutoffs", "2e8"})), (Options{200000000, OutputForm::cutoffs}));
  EXPECT_EQ(std::get<Options>(parse({"5", "--candidate"})), (Options{5, OutputForm::candidate}));
  // Repeating one output form is harmless; only two different forms conflict, as the usage errors
  // below check.
  EXPECT_EQ(std::get<Options>(parse({"--json", "--json", "5"})), (Options{5, OutputForm::json}));
  // The last of --status and --no-status wins, checked here in one order and below in the other,
  // with N standing between them.
  EXPECT_EQ(std::get<Options>(parse({"--status", "--no-status", "5"})),
            (Options{5, OutputForm::lines, StatusMode::off}));
  EXPECT_EQ(std::get<Options>(parse({"--no-status", "5", "--status"})),
            (Options{5, OutputForm::lines, StatusMode::on}));
  // After -- nothing is taken as an option, yet N is still read from what follows.
  EXPECT_EQ(std::get<Options>(parse({"--", "5"})), (Options{5}));
  // The fourth initializer of Options is the start of the window and the fifth the atlas flag, so
  // 1e3 must arrive as 1000 and --atlas as true.
  EXPECT_EQ(std::get<Options>(parse({"--from", "1e3", "--atlas", "2e3"})),
            (Options{2000, OutputForm::lines, StatusMode::automatic, 1000, true}));
  EXPECT_EQ(std::get<Options>(parse({"-t", "3", "5"})).threads, 3u);
  EXPECT_EQ(std::get<Options>(parse({"--threads=8", "5"})).threads, 8u);
  // --from can be checked against N only once both are known, so it may follow N. The range
  // includes its end: 2e3 is 2000, and from 2000 is accepted.
  EXPECT_EQ(std::get<Options>(parse({"2e3", "--json", "--from=2000"})),
            (Options{2000, OutputForm::json, StatusMode::automatic, 2000}));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse({"5", "--help"})));
  // Help needs no N: this must not end in the "missing N" error.
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse({"-h"})));
  // Help answers a sound command line only, in whatever order.
  for (auto const& arguments : std::vector<std::vector<char const*>>{
           {"--help", "--bogus"}, {"--bogus", "--help"}, {"-V", "--bogus"}, {"--help", "1x"}, {"1x", "-h"}})
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse(arguments))) << arguments[0] << " " << arguments[1];
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse({"--version"})));
  Options const lengths = std::get<Options>(parse({"--length", "10", "2^64-1", "--counts"}));
  // 2^64-1 is the largest N there is; one more is a usage error.
  EXPECT_EQ(lengths.n, UINT64_MAX);
  EXPECT_EQ(lengths.lengths, 10u);
  EXPECT_TRUE(lengths.counts && lengths.atlas); // counts are printed in the atlas
  EXPECT_EQ(std::get<Options>(parse({"--length=1", "--from", "1.5e3", "1e15+1e9"})),
            (Options{1000001000000000, OutputForm::lines, StatusMode::automatic, 1500, false, 0, 1}));
}

// Messages are compared in full, and they quote an argument as it was typed, not as the value read
// from it. For a conflict, the rows expect the two options in the order they were given.
TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    // A leading dash does not by itself make an option: -x is an unknown one, but -5 is read as N
    // and refused as negative. After --, even --json is read as N and is malformed.
    std::vector<char const*> arguments;
    // A value can be well formed and still be refused for its range: --from must lie in 1..N, so
    // with N = 5 both 0 and 6 fail. Counts of threads and lengths give one message for a bad
    // number and for no number at all.
    std::string message;
  } const cases[] = {
      {{}, "missing N"},
      {{"--json"}, "missing N"},
      {{"5", "6"}, "unexpected argument '6': N is already 5"},
      {{"--frobnicate", "5"}, "unknown option '--frobnicate'"},
      {{"-x", "5"}, "unknown option '-x'"},
      {{"--json", "--candidate", "5"}, "--json and --candidate cannot be used together"},
      {{"--cutoffs", "5", "--json"}, "--cutoffs and --json cannot be used together"},
      {{"--from", "0", "5"}, "--from 0 must lie in 1..5"},
      {{"--from=6", "5"}, "--from 6 must lie in 1..5"},
      {{"5", "--from"}, "--from needs a value: --from A"},
      {{"--from", "x", "5"}, "invalid --from 'x': " + malformed_tail},
      {{"--from", "2", "--candidate", "5"},
       "--from and --candidate cannot be used together: a candidate's claim counts from 1"},
      {{"--atlas", "--candidate", "5"}, "--atlas and --candidate cannot be used together"},
      {{"-t", "0", "5"}, "invalid thread count '0': expected a number from 1 to 4096"},
      {{"--threads=x", "5"}, "invalid thread count 'x': expected a number from 1 to 4096"},
      {{"5", "--threads"}, "--threads needs a value: --threads N"},
      {{"-5"}, "invalid N '-5': negative"},
      {{"2^64"}, "invalid N '2^64': larger than 18446744073709551615"},
      {{"--from", "2.5e0", "5"}, "invalid --from '2.5e0': not a whole number"},
      {{"--from=3-4", "5"}, "invalid --from '3-4': negative"},
      {{"--length", "11", "5"}, "invalid length '11': expected a number from 1 to 10"},
      {{"--length=0", "5"}, "invalid length '0': expected a number from 1 to 10"},
      {{"5", "--length"}, "--length needs a value: --length K"},
      {{"--counts", "--candidate", "5"}, "--counts and --candidate cannot be used together"},
      {{"--length", "6", "--candidate", "5"}, "--length and --candidate cannot be used together"},
      {{"--", "--json"}, "invalid N '--json': " + malformed_tail},
      {{"18446744073709551616"}, "invalid N '18446744073709551616': larger than 18446744073709551615"},
  };
  for (auto const& c : cases) EXPECT_EQ(usage_message(parse(c.arguments)), c.message);
}

// The censuses are built by hand, so only the wording is under test and no sweep runs.
TEST(FormatReport, EveryForm) {
  // With no next total, the line about the next length is left out and JSON prints null.
  Census const complete{{2, 0, std::nullopt}, {1, 6}, {}, {}, {}};
  // Here length 4 is under way: 16 of its 4! = 24 patterns were seen. The last cutoff, 315,
  // belongs to length 3 and is what the candidate form prints.
  Census const with_next{{3, 16, 24}, {1, 6, 315}, {}, {}, {}};
  Census const none{{0, 0, std::nullopt}, {}, {}, {}, {}};
  // The census through 8 with its record: [0, 2, 1] first ends at 8, [1, 0, 2] at 7.
  Census const at_8{{2, 2, 6}, {1, 6}, {{1}, {3, 6}, {0, 8, 7, 0, 0, 0}}, {}, {}};
  // And its counts: phi(1..8) = 1 1 2 2 4 2 6 4, ties at 2 and 4 for length 2.
  Census const counted_8{at_8.result, at_8.cutoffs, at_8.first_ends, {{8}, {3, 2}, {0, 1, 1, 0, 0, 0}}, {0, 2, 4}};
  // These options skip the parser, which turns the atlas on for --counts, so both flags are set by
  // hand.
  Options counts_8{8};
  counts_8.atlas = counts_8.counts = true;
  // JSON adds sums per length. At N = 8, length 2 has 3 + 2 = 5 strict blocks and 2 ties, which
  // are the 7 blocks that fit; length 3 has 2 and 4, which are all 6.
  Options counts_8_json = counts_8;
  counts_8_json.form = OutputForm::json;
  struct Case {
    Options options;
    // A reference, so several rows share one census; it must name an object that outlives the
    // table, as the locals above do.
    Census const& census;
    // In JSON, n, from, cutoffs, first ends and block counts are quoted, while f, next_seen and
    // next_total are bare numbers. A first end of 0 means the pattern was not seen: it prints as
    // "none" in the lines and null in JSON.
    std::string report;
  } const cases[] = {
      {{1000}, with_next, "F(1000) = 3\n16 of 24 strict patterns of length 4 occurred by 1000\n"},
      {{6}, complete, "F(6) = 2\n"},
      {{0}, none, "F(0) = 0\n"},
      {{1000, OutputForm::cutoffs},
       with_next,
       "F(1000) = 3\nfirst cutoff for length 1: 1\nfirst cutoff for length 2: 6\n"
       "first cutoff for length 3: 315\n16 of 24 strict patterns of length 4 occurred by 1000\n"},
      {{1000, OutputForm::candidate}, with_next, "3 315\n"},
      {{1000, OutputForm::json},
       with_next,
       "{\"n\": \"1000\", \"from\": \"1\", \"f\": 3, \"next_seen\": 16, \"next_total\": 24, \"cutoffs\": [\"1\", \"6\", \"315\"]}\n"},
      {{6, OutputForm::json},
       complete,
       "{\"n\": \"6\", \"from\": \"1\", \"f\": 2, \"next_seen\": 0, \"next_total\": null, \"cutoffs\": [\"1\", \"6\"]}\n"},
      {{0, OutputForm::json},
       none,
       "{\"n\": \"0\", \"from\": \"1\", \"f\": 0, \"next_seen\": 0, \"next_total\": null, \"cutoffs\": []}\n"},
      {{8, OutputForm::lines, StatusMode::automatic, 1, true},
       at_8,
       "F(8) = 2\n2 of 6 strict patterns of length 3 occurred by 8\n"
       "patterns of length 1:\n[0] first at 1\n"
       "patterns of length 2:\n[0, 1] first at 3\n[1, 0] first at 6\n"
       "patterns of length 3:\n[0, 1, 2] none by 8\n[0, 2, 1] first at 8\n[1, 0, 2] first at 7\n"
       "[1, 2, 0] none by 8\n[2, 0, 1] none by 8\n[2, 1, 0] none by 8\n"},
      // A window says so in every line; from 1 is the whole census.
      {{1000, OutputForm::cutoffs, StatusMode::automatic, 7, true},
       at_8,
       "F(7..1000) = 2\nfirst cutoff for length 1: 1\nfirst cutoff for length 2: 6\n"
       "2 of 6 strict patterns of length 3 occurred in 7..1000\n"
       "patterns of length 1:\n[0] first at 1\n"
       "patterns of length 2:\n[0, 1] first at 3\n[1, 0] first at 6\n"
       "patterns of length 3:\n[0, 1, 2] none in 7..1000\n[0, 2, 1] first at 8\n[1, 0, 2] first at 7\n"
       "[1, 2, 0] none in 7..1000\n[2, 0, 1] none in 7..1000\n[2, 1, 0] none in 7..1000\n"},
      {{8, OutputForm::json, StatusMode::automatic, 2, true},
       at_8,
       "{\"n\": \"8\", \"from\": \"2\", \"f\": 2, \"next_seen\": 2, \"next_total\": 6, \"cutoffs\": [\"1\", \"6\"], \"atlas\": ["
       "{\"length\": 1, \"patterns\": [{\"ranks\": [0], \"first\": \"1\"}]}, "
       "{\"length\": 2, \"patterns\": [{\"ranks\": [0, 1], \"first\": \"3\"}, {\"ranks\": [1, 0], \"first\": \"6\"}]}, "
       "{\"length\": 3, \"patterns\": [{\"ranks\": [0, 1, 2], \"first\": null}, {\"ranks\": [0, 2, 1], \"first\": \"8\"}, "
       "{\"ranks\": [1, 0, 2], \"first\": \"7\"}, {\"ranks\": [1, 2, 0], \"first\": null}, "
       "{\"ranks\": [2, 0, 1], \"first\": null}, {\"ranks\": [2, 1, 0], \"first\": null}]}]}\n"},
      {counts_8, counted_8,
       "F(8) = 2\n2 of 6 strict patterns of length 3 occurred by 8\n"
       "patterns of length 1:\n[0] first at 1, 8 blocks\n"
       "patterns of length 2:\n[0, 1] first at 3, 3 blocks\n[1, 0] first at 6, 2 blocks\n"
       "patterns of length 3:\n[0, 1, 2] none by 8\n[0, 2, 1] first at 8, 1 block\n[1, 0, 2] first at 7, 1 block\n"
       "[1, 2, 0] none by 8\n[2, 0, 1] none by 8\n[2, 1, 0] none by 8\n"},
      {counts_8_json, counted_8,
       "{\"n\": \"8\", \"from\": \"1\", \"f\": 2, \"next_seen\": 2, \"next_total\": 6, \"cutoffs\": [\"1\", \"6\"], \"atlas\": ["
       "{\"length\": 1, \"strict_blocks\": \"8\", \"tie_blocks\": \"0\", \"patterns\": [{\"ranks\": [0], \"first\": \"1\", "
       "\"blocks\": \"8\"}]}, "
       "{\"length\": 2, \"strict_blocks\": \"5\", \"tie_blocks\": \"2\", \"patterns\": [{\"ranks\": [0, 1], \"first\": \"3\", "
       "\"blocks\": \"3\"}, {\"ranks\": [1, 0], \"first\": \"6\", \"blocks\": \"2\"}]}, "
       "{\"length\": 3, \"strict_blocks\": \"2\", \"tie_blocks\": \"4\", \"patterns\": [{\"ranks\": [0, 1, 2], \"first\": "
       "null, \"blocks\": \"0\"}, {\"ranks\": [0, 2, 1], \"first\": \"8\", \"blocks\": \"1\"}, "
       "{\"ranks\": [1, 0, 2], \"first\": \"7\", \"blocks\": \"1\"}, {\"ranks\": [1, 2, 0], \"first\": null, \"blocks\": \"0\"}, "
       "{\"ranks\": [2, 0, 1], \"first\": null, \"blocks\": \"0\"}, {\"ranks\": [2, 1, 0], \"first\": null, \"blocks\": "
       "\"0\"}]}]}\n"},
      {{0, OutputForm::json, StatusMode::automatic, 1, true},
       none,
       "{\"n\": \"0\", \"from\": \"1\", \"f\": 0, \"next_seen\": 0, \"next_total\": null, \"cutoffs\": [], \"atlas\": []}\n"},
  };
  // Options and census need not belong together: the row for 7..1000 reuses at_8, whose ends start
  // at 1, and expects them printed unchanged.
  for (auto const& c : cases) EXPECT_EQ(format_report(c.options, c.census), c.report);
}

} // namespace
