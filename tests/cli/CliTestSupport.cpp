/*
 * Runs the tool inside the test process, with output and errors caught in strings, and checks the
 * shape of its error reports on top of that.
 */
#include "CliTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cli/Cli.h"

namespace ombrelux::test {

TRun RunTool(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(std::move(args), out, err);
    return {status, out.str(), err.str()};
}

// A closing newline adds no empty last line: "a\nb\n" and "a\nb" both give two lines, and empty
// text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Fills the builder in memory only; nothing is written to Path until Save() is called.
TCliFixture::TCliFixture() {
    Builder.AddCar("fordtco");
    Builder.AddCar("alfa");
    Builder.AddCar("custom");
}

void TCliFixture::ExpectError(const TRun& run, int status, const std::string& what) {
    EXPECT_EQ(run.Status, status) << what;
    EXPECT_EQ(run.Out, "") << what;
    EXPECT_EQ(Lines(run.Err).size(), 1u) << what << ": " << run.Err;
    EXPECT_EQ(run.Err.rfind("ombrelux-cli: ", 0), 0u) << what << ": " << run.Err;
    // Lines() counts an unterminated line too, so the closing newline needs its own check.
    EXPECT_TRUE(run.Err.ends_with("\n")) << what;
}

void TCliFixture::ExpectFileError(const TRun& run, const std::string& text) const {
    ExpectError(run, CliInputError, text);
    EXPECT_NE(run.Err.find(Path), std::string::npos) << text << ": " << run.Err;
    EXPECT_NE(run.Err.find(text), std::string::npos) << "expected \"" << text << "\" in: " << run.Err;
}

}  // namespace ombrelux::test
