// The manual page, --help and the README list the same options of orvane.
#include "support/program.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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
std::set<std::string> long_options(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> options;
  std::regex const option(R"((^|[^-\w])(--[a-z][a-z-]*[a-z]))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    options.insert((*it)[2]);
  return options;
}

TEST(Docs, ManualHelpAndReadmeListTheSameOptions) {
  std::set<std::string> const help = long_options(test_support::run_program(ORVANE_PATH, "orvane", {"--help"}).out);
  std::set<std::string> const manual = long_options(read_file(SOURCE_DIR "/man/orvane.1"));
  std::string const readme = read_file(SOURCE_DIR "/README.md");
  std::string const section =
      readme.substr(readme.find("\n## orvane\n"), readme.find("\n## quorvel\n") - readme.find("\n## orvane\n"));
  std::set<std::string> const in_readme = long_options(section);
  EXPECT_EQ(manual, help);
  EXPECT_EQ(in_readme, help);
  EXPECT_TRUE(help.contains("--atlas") && help.contains("--from") && help.contains("--threads")) << help.size();
}

} // namespace
