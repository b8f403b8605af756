// Every file operation of a save, a copy and a backup is made to fail in
// turn, once and from there on, until the command runs past the last one.
// After each run the vehicle file holds one of the states the command passes
// through, its earlier backup is intact or wholly replaced, nothing is left
// beside them, and a failure was reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <tuple>

#include "ThreeCars.h"
#include "FaultSweep.h"
#include "edit/Editor.h"
#include "support/FaultyFileSystem.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class TCommand { SaveOneValue, SaveValuesAndFlag, CopyBody, Backup };

std::string CommandName(TCommand command) {
    switch (command) {
    case TCommand::SaveOneValue: return "SaveOneValue";
    case TCommand::SaveValuesAndFlag: return "SaveValuesAndFlag";
    case TCommand::CopyBody: return "CopyBody";
    case TCommand::Backup: return "Backup";
    }
    return "?";
}

// One in-place write of a command: these bytes at this file offset.
struct TWrite {
    std::size_t Offset;
    Bytes Data;
};

struct TOutcome {
    bool Succeeded = false;
    std::size_t WritesDone = 0;  // as the command reports them
};

constexpr int Car = 1;  // the car that is saved, and the copy's destination

class FaultInjectionTest : public ::testing::TestWithParam<std::tuple<TCommand, bool>> {
protected:
    void SetUp() override {
        Original = Builder.Bytes();
        const std::size_t car = static_cast<std::size_t>(Builder.Offset(Car));
        switch (Command()) {
        case TCommand::SaveOneValue:
            Writes = {{car + 44, LittleEndianFloat(1300.0f)}};
            break;
        case TCommand::SaveValuesAndFlag:
            // Weight, MaxPower, then FWDonoff (stored 1 in car 1) cleared.
            Writes = {{car + 44, LittleEndianFloat(1300.0f)}, {car + 68, LittleEndianFloat(61.5f)}, {car + 428, {0}}};
            break;
        case TCommand::CopyBody: {
            const auto source = Original.begin() + Builder.Offset(0) + 36;
            Writes = {{car + 36, Bytes(source, source + 1748)}};
            break;
        }
        case TCommand::Backup:
            break;
        }
        States = {Original};
        for (const TWrite& write : Writes) {
            Bytes next = States.back();
            std::copy(write.Data.begin(), write.Data.end(), next.begin() + static_cast<std::ptrdiff_t>(write.Offset));
            States.push_back(std::move(next));
        }
        Editor = std::make_unique<TEditor>(Dialogs, Files);
    }

    TCommand Command() const { return std::get<0>(GetParam()); }
    bool Persistent() const { return std::get<1>(GetParam()); }

    std::string SuccessMessage() const {
        switch (Command()) {
        case TCommand::SaveOneValue:
        case TCommand::SaveValuesAndFlag: return RecordSavedMessage;
        case TCommand::CopyBody: return CopiedRecordSavedMessage;
        case TCommand::Backup: return "";
        }
        return "";
    }

    // The files as they were, loaded without faults; then the command with
    // the operation numbered `failAt` failing.
    TOutcome Run(int failAt) {
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            std::filesystem::remove(entry.path());
        WriteFileBytes(Path, Original);
        WriteFileBytes(BackupPath, OldBackup);
        Files.FailAt = 0;
        EXPECT_TRUE(Editor->OpenFile(Path));
        Dialogs.Shown.clear();
        Dialogs.Answers = {true};
        Files.Log.clear();
        Files.Operations = 0;
        Files.FailAt = failAt;
        Files.Persistent = Persistent();
        TOutcome outcome;
        TFormContents form = Editor->FormShowing(Car);
        switch (Command()) {
        case TCommand::SaveOneValue: {
            form.Texts[0] = "1300";
            const TSaveOutcome saved = Editor->SaveCommand(Car, form);
            outcome = {saved.Saved, saved.Written.size()};
            break;
        }
        case TCommand::SaveValuesAndFlag: {
            form.Texts[0] = "1300";
            form.Texts[13] = "61.5";  // MaxPower
            form.FWDChecked = false;
            const TSaveOutcome saved = Editor->SaveCommand(Car, form);
            outcome = {saved.Saved, saved.Written.size()};
            break;
        }
        case TCommand::CopyBody: {
            const bool copied = Editor->CopyRecord(0, Car);
            outcome = {copied, copied ? 1u : 0u};
            break;
        }
        case TCommand::Backup:
            outcome = {Editor->BackupPrompt(), 0};
            break;
        }
        Files.FailAt = 0;
        return outcome;
    }

    // The number of the operation that first writes into the vehicle file in
    // a run without faults: the first write after the backup's rename; 0 for
    // a command that writes none.
    int FirstVehicleWrite() {
        Run(0);
        if (Writes.empty()) return 0;
        const auto rename = std::find(Files.Log.rbegin(), Files.Log.rend(), "rename");
        const auto write = std::find(rename.base(), Files.Log.end(), "write");
        return static_cast<int>(write - Files.Log.begin()) + 1;
    }

