#include "Shell.h"

#include <fstream>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace ombrelux::test {

std::vector<std::string> RunBash(const std::string& script) {
    const TTempDir dir;
    const std::string path = dir.File("script.sh");
    std::ofstream(path) << script;
    TChildProcess bash({"/bin/bash", path});
    std::vector<std::string> lines;
    for (std::string line; bash.ReadLine(line);) lines.push_back(line);
    bash.Wait();
    return lines;
}

std::string SourceFile(const std::string& path) { return ReadText(std::string(OMBRELUX_SOURCE_DIR) + "/" + path); }

std::string DocFile(const std::string& name) { return ReadText(std::string(OMBRELUX_DOC_DIR) + "/" + name); }

}  // namespace ombrelux::test
