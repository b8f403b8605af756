/*
 * Runs script text through a shell as a child process and collects what it prints, and reads text
 * files below two folders that the build sets.
 */
#include "Shell.h"

#include <fstream>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace ombrelux::test {

std::vector<std::string> RunScript(const std::vector<std::string>& shell, const std::string& script,
                                   const std::vector<std::string>& arguments) {
    const TTempDir dir;
    const std::string path = dir.File("script");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream(path) << script;
    std::vector<std::string> command = shell;
    command.push_back(path);
    command.insert(command.end(), arguments.begin(), arguments.end());
    TChildProcess process(command);
    std::vector<std::string> lines;
    for (std::string line; process.ReadLine(line);) lines.push_back(line);
    process.Wait();
    return lines;
}

std::vector<std::string> RunBash(const std::string& script) { return RunScript({"/bin/bash"}, script); }

std::string SourceFile(const std::string& path) { return ReadText(std::string(OMBRELUX_SOURCE_DIR) + "/" + path); }

std::string DocFile(const std::string& name) { return ReadText(std::string(OMBRELUX_DOC_DIR) + "/" + name); }

}  // namespace ombrelux::test
