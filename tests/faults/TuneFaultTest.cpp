// diff, export and import run with every file operation failing in turn,
// once and from there on, until the command runs past the last one. After
// each run the vehicle file holds one of the states the command passes
// through, its earlier backup and an earlier tune output are intact or wholly
// replaced, nothing is left beside them, and a failure was reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "FaultSweep.h"
#include "ThreeCars.h"
#include "cli/Cli.h"
#include "data/Messages.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class TTuneCommand { Diff, Export, Import };

std::string CommandName(TTuneCommand command) {
    switch (command) {
    case TTuneCommand::Diff: return "Diff";
    case TTuneCommand::Export: return "Export";
    case TTuneCommand::Import: return "Import";
    }
    return "?";
}

// A run counts as clean only when its Status equals that of the run without a fault and Err is
// empty. Status alone is not compared with CliSuccess, because a diff that works ends with
// CliFindings.
struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

// What import writes, in order: Weight and FWDonoff of "taxi", HitPoints of "Flamer".
struct TWrite {
    std::size_t Offset;
    Bytes Data;
};

// The parameter pairs the command with whether the fault persists. Each test first makes a run
// without a fault, then judges every faulty run against it and against the precomputed States.
class TuneFaultTest : public ::testing::TestWithParam<std::tuple<TTuneCommand, bool>> {
protected:
    void SetUp() override {
        Original = Builder.Bytes();
        TVehicleFileBuilder changed = Builder;
        // These are the same three values that Writes and Tune hold. A change to one must be made
        // in all three, or the expected states no longer match what import does.
        changed.SetFloat(1, 44, 1300.0f).SetByte(1, 428, 0).SetFloat(2, 88, 5.0f);
        Other = changed.Bytes();
        // Writes needs offsets in the file, not in the record: "taxi" starts at 1792, so its
        // Weight at 44 lies at 1836.
        const auto car = [this](int index) { return static_cast<std::size_t>(Builder.Offset(index)); };
        Writes = {{car(1) + 44, LittleEndianFloat(1300.0f)},
                  {car(1) + 428, {0}},
                  {car(2) + 88, LittleEndianFloat(5.0f)}};
        // Each state is built on the one before, so the three writes give four states: States[0]
        // is the untouched file and States.back() the finished import.
        States = {Original};
        for (const TWrite& write : Writes) {
            Bytes next = States.back();
            std::copy(write.Data.begin(), write.Data.end(), next.begin() + static_cast<std::ptrdiff_t>(write.Offset));
            States.push_back(std::move(next));
        }
        Tune = "{\"format\": \"ombrelux-tune\", \"version\": 1, \"cars\": ["
               "{\"name\": \"taxi\", \"fields\": {\"Weight\": 1300, \"FWDonoff\": 0}},"
               "{\"name\": \"Flamer\", \"fields\": {\"HitPoints\": 5}}]}";
        // This has to come last, since RunWith puts Original, Other and Tune on disk. The output
        // is read at once, because the next RunWith overwrites it.
        Clean = RunWith(0);
        CleanOutput = std::filesystem::exists(OutputPath) ? ReadText(OutputPath) : "";
    }

    TTuneCommand Command() const { return std::get<0>(GetParam()); }
    bool Persistent() const { return std::get<1>(GetParam()); }

    std::vector<std::string> Args() const {
        switch (Command()) {
        case TTuneCommand::Diff: return {"diff", Path, OtherPath};
        case TTuneCommand::Export: return {"export", Path, "taxi", "Flamer", "-o", OutputPath};
        case TTuneCommand::Import: return {"import", Path, TunePath, "--backup"};
        }
        return {};
    }

    // The files as they were, then the command with the operation numbered
    // `failAt` failing (0: none).
    TRun RunWith(int failAt) {
        // Emptying the folder keeps a leftover of one run from being blamed on the next. It goes
        // through std::filesystem, not Files, so preparing takes no operation number and meets no
        // fault.
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            std::filesystem::remove(entry.path());
        WriteFileBytes(Path, Original);
        WriteFileBytes(BackupPath, OldBackup);
        WriteFileBytes(OtherPath, Other);
        WriteFileBytes(TunePath, Bytes(Tune.begin(), Tune.end()));
        WriteFileBytes(OutputPath, OldOutput);
        Files.Log.clear();
        // The count restarts so that `failAt` means the same operation in each run. Operations and
        // Log keep this run's values afterwards, for the checks that read them.
        Files.Operations = 0;
        Files.FailAt = failAt;
        Files.Persistent = Persistent();
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(Args(), in, out, err, Files);
        Files.FailAt = 0;
        return {status, out.str(), err.str()};
    }