    void CheckAfter(const TOutcome& outcome, int failAt) {
        const Bytes file = FileBytes();
        ASSERT_EQ(file.size(), Original.size()) << "the file's size changed";
        ASSERT_LE(outcome.WritesDone, Writes.size());
        const std::string last = Dialogs.Shown.empty() ? "" : Dialogs.Shown.back();
        // A write that fails before it begins replaces nothing: the earlier
        // backup stays.
        if (!outcome.Succeeded && failAt < FirstWrite) {
            EXPECT_EQ(file, Original);
            EXPECT_EQ(ReadFileBytes(BackupPath), OldBackup) << "a write that never began replaced the backup";
        }

        if (outcome.Succeeded) {
            EXPECT_EQ(outcome.WritesDone, Writes.size());
            EXPECT_EQ(file, States.back());
            EXPECT_EQ(ReadFileBytes(BackupPath), Original);
            if (!SuccessMessage().empty()) {
                EXPECT_EQ(last, SuccessMessage());
            }
        } else {
            EXPECT_NE(last, SuccessMessage());
            const bool told = std::any_of(Dialogs.Shown.begin(), Dialogs.Shown.end(),
                                          [](const std::string& shown) { return !shown.starts_with("? "); });
            EXPECT_TRUE(told) << "a failure that nobody was told about";
            const Bytes& reached = States[outcome.WritesDone];
            if (last == WriteNotUndoneMessage(Path)) {
                // Possible only when the write and everything after it fail:
                // every byte outside the failed write is as reached, and every
                // byte inside it is either the old or the new one.
                EXPECT_TRUE(Persistent());
                ASSERT_LT(outcome.WritesDone, Writes.size());
                const Bytes& next = States[outcome.WritesDone + 1];
                for (std::size_t i = 0; i < file.size(); ++i)
                    ASSERT_TRUE(file[i] == reached[i] || file[i] == next[i]) << "offset " << i;
                const TWrite& failed = Writes[outcome.WritesDone];
                EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(failed.Offset),
                                       reached.begin()));
            } else if (Command() == TCommand::CopyBody && file == States.back()) {
                // The body is one write: a failure told after it (the size
                // check, the close) leaves it copied, as the reload shows.
                EXPECT_TRUE(last == WriteFailedMessage(Path) || last == SizeChangedWhileWrittenMessage(Path)) << last;
            } else {
                EXPECT_EQ(file, reached) << "the file is neither as it was nor as the command reports";
                if (Command() == TCommand::SaveOneValue || Command() == TCommand::SaveValuesAndFlag) {
                    const auto& held = Editor->Records()[Car].Bytes;
                    EXPECT_TRUE(std::equal(held.begin(), held.end(),
                                           file.begin() + static_cast<std::ptrdiff_t>(Builder.Offset(Car))))
                        << "the record in memory differs from the file";
                }
            }
            const Bytes backup = ReadFileBytes(BackupPath);
            EXPECT_TRUE(backup == OldBackup || backup == Original) << "the backup is damaged";
        }

        const bool removeFailed = std::find(Files.Log.begin(), Files.Log.end(), "!remove") != Files.Log.end();
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name == "cars.bin" || name == "cars.bak") continue;
            // A temporary copy stays only when removing it failed as well.
            EXPECT_TRUE(removeFailed && name.starts_with(".ombrelux-")) << "left behind: " << name;
        }
    }

    Bytes FileBytes() const { return ReadFileBytes(Path); }

    TTempDir Dir;
    std::string Path = Dir.File("cars.bin");
    std::string BackupPath = Dir.File("cars.bak");
    TVehicleFileBuilder Builder = ThreeCars();
    Bytes Original;
    const Bytes OldBackup{'o', 'l', 'd', ' ', 'b', 'a', 'c', 'k', 'u', 'p'};
    std::vector<TWrite> Writes;
    std::vector<Bytes> States;  // the file after 0, 1, ... of the writes
    TScriptedDialogs Dialogs;
    TFaultyFileSystem Files;
    std::unique_ptr<TEditor> Editor;
    int FirstWrite = 0;
};

TEST_P(FaultInjectionTest, EveryFailingOperationLeavesTheFilesWholeAndIsReported) {
    FirstWrite = FirstVehicleWrite();
    const int failAt = SweepFaults(Files, Persistent(), 200, [this](int operation) {
        const TOutcome outcome = Run(operation);
        CheckAfter(outcome, operation);
        return outcome.Succeeded;
    });
    // The backup alone takes about ten operations, a save or copy more.
    EXPECT_GT(failAt, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FaultInjectionTest,
    ::testing::Combine(::testing::Values(TCommand::SaveOneValue, TCommand::SaveValuesAndFlag, TCommand::CopyBody,
                                         TCommand::Backup),
                       ::testing::Bool()),
    [](const auto& info) {
        return CommandName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Persistent" : "Once");
    });

}  // namespace
}  // namespace ombrelux::test
