// A write is made against the file as it is now. Another run of the program
// (or another program) that writes a car between this run's load and its
// lock makes the write refuse, naming the car, before any backup: the values
// planned at the load may no longer be the ones that differ. A file system
// that gives a replaced file the identity of the one written is caught by
// reading the records back through the name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ThreeCars.h"
#include "cli/Cli.h"
#include "data/Messages.h"
#include "data/VehicleLoader.h"
#include "edit/Editor.h"
#include "support/FaultyFileSystem.h"
#include "support/ForwardingFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every writer works on car 1 ("taxi") and car 0 ("fordtco") at most.
enum class TWriter { WindowSave, WindowCopy, Set, Copy, Import, Restore };

std::string WriterName(TWriter writer) {
    switch (writer) {
    case TWriter::WindowSave: return "WindowSave";
    case TWriter::WindowCopy: return "WindowCopy";
    case TWriter::Set: return "Set";
    case TWriter::Copy: return "Copy";
    case TWriter::Import: return "Import";
    case TWriter::Restore: return "Restore";
    }
    return "?";
}

constexpr std::int64_t CarOffsets[] = {8, 1792, 3576};
constexpr std::int32_t WeightOffset = 44;
constexpr std::int32_t GearsOffset = 120;

struct TOutcome {
    bool Succeeded;
    std::string Error;
};

class WrittenAgainstTheFileTest : public ::testing::TestWithParam<TWriter> {
protected:
    void SetUp() override {
        Original = Builder.Bytes();
        TVehicleFileBuilder backup = Builder;
        backup.SetFloat(1, WeightOffset, 1300.0f);
        Backup = backup.Bytes();
        const TLoadResult loaded = LoadVehicleFile(SystemFileSystem(), WriteTemporary(Original));
        ASSERT_TRUE(loaded.Loaded);
        ListTexts = loaded.RecordSet.ListTexts;
        const std::string tune = "{\"format\": \"ombrelux-tune\", \"version\": 1, \"cars\": ["
                                 "{\"name\": \"taxi\", \"fields\": {\"Weight\": 1300, \"Gears\": " +
                                 GearsText() + "}}]}";
        WriteFileBytes(TunePath, Bytes(tune.begin(), tune.end()));
        WriteFileBytes(Path, Original);
        WriteFileBytes(BackupPath, Backup);
    }

    std::string WriteTemporary(const Bytes& bytes) {
        const std::string path = Dir.File("loaded.bin");
        WriteFileBytes(path, bytes);
        return path;
    }

    std::string GearsText() const {
        const float gears = TCarRecord(Original.data() + CarOffsets[1]).FloatAt(GearsOffset);
        std::ostringstream text;
        text << gears;
        return text.str();
    }

    // Another run's value, written in place into car `car` right before the
    // lock that this run takes for its write: its last one before the first
    // write, as a run without the change shows.
    void ChangeBeforeTheWriteLock(int car) {
        ASSERT_TRUE(Run().Succeeded);
        const auto firstWrite = std::find(Files.Log.begin(), Files.Log.end(), "write");
        const int writeLock = static_cast<int>(std::count(Files.Log.begin(), firstWrite, "lock"));
        ASSERT_GT(writeLock, 0) << "the write took no lock";
        WriteFileBytes(Path, Original);
        WriteFileBytes(BackupPath, Backup);
        Dialogs = TScriptedDialogs{};
        Files.Before = [this, car, writeLock, seen = 0](const std::string& what) mutable {
            if (what != "lock" || ++seen != writeLock) return;
            Bytes bytes = ReadFileBytes(Path);
            const float gears = 4.5f;
            std::memcpy(bytes.data() + CarOffsets[car] + GearsOffset, &gears, sizeof gears);
            WriteFileBytes(Path, bytes);
            Changed = bytes;
        };
    }

    TOutcome Run() {
        const TWriter writer = GetParam();
        if (writer == TWriter::WindowSave || writer == TWriter::WindowCopy) {
            TEditor editor(Dialogs, Files);
            if (!editor.OpenFile(Path)) return {false, Dialogs.Shown.back()};
            Dialogs.Answers = {true};
            bool done = false;
            if (writer == TWriter::WindowSave) {
                TFormContents form = editor.FormShowing(1);
                form.Texts[0] = "1300";
                done = editor.SaveCommand(1, form).Saved;
            } else {
                done = editor.CopyRecord(1, 0);
            }
            return {done, done ? "" : Dialogs.Shown.back()};
        }
        std::vector<std::string> args;
        switch (writer) {
        case TWriter::Set: args = {"set", Path, "taxi", "Weight=1300", "Gears=" + GearsText(), "--backup"}; break;
        case TWriter::Copy: args = {"copy", Path, "0", "1", "--backup"}; break;
        case TWriter::Import: args = {"import", Path, TunePath, "--backup"}; break;
        default: args = {"restore", Path}; break;
        }
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(args, in, out, err, Files);
        EXPECT_TRUE(status == CliSuccess || status == CliInputError) << status << ": " << err.str();
        return {status == CliSuccess, err.str()};
    }

    TTempDir Dir;
    const std::string Path = Dir.File("cars.bin");
    const std::string BackupPath = Dir.File("cars.bak");
    const std::string TunePath = Dir.File("tune.json");
    TVehicleFileBuilder Builder = ThreeCars();
    Bytes Original;
    Bytes Backup;
    Bytes Changed;
    std::vector<std::string> ListTexts;
    TScriptedDialogs Dialogs;
    TFaultyFileSystem Files;
};

