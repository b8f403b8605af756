/*
 * Cuts a Markdown text into shell commands with the output lines shown under each, and compares
 * such shown lines with real ones by a backtracking match.
 */
#include "ReadmeExamples.h"

#include <sstream>

namespace ombrelux {

std::vector<TReadmeExample> ReadmeExamples(const std::string& markdown) {
    const std::string indent = "    ";
    const std::string prompt = indent + "$ ";
    std::vector<TReadmeExample> examples;
    bool inExample = false;
    std::istringstream stream(markdown);
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
        // A prompt line also begins with the plain indent, so it must be tested first or it would
        // count as output.
        if (line.rfind(prompt, 0) == 0) {
            examples.push_back({number, line.substr(prompt.size()), {}});
            inExample = true;
        } else if (inExample && line.rfind(indent, 0) == 0) {
            examples.back().Output.push_back(line.substr(indent.size()));
        } else {
            inExample = false;
        }
    }
    return examples;
}

namespace {

bool MatchesFrom(const std::vector<std::string>& expected, std::size_t e, const std::vector<std::string>& actual,
                 std::size_t a) {
    if (e == expected.size()) return a == actual.size();
    if (expected[e] == CutMark) {
        // Each gap length is tried, from none up: "0", mark, "3" against 0 1 2 3 first fits at
        // skip = 3.
        for (std::size_t skip = a; skip <= actual.size(); ++skip)
            if (MatchesFrom(expected, e + 1, actual, skip)) return true;
        return false;
    }
    return a < actual.size() && expected[e] == actual[a] && MatchesFrom(expected, e + 1, actual, a + 1);
}

}  // namespace

bool OutputMatches(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    return MatchesFrom(expected, 0, actual, 0);
}

}  // namespace ombrelux
