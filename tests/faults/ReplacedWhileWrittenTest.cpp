// Another program replaces (renames a new file over), deletes, shortens or
// lengthens the vehicle file right before each file operation of a write in
// turn, from the load to the last check. Each run either succeeds, with every
// value it reports in the file at the name and the backup a copy of that file
// as it was just before the write, or fails with its error, the backup then
// the earlier one or a whole copy of the file the write checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ThreeCars.h"
#include "cli/Cli.h"
#include "data/Messages.h"
#include "edit/Editor.h"
#include "support/FaultyFileSystem.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class TWrite { WindowSave, WindowCopy, Set, Copy, Import };
enum class TChange { Replaced, Deleted, Shortened, Lengthened };

std::string WriteName(TWrite write) {
    switch (write) {
    case TWrite::WindowSave: return "WindowSave";
    case TWrite::WindowCopy: return "WindowCopy";
    case TWrite::Set: return "Set";
    case TWrite::Copy: return "Copy";
    case TWrite::Import: return "Import";
    }
    return "?";
}

std::string ChangeName(TChange change) {
    switch (change) {
    case TChange::Replaced: return "Replaced";
    case TChange::Deleted: return "Deleted";
    case TChange::Shortened: return "Shortened";
    case TChange::Lengthened: return "Lengthened";
    }
    return "?";
}

struct TOutcome {
    bool Succeeded;
    std::string Error;  // what the user was told of a failure
};

class ReplacedWhileWrittenTest : public ::testing::TestWithParam<std::tuple<TWrite, TChange>> {
protected:
    void SetUp() override {
        Original = Builder.Bytes();
        // The game saved meanwhile: the same cars, one value no command writes.
        TVehicleFileBuilder other = Builder;
        other.SetFloat(1, 120, 7.0f);
        Other = other.Bytes();
        Lengthened = Original;
        Lengthened.resize(Original.size() + 100);
        const std::string tune = "{\"format\": \"ombrelux-tune\", \"version\": 1, \"cars\": ["
                                 "{\"name\": \"taxi\", \"fields\": {\"Weight\": 1300, \"FWDonoff\": 0}},"
                                 "{\"name\": \"Flamer\", \"fields\": {\"HitPoints\": 5}}]}";
        Tune = Bytes(tune.begin(), tune.end());
    }

    void PutFiles() {
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) std::filesystem::remove(entry.path());
        WriteFileBytes(Path, Original);
        WriteFileBytes(BackupPath, OldBackup);
        WriteFileBytes(TunePath, Tune);
    }

    // Windows lets no other program rename over, or delete, a file that the
    // editor holds open for writing: there such a change does not happen.
    void ChangeTheFile() {
        std::error_code error;
        switch (std::get<1>(GetParam())) {
        case TChange::Replaced:
            WriteFileBytes(Dir.File("new.tmp"), Other);
            std::filesystem::rename(Dir.File("new.tmp"), Path, error);
            if (error) std::filesystem::remove(Dir.File("new.tmp"));
            break;
        case TChange::Deleted:
            std::filesystem::remove(Path, error);
            break;
        case TChange::Shortened:
            std::filesystem::resize_file(Path, 8, error);
            break;
        case TChange::Lengthened:
            std::filesystem::resize_file(Path, Lengthened.size(), error);
            break;
        }
    }

    // The files as they were, then the write with the file changed right
    // before its operation numbered `changeAt` (0: never).
    TOutcome RunWith(int changeAt) {
        PutFiles();
        Files.Log.clear();
        Files.Operations = 0;
        Files.ChangeAt = changeAt;
        Files.Change = [this] { ChangeTheFile(); };
        TOutcome outcome = Run();
        Files.ChangeAt = 0;
        return outcome;
    }

    TOutcome Run() {
        const TWrite write = std::get<0>(GetParam());
        if (write == TWrite::WindowSave || write == TWrite::WindowCopy) {
            TScriptedDialogs dialogs;
            TEditor editor(dialogs, Files);
            if (!editor.OpenFile(Path)) return {false, dialogs.Shown.back()};
            dialogs.Answers = {true};
            bool done = false;
            if (write == TWrite::WindowSave) {
                TFormContents form = editor.FormShowing(1);
                form.Texts[0] = "1300";
                form.FWDChecked = !form.FWDChecked;
                done = editor.SaveCommand(1, form).Saved;
                EXPECT_EQ(done, std::count(dialogs.Shown.begin(), dialogs.Shown.end(), RecordSavedMessage) == 1);
            } else {
                done = editor.CopyRecord(0, 2);
                EXPECT_EQ(done,
                          std::count(dialogs.Shown.begin(), dialogs.Shown.end(), CopiedRecordSavedMessage) == 1);
            }
            return {done, done ? "" : dialogs.Shown.back()};
        }
        std::vector<std::string> args;
        switch (write) {
        case TWrite::Set: args = {"set", Path, "taxi", "Weight=1300", "FWDonoff=0", "--backup"}; break;
        case TWrite::Copy: args = {"copy", Path, "0", "2", "--backup"}; break;
        default: args = {"import", Path, TunePath, "--backup"}; break;
        }
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(args, in, out, err, Files);
        EXPECT_TRUE(status == CliSuccess ? err.str().empty() : status == CliInputError && !err.str().empty())
            << status << ": " << err.str();
        return {status == CliSuccess, err.str()};
    }

    TTempDir Dir;
    const std::string Path = Dir.File("cars.bin");
    const std::string BackupPath = Dir.File("cars.bak");
    const std::string TunePath = Dir.File("tune.json");
    const Bytes OldBackup{'o', 'l', 'd', ' ', 'b', 'a', 'c', 'k', 'u', 'p'};
    TVehicleFileBuilder Builder = ThreeCars();
    Bytes Original;
    Bytes Other;
    Bytes Lengthened;
    Bytes Tune;
    TFaultyFileSystem Files;
};

