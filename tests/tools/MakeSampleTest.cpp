// ombrelux-make-sample, run in a folder of its own: the sample it writes,
// the record count it takes and the usage it answers --help with.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/VehicleFormat.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace ombrelux {
namespace {

using test::ReadFileBytes;
using test::ReadText;
using Bytes = std::vector<std::uint8_t>;

struct TToolRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class MakeSampleTest : public testing::Test {
protected:
    // The tool with `arguments` (shell words), in Dir.
    TToolRun Run(const std::string& arguments) {
        // The captured output goes to a second folder, so that FileNames finds nothing in Dir but
        // what the tool wrote.
        const std::string out = Outputs.File("stdout.txt");
        const std::string err = Outputs.File("stderr.txt");
        TToolRun run;
        // exec replaces the shell with the tool, so the process waited for is the tool itself. The
        // arguments are left unquoted for the shell to split; an empty string passes none.
        run.Status = test::TChildProcess({"/bin/sh", "-c",
                                          "cd '" + Dir.Path() + "' && exec '" OMBRELUX_MAKE_SAMPLE_PATH "' " + arguments},
                                         out, err)
                         .Wait();
        // Read only after Wait, when the tool has ended and its output is complete.
        run.Out = ReadText(out);
        run.Err = ReadText(err);
        return run;
    }

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TTempDir Dir;
    test::TTempDir Outputs;
    // A missing sample throws while the fixture is built, so the tests fail instead of comparing
    // with an empty file.
    const Bytes Sample = ReadFileBytes(std::string(OMBRELUX_SOURCE_DIR) + "/samples/cars.bin");
};

TEST_F(MakeSampleTest, WritesTheSampleOfTheSourceTree) {
    const TToolRun run = Run("cars.bin");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFileBytes(Dir.File("cars.bin")), Sample);
}

TEST_F(MakeSampleTest, TakesARecordCount) {
    // The first cars of the sample, behind a header that counts them.
    for (const int count : {0, 3}) {
        SCOPED_TRACE(count);
        // The second round finds the first round's cars.bin in place, so the tool has to replace
        // it.
        const TToolRun run = Run("--count " + std::to_string(count) + " cars.bin");
        EXPECT_EQ(run.Status, 0) << run.Err;
        // For 0 only the FirstRecordOffset bytes of the header remain; for 3, three records of
        // FullRecordSize follow and whatever comes after them is cut.
        Bytes expected(Sample.begin(), Sample.begin() + FirstRecordOffset + count * FullRecordSize);
        expected[RecordCountOffset] = static_cast<std::uint8_t>(count);
        EXPECT_EQ(ReadFileBytes(Dir.File("cars.bin")), expected);
    }
}

TEST_F(MakeSampleTest, AnswersHelpAndRefusesAWrongCommandLine) {
    for (const char* help : {"--help", "-h", "--help cars.bin"}) {
        SCOPED_TRACE(help);
        // The third line names a file as well; help has to win, since the check at the end allows
        // no cars.bin.
        const TToolRun run = Run(help);
        EXPECT_EQ(run.Status, 0);
        EXPECT_NE(run.Out.find("Usage: ombrelux-make-sample"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Err, "");
    }
    for (const char* wrong : {"", "--count 85 cars.bin", "--count -1 cars.bin", "--count many cars.bin",
                              "cars.bin other.bin", "--frob cars.bin"}) {
        SCOPED_TRACE(wrong);
        // A missing file name, the counts 85, -1 and a word, two file names and an unknown option
        // each have to end with status 2 and a reason on the error stream.
        const TToolRun run = Run(wrong);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err, "");
    }
    // One check after the last run is enough, as the runs share Dir and a file left by any of them
    // would still be there.
    EXPECT_EQ(FileNames(), std::vector<std::string>{}) << "no file is written";
}

}  // namespace
}  // namespace ombrelux
