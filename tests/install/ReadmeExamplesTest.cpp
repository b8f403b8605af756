// README.md's examples run as a new user pastes them: in order, in one shell,
// in a copy of the files a fresh clone has, with ombrelux-cli where the build
// puts it. Each must print exactly what the README shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReadmeExamples.h"
#include "Shell.h"
#include "support/TempDir.h"

namespace ombrelux::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* Marker = "@@@ example ";

// The source tree's git status, or empty outside a git work tree.
std::vector<std::string> GitStatus() {
    return RunBash("cd '" + std::string(OMBRELUX_SOURCE_DIR) +
                   "' && git rev-parse --is-inside-work-tree >/dev/null 2>&1 && git status --porcelain 2>&1");
}

TEST(ReadmeExamplesTest, EveryExamplePrintsWhatTheReadmeShows) {
    const auto examples = ReadmeExamples(SourceFile("README.md"));
    ASSERT_FALSE(examples.empty());
    const auto statusBefore = GitStatus();

    // The clone: the samples, and the tool where tools/run.sh builds it.
    const TTempDir clone;
    fs::copy(fs::path(OMBRELUX_SOURCE_DIR) / "samples", fs::path(clone.Path()) / "samples", fs::copy_options::recursive);
    const fs::path tool = fs::path(clone.Path()) / "build/release/src/cli/ombrelux-cli";
    fs::create_directories(tool.parent_path());
    fs::create_symlink(OMBRELUX_CLI_PATH, tool);

    std::string script = "cd '" + clone.Path() + "' || exit 1\nexec 2>&1\n";
    for (std::size_t i = 0; i < examples.size(); ++i)
        script += "printf '\\n%s\\n' '" + std::string(Marker) + std::to_string(i) + "'\n" + examples[i].Command + "\n";
    const auto lines = RunBash(script);

    std::vector<std::vector<std::string>> outputs;
    for (const auto& line : lines) {
        if (line.rfind(Marker, 0) == 0) {
            if (!outputs.empty() && !outputs.back().empty() && outputs.back().back().empty()) outputs.back().pop_back();
            outputs.emplace_back();
        } else if (!outputs.empty()) {
            outputs.back().push_back(line);
        }
    }
    if (!outputs.empty() && !outputs.back().empty() && outputs.back().back().empty()) outputs.back().pop_back();
    ASSERT_EQ(outputs.size(), examples.size()) << "the examples did not all run";

    for (std::size_t i = 0; i < examples.size(); ++i) {
        std::string expected;
        std::string actual;
        for (const auto& line : examples[i].Output) expected += "    " + line + "\n";
        for (const auto& line : outputs[i]) actual += "    " + line + "\n";
        EXPECT_TRUE(OutputMatches(examples[i].Output, outputs[i]))
            << "README.md:" << examples[i].Line << ": $ " << examples[i].Command << "\nshows:\n"
            << expected << "prints:\n"
            << actual;
    }
    EXPECT_EQ(GitStatus(), statusBefore) << "the examples changed the source tree";
}

TEST(ReadmeExamplesTest, ACutListingMatchesAnyNumberOfLines) {
    const std::vector<std::string> listing{"0", "1", "2", "3"};
    EXPECT_TRUE(OutputMatches({"0", CutMark, "3"}, listing));
    EXPECT_TRUE(OutputMatches({CutMark, "1", "2", "3"}, listing));
    EXPECT_TRUE(OutputMatches({"0", "1", "2", "3", CutMark}, listing));
    EXPECT_FALSE(OutputMatches({"0", "1", "2"}, listing));
    EXPECT_FALSE(OutputMatches({"0", CutMark, "2"}, listing));
    EXPECT_FALSE(OutputMatches({}, listing));
    EXPECT_TRUE(OutputMatches({}, {}));
}

}  // namespace
}  // namespace ombrelux::test