TEST_P(WrittenAgainstTheFileTest, ACarWrittenSinceTheLoadRefusesTheWriteBeforeTheBackup) {
    ChangeBeforeTheWriteLock(1);
    const TOutcome outcome = Run();
    ASSERT_FALSE(Changed.empty());
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_NE(outcome.Error.find(RecordChangedOnDiskMessage(Path, ListTexts[1])), std::string::npos)
        << outcome.Error;
    EXPECT_EQ(ReadFileBytes(Path), Changed) << "the other run's value is all the file holds new";
    EXPECT_EQ(ReadFileBytes(BackupPath), Backup) << "no backup for a write that cannot happen";
}

TEST_P(WrittenAgainstTheFileTest, ACarTheWriteDoesNotTouchMayChange) {
    ChangeBeforeTheWriteLock(2);
    const TOutcome outcome = Run();
    ASSERT_FALSE(Changed.empty());
    EXPECT_TRUE(outcome.Succeeded) << outcome.Error;
    const Bytes file = ReadFileBytes(Path);
    EXPECT_TRUE(std::equal(file.begin() + CarOffsets[2], file.end(), Changed.begin() + CarOffsets[2]))
        << "the other run's car is kept as it wrote it";
}

INSTANTIATE_TEST_SUITE_P(Writers, WrittenAgainstTheFileTest,
                         ::testing::Values(TWriter::WindowSave, TWriter::WindowCopy, TWriter::Set, TWriter::Copy,
                                           TWriter::Import, TWriter::Restore),
                         [](const auto& info) { return WriterName(info.param); });

// A file system that tells the identity the vehicle file had when it was
// first looked at, whatever its name leads to since and whatever a handle
// has open: a view of a folder that gives every file a number of its own.
class TSameIdentityFileSystem : public TFaultyFileSystem {
public:
    std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) override {
        std::unique_ptr<TFile> file = TFaultyFileSystem::Open(path, mode);
        if (!file) return file;
        return std::make_unique<TPinnedFile>(std::move(file), *this);
    }
    std::optional<TFileIdentity> Identity(const std::string& path) override {
        std::optional<TFileIdentity> identity = TFaultyFileSystem::Identity(path);
        return identity && identity->Known ? Pinned(*identity) : identity;
    }

private:
    TFileIdentity Pinned(TFileIdentity identity) {
        if (!First) First = identity;
        identity.Device = First->Device;
        identity.Index = First->Index;
        identity.Links = 1;
        return identity;
    }

    class TPinnedFile : public TForwardingFile {
    public:
        TPinnedFile(std::unique_ptr<TFile> file, TSameIdentityFileSystem& owner)
            : TForwardingFile(std::move(file)), Owner(owner) {}
        std::optional<TFileIdentity> Identity() override {
            std::optional<TFileIdentity> identity = File->Identity();
            return identity && identity->Known ? Owner.Pinned(*identity) : identity;
        }

    private:
        TSameIdentityFileSystem& Owner;
    };

    std::optional<TFileIdentity> First;
};

#ifndef _WIN32
// Windows lets no other program rename over a file held open for writing.
TEST(ReadBackTest, AFileReplacedUnderAnIdentityThatStaysIsFoundByReadingItBack) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    TVehicleFileBuilder builder = ThreeCars();
    WriteFileBytes(path, builder.Bytes());
    const Bytes replacement = builder.SetFloat(2, GearsOffset, 3.0f).Bytes();
    TSameIdentityFileSystem files;
    TScriptedDialogs dialogs;
    TEditor editor(dialogs, files);
    ASSERT_TRUE(editor.OpenFile(path));
    files.Before = [&](const std::string& what) {
        if (what != "write") return;
        WriteFileBytes(dir.File("new.tmp"), replacement);
        std::filesystem::rename(dir.File("new.tmp"), path);
        files.Before = nullptr;
    };
    TFormContents form = editor.FormShowing(1);
    form.Texts[0] = "1300";
    EXPECT_FALSE(editor.SaveCommand(1, form).Saved);
    EXPECT_EQ(dialogs.Shown.back(), ReplacedWhileWrittenMessage(path));
    EXPECT_EQ(ReadFileBytes(path), replacement);
}
#endif

// A load waits for a write of another run to end, and gives up after the
// writers' wait, telling the window meanwhile.
TEST(SharedLockTest, ALoadWaitsForAWriteInProgress) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    WriteFileBytes(path, ThreeCars().Bytes());
    std::unique_ptr<TFile> writing = SystemFileSystem().Open(path, TOpenMode::ReadWrite);
    ASSERT_NE(writing, nullptr);
    ASSERT_EQ(writing->Lock(TLockKind::Exclusive, std::chrono::milliseconds(0)), TLockOutcome::Locked);

    struct TCountingDialogs : TScriptedDialogs {
        void WaitingForOtherRun() override { ++Waits; }
        int Waits = 0;
    } dialogs;
    TEditor editor(dialogs);
    editor.WriterWait = std::chrono::milliseconds(250);
    EXPECT_FALSE(editor.OpenFile(path));
    EXPECT_EQ(dialogs.Shown, std::vector<std::string>{LoadBusyMessage(path)});
    EXPECT_GE(dialogs.Waits, 1);
    EXPECT_FALSE(editor.Reread()) << "a look again is silent";
    EXPECT_EQ(dialogs.Shown.size(), 1U);

    ASSERT_TRUE(writing->Close());
    EXPECT_TRUE(editor.OpenFile(path));
    EXPECT_EQ(editor.RecordCount(), 3);
}

}  // namespace
}  // namespace ombrelux::test
