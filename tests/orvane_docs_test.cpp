// The manual page, --help and the docs list the same options of orvane.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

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
  for (std::string const& option : in_readme) EXPECT_TRUE(help.contains(option)) << option;
  EXPECT_TRUE(in_readme.contains("--atlas") && in_readme.contains("--from")) << in_readme.size();
  EXPECT_TRUE(help.contains("--atlas") && help.contains("--from") && help.contains("--threads")) << help.size();
}

} // namespace