    void CheckAfter(const TRun& run) {
        const Bytes file = ReadFileBytes(Path);
        const bool succeeded = run.Status == Clean.Status && run.Err.empty();
        if (succeeded) {
            EXPECT_EQ(run.Out, Clean.Out);
            // Diff and export must leave the vehicle file as it was; only import may change it,
            // and then with all three writes.
            EXPECT_EQ(file, Command() == TTuneCommand::Import ? States.back() : Original);
            if (Command() == TTuneCommand::Export) {
                EXPECT_EQ(ReadText(OutputPath), CleanOutput);
            }
        } else {
            EXPECT_EQ(run.Status, CliInputError) << run.Err;
            EXPECT_FALSE(run.Err.empty()) << "a failure that nobody was told about";
            // Import prints each change as it reaches the file.
            const std::size_t written = Command() == TTuneCommand::Import ? Lines(run.Out) : 0;
            // One printed line, for example, selects States[1], where Weight is already 1300 while
            // FWDonoff and HitPoints are still old.
            ASSERT_LT(written, States.size());
            const Bytes& reached = States[written];
            if (run.Err.find(WriteNotUndoneMessage(Path)) != std::string::npos) {
                // Only when the write and everything after it fail: every byte
                // is either as reached or as the failed write would have left it.
                EXPECT_TRUE(Persistent());
                // The write that could not be undone is the one after those printed, so a further
                // state has to exist.
                ASSERT_LT(written + 1, States.size());
                // The comparison goes byte by byte because a write may stop inside a value,
                // leaving some bytes of a four-byte float new and others old.
                for (std::size_t i = 0; i < file.size(); ++i)
                    ASSERT_TRUE(file[i] == reached[i] || file[i] == States[written + 1][i]) << "offset " << i;
            } else {
                EXPECT_EQ(file, reached) << "the file is neither as it was nor as the command reports";
            }
            const std::string output = ReadText(OutputPath);
            // The new output is accepted after a failure too, as the fault may strike once the
            // file has been replaced. A mix or a cut-off text matches neither.
            EXPECT_TRUE(output == std::string(OldOutput.begin(), OldOutput.end()) || output == CleanOutput)
                << "the earlier tune output is damaged";
        }
        const Bytes backup = ReadFileBytes(BackupPath);
        // A new backup must equal Original, not a later state, since it has to be taken before the
        // first write.
        EXPECT_TRUE(backup == OldBackup || backup == Original) << "the backup is damaged";
        EXPECT_EQ(ReadFileBytes(OtherPath), Other);
        const bool removeFailed = std::find(Files.Log.begin(), Files.Log.end(), "!remove") != Files.Log.end();
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name == "cars.bin" || name == "cars.bak" || name == "other.bin" || name == "tune.json" ||
                name == "out.json")
                continue;
            // A temporary file stays only when removing it failed as well.
            EXPECT_TRUE(removeFailed && name.starts_with(".ombrelux-")) << "left behind: " << name;
        }
    }

    // Counts line ends, so empty text gives 0 and a last line without one is not counted.
    static std::size_t Lines(const std::string& text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    // Members are initialized in the order declared, so Dir must stay above the paths made from
    // it.
    TTempDir Dir;
    const std::string Path = Dir.File("cars.bin");
    const std::string BackupPath = Dir.File("cars.bak");
    const std::string OtherPath = Dir.File("other.bin");
    const std::string TunePath = Dir.File("tune.json");
    const std::string OutputPath = Dir.File("out.json");
    const Bytes OldBackup{'o', 'l', 'd', ' ', 'b', 'a', 'c', 'k', 'u', 'p'};
    const Bytes OldOutput{'o', 'l', 'd', ' ', 't', 'u', 'n', 'e'};
    TVehicleFileBuilder Builder = ThreeCars();
    Bytes Original;
    Bytes Other;
    std::string Tune;
    std::vector<TWrite> Writes;
    std::vector<Bytes> States;  // the file after 0, 1, ... of import's writes
    TFaultyFileSystem Files;
    TRun Clean;
    std::string CleanOutput;
};

TEST_P(TuneFaultTest, EveryFailingOperationLeavesTheFilesWholeAndIsReported) {
    // Without a good clean run, the comparisons with Clean would prove nothing.
    ASSERT_EQ(Clean.Err, "");
    ASSERT_EQ(Clean.Status, Command() == TTuneCommand::Diff ? CliFindings : CliSuccess);
    // Operations still holds the count of the clean run made in SetUp.
    ASSERT_GT(Files.Operations, 0) << "the command reaches no file through the file system it was given";
    // The result tells the sweep whether the run ended like the clean one, by the same test that
    // CheckAfter uses to pick its branch.
    SweepFaults(Files, Persistent(), 300, [this](int operation) {
        const TRun run = RunWith(operation);
        CheckAfter(run);
        return run.Status == Clean.Status && run.Err.empty();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TuneFaultTest,
    ::testing::Combine(::testing::Values(TTuneCommand::Diff, TTuneCommand::Export, TTuneCommand::Import),
                       ::testing::Bool()),
    [](const auto& info) {
        // Yields a distinct name for each of the six pairs, such as "DiffOnce" or
        // "ImportPersistent".
        return CommandName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Persistent" : "Once");
    });

}  // namespace
}  // namespace ombrelux::test
