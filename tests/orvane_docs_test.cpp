// The manual pages, --help and the docs list the same options of each program,
// and the frontier's manual page has the synopsis of its --help.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(std::string const& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The long options named in a text ("--from", "--no-status", ...); in a
// manual page the hyphens are written \-.
std::set<std::string> long_options(std::string const& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-')) plain += text[i];
  auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; };
  std::set<std::string> options;
  for (std::size_t at = plain.find("--"); at != std::string::npos; at = plain.find("--", at + 2)) {
    if (at > 0 && is_word(plain[at - 1])) continue;
    std::size_t end = at + 2;
    while (end < plain.size() && ((plain[end] >= 'a' && plain[end] <= 'z') || plain[end] == '-')) ++end;
    while (end > at + 2 && plain[end - 1] == '-') --end;
    if (end > at + 2 && plain[at + 2] >= 'a' && plain[at + 2] <= 'z') options.insert(plain.substr(at, end - at));
  }
  return options;
}

// The manual and the detailed usage list every option of --help, and the
// README's short table only options that exist.
TEST(Docs, ManualHelpAndDocsListTheSameOptions) {
  std::set<std::string> const help = long_options(test_support::run_program(ORVANE_PATH, "orvane", {"--help"}).out);
  std::set<std::string> const manual = long_options(read_file(MANUAL_DIR "/orvane.1"));
  std::string const usage = read_file(SOURCE_DIR "/docs/usage.md");
  std::string const section =
      usage.substr(usage.find("\n## orvane\n"), usage.find("\n## quorvel\n") - usage.find("\n## orvane\n"));
  std::set<std::string> const in_usage = long_options(section);
  std::string const readme = read_file(SOURCE_DIR "/README.md");
  std::size_t const table = readme.find("\n## Options that matter most\n");
  std::set<std::string> const in_readme = long_options(readme.substr(table, readme.find("\n## ", table + 1) - table));
  EXPECT_EQ(manual, help);
  EXPECT_EQ(in_usage, help);
  EXPECT_EQ(long_options(read_file(SOURCE_DIR "/completions/orvane")), help); // bash completes every option
  for (std::string const& option : in_readme) EXPECT_TRUE(help.contains(option)) << option;
  EXPECT_TRUE(in_readme.contains("--atlas") && in_readme.contains("--from")) << in_readme.size();
  EXPECT_TRUE(help.contains("--atlas") && help.contains("--from") && help.contains("--threads")) << help.size();
}

// The newest section of the changelog is the version the programs print.
TEST(Docs, TheChangelogNamesThePrintedVersion) {
  std::string const changelog = read_file(SOURCE_DIR "/CHANGELOG.md");
  std::size_t const at = changelog.find("\n## ") + 4;
  EXPECT_EQ(changelog.substr(at, changelog.find(' ', at) - at), ORVANE_VERSION);
  EXPECT_TRUE(
      test_support::run_program(ORVANE_PATH, "orvane", {"--version"}).out.starts_with("orvane " ORVANE_VERSION "\n"));
  // The installed example asks for this version's major.minor (its package is compatible within one).
  std::string const version = ORVANE_VERSION;
  std::string const major_minor = version.substr(0, version.rfind('.'));
  EXPECT_NE(read_file(SOURCE_DIR "/examples/CMakeLists.txt").find("find_package(orvane " + major_minor + " REQUIRED)"),
            std::string::npos);
}

// quorvel takes no option (its one argument is always a file), and its
// manual page names none.
TEST(Docs, QuorvelTakesNoOption) { EXPECT_TRUE(long_options(read_file(MANUAL_DIR "/quorvel.1")).empty()); }

#ifdef FRONTIER_PATH
// The synopsis lines of a manual page as text: ".B x", ".RB [ \\-\\-json ]" and
// so on, one line for each stretch between ".br".
std::vector<std::string> manual_synopsis(std::string const& page) {
  std::size_t const from = page.find(".SH SYNOPSIS\n") + 13;
  std::istringstream lines(page.substr(from, page.find(".SH DESCRIPTION") - from));
  std::vector<std::string> synopsis(1);
  for (std::string line; std::getline(lines, line);) {
    if (line == ".br") {
      synopsis.emplace_back();
      continue;
    }
    std::string text = line.substr(line.find(' ') + 1);
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    if (!synopsis.back().empty()) synopsis.back() += ' ';
    synopsis.back() += text;
  }
  for (std::string& line : synopsis) {
    for (std::size_t at; (at = line.find("[ ")) != std::string::npos;) line.erase(at + 1, 1);
    for (std::size_t at; (at = line.find(" ]")) != std::string::npos;) line.erase(at, 1);
  }
  return synopsis;
}

// The usage lines of --help, a pattern written P as in the manual.
std::vector<std::string> help_synopsis(std::string const& help) {
  std::string const pattern = "\"[r0, r1, ...]\"";
  std::istringstream lines(help.substr(help.find("Usage: ") + 7));
  std::vector<std::string> synopsis;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    std::string plain;
    for (std::size_t at = line.find_first_not_of(' '); at < line.size();) {
      if (line.compare(at, pattern.size(), pattern) == 0) {
        plain += 'P';
        at += pattern.size();
      } else {
        plain += line[at++];
      }
    }
    synopsis.push_back(plain);
  }
  return synopsis;
}

TEST(Docs, FrontierHelpAndManualAgree) {
  std::string const help = test_support::run_program(FRONTIER_PATH, "orvane-frontier", {"--help"}).out;
  std::string const manual = read_file(MANUAL_DIR "/orvane-frontier.1");
  EXPECT_EQ(manual_synopsis(manual), help_synopsis(help));
  EXPECT_EQ(long_options(manual.substr(0, manual.find(".SH EXAMPLES"))), long_options(help)); // examples run orvane too
  EXPECT_EQ(long_options(read_file(SOURCE_DIR "/completions/orvane-frontier")), long_options(help));
  EXPECT_EQ(help_synopsis(help).size(), 10u);
}
#endif

} // namespace
