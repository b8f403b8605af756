// The manual pages the build makes: groff reads each without a warning,
// ombrelux-cli(1) names every command, and each command's page,
// ombrelux-cli-COMMAND(1), shows the arguments and options listed here.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Shell.h"

namespace ombrelux::test {
namespace {

struct TCommandPage {
    std::string Command;
    std::vector<std::string> Entries;  // each positional and option as its entry begins
};

// What ombrelux-cli takes, command by command, in the order of its --help.
const std::vector<TCommandPage> Commands{
    {"list", {"FILE TEXT", "--json", "--names"}},
    {"show", {"FILE TEXT", "CAR TEXT", "--json"}},
    {"fields", {}},
    {"set", {"FILE TEXT", "CAR TEXT", "VALUES FIELD=TEXT", "--backup"}},
    {"copy", {"FILE TEXT", "FROM TEXT", "TO TEXT", "--backup"}},
    {"diff", {"OLD TEXT", "NEW TEXT", "--json"}},
    {"export", {"FILE TEXT", "CAR TEXT", "-o,--output OUT", "--csv"}},
    {"import", {"FILE TEXT", "TUNE TEXT", "--backup", "--dry-run"}},
    {"restore", {"FILE TEXT", "CAR TEXT", "--from BACKUP", "--dry-run"}},
    {"check", {"FILE TEXT", "--json"}},
};

// Where an entry of a list begins in a rendered page.
const std::string EntryIndent = "\n       ";

std::string PagePath(const std::string& page) { return std::string(OMBRELUX_DOC_DIR) + "/" + page; }

// The page as man shows it, as plain text, each paragraph on one line.
std::string Rendered(const std::string& page) {
    std::string text;
    for (const auto& line :
         RunBash("groff -k -man -Tutf8 -rLL=1000n -rHY=0 -P-cbou '" + PagePath(page) + "' 2>/dev/null"))
        text += line + "\n";
    return text;
}

bool Shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Pages() {
    std::vector<std::string> pages{"ombrelux-cli.1"};
    for (const auto& command : Commands) pages.push_back("ombrelux-cli-" + command.Command + ".1");
#ifdef OMBRELUX_WITH_EDITOR
    pages.push_back("ombrelux.1");
#endif
    return pages;
}

class ManPageTest : public testing::TestWithParam<std::string> {};

TEST_P(ManPageTest, GroffReadsItWithoutWarnings) {
    const auto warnings = RunBash("groff -k -man -Tutf8 -ww -z '" + PagePath(GetParam()) + "' 2>&1");
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::string page = Rendered(GetParam());
    EXPECT_TRUE(Shows(page, "NAME\n")) << page;
    EXPECT_TRUE(Shows(page, "SYNOPSIS\n")) << page;
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPageTest, testing::ValuesIn(Pages()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char c : info.param) name += (c == '-' || c == '.') ? '_' : c;
                             return name;
                         });

void PrintTo(const TCommandPage& page, std::ostream* out) { *out << page.Command; }

class CommandPageTest : public testing::TestWithParam<TCommandPage> {};

TEST_P(CommandPageTest, ShowsItsArgumentsAndOptions) {
    const std::string page = Rendered("ombrelux-cli-" + GetParam().Command + ".1");
    ASSERT_FALSE(page.empty());
    EXPECT_TRUE(Shows(page, "ombrelux-cli-" + GetParam().Command + " - ")) << page;
    EXPECT_TRUE(Shows(page, "ombrelux-cli " + GetParam().Command)) << "no synopsis\n" << page;
    for (const auto& entry : GetParam().Entries) EXPECT_TRUE(Shows(page, EntryIndent + entry)) << entry << "\n" << page;
    EXPECT_TRUE(Shows(page, "Exit status: ")) << page;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandPageTest, testing::ValuesIn(Commands),
                         [](const testing::TestParamInfo<TCommandPage>& info) { return info.param.Command; });

TEST(CliManPageTest, NamesEveryCommandAndItsPage) {
    const std::string page = Rendered("ombrelux-cli.1");
    for (const auto& command : Commands) {
        // A name as wide as the column ends its line; its text follows below.
        EXPECT_TRUE(Shows(page, EntryIndent + command.Command + " ") || Shows(page, EntryIndent + command.Command + "\n"))
            << command.Command << "\n" << page;
        EXPECT_TRUE(Shows(page, "ombrelux-cli-" + command.Command + "(1)")) << command.Command;
    }
    EXPECT_TRUE(Shows(page, "--version"));
    EXPECT_TRUE(Shows(page, "ombrelux(1)"));
}

// The program has the commands listed here and no others, so that a new
// command cannot go without its page.
TEST(CliManPageTest, TheProgramHasTheseCommands) {
    std::vector<std::string> commands;
    bool inList = false;
    for (const auto& line : RunBash("'" + std::string(OMBRELUX_CLI_PATH) + "' --help")) {
        if (line == "Commands:") {
            inList = true;
        } else if (inList && line.rfind("  ", 0) == 0) {
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else {
            inList = false;
        }
    }
    std::vector<std::string> expected;
    for (const auto& command : Commands) expected.push_back(command.Command);
    EXPECT_EQ(commands, expected);
}

}  // namespace
}  // namespace ombrelux::test
