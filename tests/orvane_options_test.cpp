// The census program's command line and the text of its reports.
#include "options.hpp"
#include "report.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvane;

TEST(ParseBound, DigitsAndPowersOfTen) {
  struct Case {
    char const* text;
    std::optional<std::uint64_t> value;
  } const cases[] = {
      {"0", 0},
      {"1000", 1000},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"2e8", 200000000},
      {"1e0", 1},
      {"0e99", 0},
      {"1e19", 10000000000000000000u},
      {"18446744073709551615e0", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"2e19", std::nullopt},
      {"1e20", std::nullopt},
      {"1e", std::nullopt},
      {"e5", std::nullopt},
      {"1E9", std::nullopt},
      {"1e+9", std::nullopt},
      {"1.5e3", std::nullopt},
      {"+5", std::nullopt},
      {"-5", std::nullopt},
      {"", std::nullopt},
      {"1e2e3", std::nullopt},
      {"12a", std::nullopt},
      {"\xEF\xBC\x95", std::nullopt}, // fullwidth five
  };
  for (auto const& c : cases) EXPECT_EQ(parse_bound(c.text), c.value) << c.text;
}

Command parse(std::vector<char const*> arguments) { return parse_command_line(arguments); }

std::string usage_message(Command const& command) {
  auto const* error = std::get_if<UsageError>(&command);
  return error ? error->message : "(no usage error)";
}

TEST(ParseCommandLine, OptionsInAnyOrder) {
  EXPECT_EQ(std::get<Options>(parse({"1000"})), (Options{1000, OutputForm::lines, StatusMode::automatic}));
  EXPECT_EQ(std::get<Options>(parse({"--cutoffs", "2e8"})), (Options{200000000, OutputForm::cutoffs}));
  EXPECT_EQ(std::get<Options>(parse({"5", "--candidate"})), (Options{5, OutputForm::candidate}));
  EXPECT_EQ(std::get<Options>(parse({"--json", "--json", "5"})), (Options{5, OutputForm::json}));
  EXPECT_EQ(std::get<Options>(parse({"--status", "--no-status", "5"})),
            (Options{5, OutputForm::lines, StatusMode::off}));
  EXPECT_EQ(std::get<Options>(parse({"--no-status", "5", "--status"})),
            (Options{5, OutputForm::lines, StatusMode::on}));
  EXPECT_EQ(std::get<Options>(parse({"--", "5"})), (Options{5}));
  EXPECT_EQ(std::get<Options>(parse({"--from", "1e3", "--atlas", "2e3"})),
            (Options{2000, OutputForm::lines, StatusMode::automatic, 1000, true}));
  EXPECT_EQ(std::get<Options>(parse({"-t", "3", "5"})).threads, 3u);
  EXPECT_EQ(std::get<Options>(parse({"--threads=8", "5"})).threads, 8u);
  EXPECT_EQ(std::get<Options>(parse({"2e3", "--json", "--from=2000"})),
            (Options{2000, OutputForm::json, StatusMode::automatic, 2000}));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse({"5", "--help"})));
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(parse({"-h"})));
  // Help answers a sound command line only, in whatever order.
  for (auto const& arguments : std::vector<std::vector<char const*>>{
           {"--help", "--bogus"}, {"--bogus", "--help"}, {"-V", "--bogus"}, {"--help", "1x"}, {"1x", "-h"}})
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse(arguments))) << arguments[0] << " " << arguments[1];
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse({"--version"})));
}

TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    std::vector<char const*> arguments;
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
      {{"--from", "x", "5"},
       "invalid --from 'x': expected digits or AeB (A times 10 to the B), at most 18446744073709551615"},
      {{"--from", "2", "--candidate", "5"},
       "--from and --candidate cannot be used together: a candidate's claim counts from 1"},
      {{"--atlas", "--candidate", "5"}, "--atlas and --candidate cannot be used together"},
      {{"-t", "0", "5"}, "invalid thread count '0': expected a number from 1 to 4096"},
      {{"--threads=x", "5"}, "invalid thread count 'x': expected a number from 1 to 4096"},
      {{"5", "--threads"}, "--threads needs a value: --threads N"},
      {{"-5"}, "invalid N '-5': expected digits or AeB (A times 10 to the B), at most 18446744073709551615"},
      {{"--", "--json"},
       "invalid N '--json': expected digits or AeB (A times 10 to the B), at most 18446744073709551615"},
      {{"18446744073709551616"},
       "invalid N '18446744073709551616': expected digits or AeB (A times 10 to the B), at most 18446744073709551615"},
  };
  for (auto const& c : cases) EXPECT_EQ(usage_message(parse(c.arguments)), c.message);
}

TEST(FormatReport, EveryForm) {
  Census const complete{{2, 0, std::nullopt}, {1, 6}, {}};
  Census const with_next{{3, 16, 24}, {1, 6, 315}, {}};
  Census const none{{0, 0, std::nullopt}, {}, {}};
  // The census through 8 with its record: [0, 2, 1] first ends at 8, [1, 0, 2] at 7.
  Census const at_8{{2, 2, 6}, {1, 6}, {{1}, {3, 6}, {0, 8, 7, 0, 0, 0}}};
  struct Case {
    Options options;
    Census const& census;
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
       "{\"n\": 1000, \"from\": 1, \"f\": 3, \"next_seen\": 16, \"next_total\": 24, \"cutoffs\": [1, 6, 315]}\n"},
      {{6, OutputForm::json},
       complete,
       "{\"n\": 6, \"from\": 1, \"f\": 2, \"next_seen\": 0, \"next_total\": null, \"cutoffs\": [1, 6]}\n"},
      {{0, OutputForm::json},
       none,
       "{\"n\": 0, \"from\": 1, \"f\": 0, \"next_seen\": 0, \"next_total\": null, \"cutoffs\": []}\n"},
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
       "{\"n\": 8, \"from\": 2, \"f\": 2, \"next_seen\": 2, \"next_total\": 6, \"cutoffs\": [1, 6], \"atlas\": ["
       "{\"length\": 1, \"patterns\": [{\"ranks\": [0], \"first\": 1}]}, "
       "{\"length\": 2, \"patterns\": [{\"ranks\": [0, 1], \"first\": 3}, {\"ranks\": [1, 0], \"first\": 6}]}, "
       "{\"length\": 3, \"patterns\": [{\"ranks\": [0, 1, 2], \"first\": null}, {\"ranks\": [0, 2, 1], \"first\": 8}, "
       "{\"ranks\": [1, 0, 2], \"first\": 7}, {\"ranks\": [1, 2, 0], \"first\": null}, "
       "{\"ranks\": [2, 0, 1], \"first\": null}, {\"ranks\": [2, 1, 0], \"first\": null}]}]}\n"},
      {{0, OutputForm::json, StatusMode::automatic, 1, true},
       none,
       "{\"n\": 0, \"from\": 1, \"f\": 0, \"next_seen\": 0, \"next_total\": null, \"cutoffs\": [], \"atlas\": []}\n"},
  };
  for (auto const& c : cases) EXPECT_EQ(format_report(c.options, c.census), c.report);
}

} // namespace
