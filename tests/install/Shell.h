#pragma once

#include <string>
#include <vector>

namespace ombrelux::test {

// Runs `script`, written to a file, as `shell` FILE `arguments`... in a
// process of its own and returns the lines it printed on its standard output.
std::vector<std::string> RunScript(const std::vector<std::string>& shell, const std::string& script,
                                   const std::vector<std::string>& arguments = {});
std::vector<std::string> RunBash(const std::string& script);  // with /bin/bash

// The text of a file the build made, or of the source tree.
std::string SourceFile(const std::string& path);
std::string DocFile(const std::string& name);

}  // namespace ombrelux::test
