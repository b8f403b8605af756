// The shell completions the build makes for ombrelux-cli, tried in bash as
// bash calls them: the words typed so far, the last one being completed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "Shell.h"
#include "data/FieldCatalogue.h"
#include "support/TempDir.h"

namespace ombrelux::test {
namespace {

// What bash completion offers after `words`, in a folder holding the file
// my-cars.bin. Bash splits words at "=", so "Weight=1300" is three words.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
    const TTempDir dir;
    std::string line;
    for (const auto& word : words) line += " '" + word + "'";
    std::vector<std::string> offers =
        RunBash("cd '" + dir.Path() + "' && touch my-cars.bin && source '" + OMBRELUX_DOC_DIR +
                "/ombrelux-cli.bash'\n"
                "COMP_WORDS=(" + line + ")\n"
                "COMP_CWORD=" + std::to_string(words.size() - 1) + "\n"
                "_ombrelux_cli\n"
                "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    offers.erase(std::remove(offers.begin(), offers.end(), ""), offers.end());
    std::sort(offers.begin(), offers.end());
    return offers;
}

struct TCompletionCase {
    const char* Name;
    std::vector<std::string> Words;
    std::vector<std::string> Offers;  // sorted
};

void PrintTo(const TCompletionCase& c, std::ostream* out) { *out << c.Name; }

class CompletionTest : public testing::TestWithParam<TCompletionCase> {};

TEST_P(CompletionTest, OffersWhatFitsTheWord) { EXPECT_EQ(Complete(GetParam().Words), GetParam().Offers); }

INSTANTIATE_TEST_SUITE_P(
    Bash, CompletionTest,
    testing::Values(
        TCompletionCase{"FieldOfSet", {"ombrelux-cli", "set", "FILE", "0", "Wei"}, {"Weight="}},
        TCompletionCase{"FieldAfterAnAssignment",
                        {"ombrelux-cli", "set", "FILE", "0", "Weight", "=", "1300", "Gea"},
                        {"GearFactor=", "GearSpeedFactor=", "Gears="}},
        TCompletionCase{"FieldAfterAnOption", {"ombrelux-cli", "set", "--backup", "FILE", "0", "FWD"}, {"FWDonoff="}},
        TCompletionCase{"FieldNamesKeepTheirCase", {"ombrelux-cli", "set", "FILE", "0", "wei"}, {}},
        TCompletionCase{"NoFieldForTheCar", {"ombrelux-cli", "set", "FILE", "Wei"}, {}},
        TCompletionCase{"NothingAfterTheEqualsSign", {"ombrelux-cli", "set", "FILE", "0", "Weight", "=", "1"}, {}},
        TCompletionCase{"FileOfSet", {"ombrelux-cli", "set", "my"}, {"my-cars.bin"}},
        TCompletionCase{"Command", {"ombrelux-cli", "s"}, {"set", "show"}},
        TCompletionCase{"TopOption", {"ombrelux-cli", "--v"}, {"--version"}},
        TCompletionCase{"CommandOptions", {"ombrelux-cli", "export", "FILE", "-"}, {"--csv", "--help", "--output", "-h", "-o"}},
        TCompletionCase{"OptionValueIsAFile", {"ombrelux-cli", "export", "FILE", "-o", "my"}, {"my-cars.bin"}},
        TCompletionCase{"CarAfterAnOptionValue", {"ombrelux-cli", "export", "-o", "out.json", "FILE", "my"}, {}},
        TCompletionCase{"TuneIsAFile", {"ombrelux-cli", "import", "FILE", "my"}, {"my-cars.bin"}}),
    [](const testing::TestParamInfo<TCompletionCase>& info) { return std::string(info.param.Name); });

TEST(CompletionFieldsTest, SetOffersEveryFieldOfTheCatalogue) {
    std::vector<std::string> fields;
    for (int field = 0; field < FieldCount; ++field) fields.push_back(std::string(FieldName(field)) + "=");
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(Complete({"ombrelux-cli", "set", "FILE", "0", ""}), fields);
}

// zsh and fish read their files without running them when they are
// installed; the build machine need not have them.
TEST(CompletionSyntaxTest, ZshAndFishReadTheirFiles) {
    bool tried = false;
    for (const auto& [shell, file] : {std::pair{"zsh", "_ombrelux-cli"}, std::pair{"fish", "ombrelux-cli.fish"}}) {
        if (std::system((std::string("command -v ") + shell + " >/dev/null").c_str()) != 0) continue;
        tried = true;
        const std::string command = std::string(shell) + " -n '" + OMBRELUX_DOC_DIR + "/" + file + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    if (!tried) GTEST_SKIP() << "neither zsh nor fish is installed";
}

}  // namespace
}  // namespace ombrelux::test
