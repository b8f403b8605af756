#pragma once

#include <string>
#include <vector>

namespace ombrelux::test {

// Runs `script` with bash in a process of its own and returns the lines it
// printed on its standard output.
std::vector<std::string> RunBash(const std::string& script);

// The text of a file the build made, or of the source tree.
std::string SourceFile(const std::string& path);
std::string DocFile(const std::string& name);

}  // namespace ombrelux::test