TEST_P(ReplacedWhileWrittenTest, EveryMomentEndsInTheFileAtTheNameOrAnError) {
    ASSERT_TRUE(RunWith(0).Succeeded);
    const Bytes written = ReadFileBytes(Path);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < Original.size(); ++i) {
        if (written[i] != Original[i]) changed.push_back(i);
    }
    ASSERT_FALSE(changed.empty());
    // The write's last check: whether the name still leads to the file written.
    const int lastCheck = static_cast<int>(
        std::find(Files.Log.rbegin(), Files.Log.rend(), "identity").base() - Files.Log.begin());
    ASSERT_GT(lastCheck, 0);

    int succeeded = 0;
    for (int changeAt = 1; changeAt <= lastCheck; ++changeAt) {
        SCOPED_TRACE("changed before operation " + std::to_string(changeAt) + " of " + std::to_string(lastCheck));
        const TOutcome outcome = RunWith(changeAt);
        const Bytes backup = ReadFileBytes(BackupPath);
        if (outcome.Succeeded) {
            ++succeeded;
            ASSERT_TRUE(std::filesystem::exists(Path)) << "success reported for a deleted file";
            const Bytes file = ReadFileBytes(Path);
            ASSERT_GE(file.size(), Original.size());
            for (const std::size_t i : changed)
                ASSERT_EQ(file[i], written[i]) << "a value reported is not at offset " << i;
            // A file changed before it was loaded is the file as it was before the write.
            ASSERT_TRUE(backup == Original || backup == Other || backup == Lengthened)
                << "the backup is no copy of the file";
            for (std::size_t i = 0; i < backup.size(); ++i) {
                if (!std::binary_search(changed.begin(), changed.end(), i)) {
                    ASSERT_EQ(file[i], backup[i]) << "the backup is not the file just before the write, offset " << i;
                }
            }
        } else {
            EXPECT_FALSE(outcome.Error.empty());
            EXPECT_TRUE(backup == OldBackup || backup == Original || backup == Other || backup == Lengthened)
                << "the earlier backup is damaged, or the new one is no whole copy (" << backup.size() << " bytes)";
        }
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "cars.bin" || name == "cars.bak" || name == "tune.json") << "left behind: " << name;
        }
    }
    // The change comes too early for a lengthened or shortened file to load
    // only at the first operations; a replacement of the same cars is
    // written once it is the file that is opened for the write.
    if (std::get<1>(GetParam()) == TChange::Replaced) {
        EXPECT_GT(succeeded, 0);
    }
}

class ReplacedOrDeletedTest : public ReplacedWhileWrittenTest {};

TEST_P(ReplacedOrDeletedTest, RightBeforeTheLastCheckIsToldByName) {
    const std::string expected = Path + " was replaced or deleted while it was written, so the change is not in it";
    ASSERT_TRUE(RunWith(0).Succeeded);
    const int lastCheck = static_cast<int>(
        std::find(Files.Log.rbegin(), Files.Log.rend(), "identity").base() - Files.Log.begin());
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps a file open for writing from being replaced or deleted";
#endif
    const TOutcome outcome = RunWith(lastCheck);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_NE(outcome.Error.find(expected), std::string::npos) << outcome.Error;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ReplacedWhileWrittenTest,
    ::testing::Combine(::testing::Values(TWrite::WindowSave, TWrite::WindowCopy, TWrite::Set, TWrite::Copy,
                                         TWrite::Import),
                       ::testing::Values(TChange::Replaced, TChange::Deleted, TChange::Shortened,
                                         TChange::Lengthened)),
    [](const auto& info) { return WriteName(std::get<0>(info.param)) + ChangeName(std::get<1>(info.param)); });

INSTANTIATE_TEST_SUITE_P(
    Writes, ReplacedOrDeletedTest,
    ::testing::Combine(::testing::Values(TWrite::WindowSave, TWrite::WindowCopy, TWrite::Set, TWrite::Copy,
                                         TWrite::Import),
                       ::testing::Values(TChange::Replaced, TChange::Deleted)),
    [](const auto& info) { return WriteName(std::get<0>(info.param)) + ChangeName(std::get<1>(info.param)); });

}  // namespace
}  // namespace ombrelux::test
