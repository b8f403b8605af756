#pragma once

// The shell examples of README.md: in an indented block, a line "$ COMMAND"
// and the lines below it up to the next command or the end of the block,
// which are what the command prints. A line "…" alone stands for lines left
// out of a listing.
//
// Our own code, as no tool of Debian's runs a Markdown file's shell examples
// and compares what they print with what the file shows.

#include <string>
#include <vector>

namespace ombrelux {

struct TReadmeExample {
    int Line = 0;  // of the command, from 1
    std::string Command;
    std::vector<std::string> Output;
};

std::vector<TReadmeExample> ReadmeExamples(const std::string& markdown);

// Whether `actual` is what `expected` shows, "…" matching any number of lines.
bool OutputMatches(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

inline constexpr const char* CutMark = "…";

}  // namespace ombrelux
