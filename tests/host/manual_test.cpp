// The manual (docs/gm720.md) against the command: every option the command's parser knows,
// as its --help lists it, is described in the manual under its command, and every exit
// status is listed.
#include <regex>

#include "host/command.h"
#include "host/harness_support.h"

namespace gm720::host::testing {
namespace {

std::string Help(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"gm720"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  EXPECT_EQ(RunCommand(static_cast<int>(argv.size()), argv.data(), out, err), kExitOk) << err.str();
  return out.str();
}

// The names of a help text's section ("Options:", "Subcommands:"), as its lines begin.
std::vector<std::string> Listed(const std::string& help, const std::string& section) {
  std::vector<std::string> names;
  const size_t start = help.find("\n" + section + ":\n");
  if (start == std::string::npos) return names;
  std::istringstream in(help.substr(start + section.size() + 3));
  for (std::string line; std::getline(in, line) && line.starts_with("  ");) {
    const std::string first = line.substr(2, line.find(' ', 2) - 2);
    std::istringstream parts(first);  // "-o,--output" names one option twice
    for (std::string name; std::getline(parts, name, ',');) names.push_back(name);
  }
  return names;
}

// The text of the manual from `heading` to the next heading of its level or above.
std::string Section(const std::string& manual, const std::string& heading) {
  const size_t start = manual.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const std::string level = heading.substr(0, heading.find(' '));
  const std::regex next("\n#{1," + std::to_string(level.size()) + "} ");
  std::smatch m;
  const std::string rest = manual.substr(start + 1 + heading.size());
  return std::regex_search(rest, m, next) ? rest.substr(0, m.position()) : rest;
}

bool Describes(const std::string& text, const std::string& option) {
  return std::regex_search(text, std::regex("(^|\n)- (`[^`]*`, )*`" + option + "[ `]"));
}

class ManualTest : public ::testing::Test {
 protected:
  const std::string manual = ReadText(std::string(GM720_SOURCE_DIR) + "/docs/gm720.md");
};

TEST_F(ManualTest, DescribesEveryOptionUnderItsCommand) {
  const std::string options = Section(manual, "# OPTIONS");
  for (const std::string& name : Listed(Help({"--help"}), "Options"))
    EXPECT_NE(options.find("`" + name + "`"), std::string::npos) << "gm720 " << name;
  const std::vector<std::string> commands = Listed(Help({"--help"}), "Subcommands");
  ASSERT_FALSE(commands.empty());
  for (const std::string& command : commands) {
    const std::string section = Section(manual, "## gm720 " + command);
    EXPECT_NE(section, "") << "no section '## gm720 " << command << "' under OPTIONS";
    for (const std::string& option : Listed(Help({command, "--help"}), "Options")) {
      if (option == "-h" || option == "--help") continue;  // told once for every command
      EXPECT_TRUE(Describes(section, option)) << "gm720 " << command << " " << option;
    }
    for (const std::string& positional : Listed(Help({command, "--help"}), "Positionals"))
      EXPECT_NE(manual.find(positional), std::string::npos) << "gm720 " << command << " " << positional;
  }
}

TEST_F(ManualTest, ListsEveryExitStatus) {
  const std::string section = Section(manual, "# EXIT STATUS");
  const std::regex item("\n- \\*\\*([0-9]+)\\*\\*:");
  std::vector<int> listed;
  for (std::sregex_iterator it(section.begin(), section.end(), item), end; it != end; ++it)
    listed.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(listed,
            (std::vector<int>{kExitOk, kExitScript, kExitUsage, kExitViolations, kExitPictureDiffers}));
}

}  // namespace
}  // namespace gm720::host::testing
