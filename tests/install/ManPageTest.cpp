// The manual pages the build makes: groff reads them without a warning, and
// ombrelux-cli(1) has a section for every command its --help lists, with the
// command's options, exit status and an example.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Shell.h"
#include "tools/CliHelp.h"

namespace ombrelux::test {
namespace {

// The page as man shows it, as plain text, each paragraph on one line.
std::string Rendered(const std::string& page) {
    std::string text;
    for (const auto& line : RunBash("groff -k -man -Tutf8 -rLL=1000n -rHY=0 -P-cbou '" + std::string(OMBRELUX_DOC_DIR) + "/" + page +
                                    "' 2>/dev/null"))
        text += line + "\n";
    return text;
}

class ManPageTest : public testing::TestWithParam<std::string> {};

TEST_P(ManPageTest, GroffReadsItWithoutWarnings) {
    const auto warnings = RunBash("groff -k -man -Tutf8 -ww -z '" + std::string(OMBRELUX_DOC_DIR) + "/" + GetParam() +
                                  "' 2>&1");
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_NE(Rendered(GetParam()).find("NAME"), std::string::npos);
}

// The editor's page is made when the editor is built.
#ifdef OMBRELUX_WITH_EDITOR
const std::vector<std::string> Pages{"ombrelux.1", "ombrelux-cli.1"};
#else
const std::vector<std::string> Pages{"ombrelux-cli.1"};
#endif

INSTANTIATE_TEST_SUITE_P(Pages, ManPageTest, testing::ValuesIn(Pages),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The text of the section of `command`: from its heading to the next one.
std::string CommandSection(const std::string& page, const std::string& command,
                           const std::vector<TCliCommand>& commands) {
    const auto start = page.find("\n   " + command + "\n");
    if (start == std::string::npos) return {};
    auto end = page.find("\nEXIT STATUS", start);
    for (const auto& other : commands) {
        const auto next = page.find("\n   " + other.Name + "\n", start + 1);
        if (next != std::string::npos && next < end) end = next;
    }
    return page.substr(start, end - start);
}

TEST(CliManPageTest, EveryCommandHasItsOptionsExitStatusAndExample) {
    const TCliDescription cli = DescribeCli(OMBRELUX_CLI_PATH);
    ASSERT_FALSE(cli.Commands.empty());
    const std::string page = Rendered("ombrelux-cli.1");
    for (const auto& command : cli.Commands) {
        SCOPED_TRACE(command.Name);
        const std::string section = CommandSection(page, command.Name, cli.Commands);
        ASSERT_FALSE(section.empty());
        for (const auto& option : command.Help.Options)
            for (const auto& name : option.Names)
                if (name != "-h" && name != "--help") {
                    EXPECT_NE(section.find(name), std::string::npos) << name;
                }
        for (const auto& positional : command.Help.Positionals)
            EXPECT_NE(section.find(positional.Names.front()), std::string::npos) << positional.Names.front();
        EXPECT_NE(section.find("Exit status: " + CommandExitStatus(cli, command.Name)), std::string::npos);
        EXPECT_NE(section.find("$ ombrelux-cli " + command.Name + " "), std::string::npos) << "no example";
    }
}

// The footer gives diff and check their own exit statuses; the page follows it.
TEST(CliManPageTest, DiffAndCheckTellTheirOwnExitStatus) {
    const TCliDescription cli = DescribeCli(OMBRELUX_CLI_PATH);
    EXPECT_NE(CommandExitStatus(cli, "diff"), CommandExitStatus(cli, "list"));
    EXPECT_EQ(CommandExitStatus(cli, "diff"), CommandExitStatus(cli, "check"));
    EXPECT_EQ(CommandExitStatus(cli, "list"), CommandExitStatus(cli, "set"));
    EXPECT_NE(CommandExitStatus(cli, "diff").find("different"), std::string::npos);
}

}  // namespace
}  // namespace ombrelux::test
