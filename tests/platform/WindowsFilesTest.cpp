// Windows' own file rules, in the Windows build (run under Wine by
// tools/test-windows.sh): UTF-8 names reach the wide calls whole, the
// read-only attribute protects a backup, a file held without write sharing
// is not written, and the backup replaces the old one by MoveFileExW.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "edit/Editor.h"
#include "platform/FileSystem.h"
#include "platform/WideText.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux {
namespace {

using test::FsPath;
using test::ReadFileBytes;
using test::ReadThroughStream;
using test::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

// "Řidič aut" in UTF-8: no ANSI code page holds all of it.
const std::string CzechFolder = "\xC5\x98idi\xC4\x8D aut";

// A vehicle file of two cars in <temp>\Hry\Řidič aut, opened in an editor
// on the system's files.
class WindowsFilesTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(FsPath(Folder));
        TVehicleFileBuilder builder;
        builder.AddCar("fordtco");
        builder.AddCar("taxi");
        builder.SetFloat(1, 44, 1234.7f);
        Before = builder.Bytes();
        WriteFileBytes(Path, Before);
        ASSERT_TRUE(Editor.OpenFile(Path));
        Form = Editor.FormShowing(1);
        Form.Texts[0] = "1300";
        // 1300 as float32, at the second record's Weight.
        After = Before;
        const Bytes weight{0x00, 0x80, 0xA2, 0x44};
        std::copy(weight.begin(), weight.end(), After.begin() + builder.Offset(1) + 44);
    }

    void TearDown() override { SetFileAttributesW(WideText(BackupPath).c_str(), FILE_ATTRIBUTE_NORMAL); }

    std::set<std::string> NamesInFolder() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FsPath(Folder))) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace(name.begin(), name.end());
        }
        return names;
    }

    test::TTempDir Dir;
    std::string Folder = Dir.Path() + "\\Hry\\" + CzechFolder;
    std::string Path = Folder + "\\cars.bin";
    std::string BackupPath = Folder + "\\cars.bak";
    test::TScriptedDialogs Dialogs;
    TEditor Editor{Dialogs};
    TFormContents Form;
    Bytes Before;
    Bytes After;
};

TEST_F(WindowsFilesTest, ACzechFolderOpensSavesAndGetsItsBackup) {
    EXPECT_EQ(Editor.RecordCount(), 2);
    Dialogs.Answers = {true};
    EXPECT_TRUE(Editor.SaveCommand(1, Form).Saved);
    EXPECT_EQ(Dialogs.Shown, (std::vector<std::string>{"? Backup cars.bin to cars.bak?", "Record Saved"}));
    EXPECT_EQ(ReadFileBytes(Path), After);
    EXPECT_EQ(ReadFileBytes(BackupPath), Before);
    // The folder's name on the disk is the one given, not its ANSI rendering.
    const auto hry = std::filesystem::directory_iterator(FsPath(Dir.Path() + "\\Hry"));
    const std::u8string name = hry->path().filename().u8string();
    EXPECT_EQ(std::string(name.begin(), name.end()), CzechFolder);
    EXPECT_EQ(NamesInFolder(), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

TEST_F(WindowsFilesTest, TheBackupReplacesTheOldOneWhole) {
    WriteFileBytes(BackupPath, Bytes(Before.size() * 3, 0x5A));
    Dialogs.Answers = {true};
    EXPECT_TRUE(Editor.SaveCommand(1, Form).Saved);
    EXPECT_EQ(ReadFileBytes(BackupPath), Before);
    EXPECT_EQ(NamesInFolder(), (std::set<std::string>{"cars.bin", "cars.bak"})) << "no temporary file is left";

    // The rename over a backup that another program holds without delete
    // sharing fails: that backup stays, and nothing is written.
    WriteFileBytes(BackupPath, {1, 2, 3});
    const HANDLE viewer = CreateFileW(WideText(BackupPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    Form.Texts[0] = "1";
    Dialogs.Answers = {true};
    const bool saved = Editor.SaveCommand(1, Form).Saved;
    CloseHandle(viewer);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Dialogs.Shown.back(), "unable to make the backup " + BackupPath + "; nothing was written");
    EXPECT_EQ(ReadFileBytes(BackupPath), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadFileBytes(Path), After);
    EXPECT_EQ(NamesInFolder(), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

// Windows keeps another program from renaming a file over the vehicle file,
// or deleting it, while the editor holds it open for a write; before and
// after the write both may happen, and a file of the same cars renamed over
// it before the write takes the write.
TEST_F(WindowsFilesTest, TheFileCannotBeReplacedOrDeletedWhileItIsWritten) {
    const std::string other = Folder + "\\new.tmp";
    WriteFileBytes(other, Before);
    ASSERT_TRUE(MoveFileExW(WideText(other).c_str(), WideText(Path).c_str(), MOVEFILE_REPLACE_EXISTING));

    std::optional<TVehicleWrite> write = Editor.BeginWrite({1});
    ASSERT_TRUE(write.has_value());
    WriteFileBytes(other, Before);
    EXPECT_FALSE(MoveFileExW(WideText(other).c_str(), WideText(Path).c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(DeleteFileW(WideText(Path).c_str()));
    std::vector<TFieldValue> values{{0, 0x44A28000u}};
    EXPECT_EQ(Editor.WriteFields(*write, 1, values), 1u);
    EXPECT_TRUE(Editor.EndWrite(*write));
    EXPECT_EQ(ReadFileBytes(Path), After);
    EXPECT_TRUE(DeleteFileW(WideText(other).c_str()));
    EXPECT_TRUE(DeleteFileW(WideText(Path).c_str()));
}

// Two runs of the program writing one file take turns.
TEST_F(WindowsFilesTest, ASecondWriterWaitsAndGivesUpClearly) {
    test::TScriptedDialogs otherDialogs;
    TEditor other(otherDialogs);
    ASSERT_TRUE(other.OpenFile(Path));
    std::optional<TVehicleWrite> held = other.BeginWrite({0});
    ASSERT_TRUE(held.has_value());
    Editor.WriterWait = std::chrono::milliseconds(0);
    EXPECT_FALSE(Editor.SaveCommand(1, Form).Saved);
    EXPECT_EQ(Dialogs.Shown.back(), Path + " is being written by another run of Ombrelux; nothing was written");
    EXPECT_TRUE(other.EndWrite(*held));
    EXPECT_TRUE(Editor.SaveCommand(1, Form).Saved);
    EXPECT_EQ(ReadFileBytes(Path), After);
}

TEST_F(WindowsFilesTest, AReadOnlyBackupIsKeptAndNothingWritten) {
    WriteFileBytes(BackupPath, {7, 7});
    ASSERT_TRUE(SetFileAttributesW(WideText(BackupPath).c_str(), FILE_ATTRIBUTE_READONLY));
    Dialogs.Answers = {true};
    EXPECT_FALSE(Editor.SaveCommand(1, Form).Saved);
    EXPECT_EQ(Dialogs.Shown.back(), "unable to make the backup " + BackupPath + "; nothing was written");
    EXPECT_EQ(ReadFileBytes(BackupPath), (Bytes{7, 7}));
    EXPECT_NE(GetFileAttributesW(WideText(BackupPath).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadFileBytes(Path), Before);
    EXPECT_EQ(SystemFileSystem().LastError(), "The file is write-protected");
}

TEST_F(WindowsFilesTest, AFileHeldWithoutWriteSharingIsNotWritten) {
    WriteFileBytes(BackupPath, {7, 7});
    const HANDLE other = CreateFileW(WideText(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    Dialogs.Answers = {true};
    const bool saved = Editor.SaveCommand(1, Form).Saved;
    const std::string reason = SystemFileSystem().LastError();
    CloseHandle(other);

    EXPECT_FALSE(saved);
    EXPECT_EQ(Dialogs.Shown, (std::vector<std::string>{"? Backup cars.bin to cars.bak?",
                                                       "unable to open file for writing " + Path}));
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason, "Permission denied") << "a file in use is told apart from one that may not be written";
    EXPECT_EQ(ReadFileBytes(Path), Before);
    EXPECT_EQ(ReadFileBytes(BackupPath), (Bytes{7, 7})) << "a refused write replaced the backup";
    EXPECT_EQ(Editor.Records()[1].FloatAt(44), 1234.7f);

    // Once the other program lets go, the same save goes through.
    EXPECT_TRUE(Editor.SaveCommand(1, Form).Saved);
    EXPECT_EQ(ReadFileBytes(Path), After);
}

// A write that cannot happen makes no backup: the earlier one stays as it
// was, and no read-only copy of the vehicle file takes its place.
TEST_F(WindowsFilesTest, AReadOnlyVehicleFileIsNotWrittenAndTheEarlierBackupKept) {
    WriteFileBytes(BackupPath, {7, 7});
    ASSERT_TRUE(SetFileAttributesW(WideText(Path).c_str(), FILE_ATTRIBUTE_READONLY));
    Dialogs.Answers = {true};
    const bool saved = Editor.SaveCommand(1, Form).Saved;
    const std::string reason = SystemFileSystem().LastError();
    Dialogs.Answers = {true};
    const bool copied = Editor.CopyRecord(0, 1);
    SetFileAttributesW(WideText(Path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(copied);
    EXPECT_EQ(Dialogs.Shown.back(), "unable to open file for writing " + Path);
    EXPECT_EQ(reason, "Permission denied");
    EXPECT_EQ(ReadFileBytes(Path), Before);
    EXPECT_EQ(ReadFileBytes(BackupPath), (Bytes{7, 7}));
    EXPECT_EQ(GetFileAttributesW(WideText(BackupPath).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(NamesInFolder(), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

TEST(WideTextTest, Utf8AndUtf16CarryTheSameCharacters) {
    EXPECT_EQ(WideText(CzechFolder), L"\u0158idi\u010d aut");
    // A character beyond the first 65536 takes two UTF-16 units.
    const std::string car = "\xF0\x9F\x9A\x97 " + CzechFolder;
    EXPECT_EQ(WideText(car).size(), 12u);
    EXPECT_EQ(Utf8Text(WideText(car)), car);
    EXPECT_EQ(WideText(""), L"");
    EXPECT_EQ(Utf8Text(WideText("a\xFF")), "a\xEF\xBF\xBD") << "a byte that is no UTF-8 becomes U+FFFD";
}

TEST(WindowsFileSystemTest, NamesTellTheirKindAndReasons) {
    TFileSystem& files = SystemFileSystem();
    test::TTempDir dir;
    const std::string czech = dir.File(CzechFolder + ".bin");
    WriteFileBytes(czech, {1, 2, 3});
    EXPECT_EQ(files.Status(czech)->Kind, TFileKind::Regular);
    EXPECT_EQ(files.Status(czech)->Permissions, 0666u);
    EXPECT_EQ(files.Status(dir.Path())->Kind, TFileKind::Folder);
    EXPECT_EQ(files.Status(dir.File("none.bin"))->Kind, TFileKind::Missing);
    EXPECT_EQ(files.Status(dir.File("none\\none.bin"))->Kind, TFileKind::Missing);
    EXPECT_EQ(files.Status("NUL")->Kind, TFileKind::Other);
    EXPECT_EQ(files.SameFile(czech, dir.Path() + "\\.\\" + CzechFolder + ".bin"), true);
    EXPECT_EQ(files.SameFile(czech, dir.Path()), false);
    EXPECT_EQ(files.SameFile(czech, dir.File("none.bin")), false) << "a name that leads to no file";

    EXPECT_EQ(files.Open(dir.File("none.bin"), TOpenMode::Read), nullptr);
    EXPECT_EQ(files.LastError(), "No such file or directory");
    EXPECT_EQ(files.Open(dir.Path(), TOpenMode::Read), nullptr);
    EXPECT_EQ(files.LastError(), "Is a directory");
    EXPECT_EQ(files.Open(czech, TOpenMode::CreateNew), nullptr);
    EXPECT_EQ(files.LastError(), "File exists");
    EXPECT_EQ(ReadThroughStream(files, czech), std::string("\x01\x02\x03"));

    // A device is written into, never replaced.
    EXPECT_EQ(WriteOutputFile(files, "NUL", "discarded"), TWriteOutcome::Written);
    EXPECT_EQ(files.Open("NUL", TOpenMode::Read), nullptr);
    EXPECT_EQ(files.LastError(), "Not a regular file");
}

TEST(WindowsFileSystemTest, DeviceNamesAreDevicesAndNoOtherFile) {
    // The console is told by its name where there is none to open (the tests'
    // Wine); a name that only begins like one is a file.
    TFileSystem& files = SystemFileSystem();
    test::TTempDir dir;
    const std::string file = dir.File("cars.bin");
    WriteFileBytes(file, {1, 2, 3});
    for (const std::string& device : {std::string("NUL"), std::string("nul"), std::string("CON"), std::string("con"),
                                      std::string("CONOUT$"), dir.File("NUL")}) {
        SCOPED_TRACE(device);
        const std::optional<TFileStatus> status = files.Status(device);
        ASSERT_TRUE(status.has_value()) << files.LastError();
        EXPECT_EQ(status->Kind, TFileKind::Other);
        EXPECT_EQ(files.SameFile(device, file), false) << files.LastError();
        EXPECT_EQ(files.SameFile(file, device), false) << files.LastError();
    }
    EXPECT_EQ(files.Status(dir.File("CONx"))->Kind, TFileKind::Missing);
    EXPECT_EQ(files.SameFile(dir.File("CONx"), file), false);
}

// The standard output redirected to a file (cmd's `>> log.txt`): the file's
// own name is that stream, written at its end, never replaced; the editor's
// write of a file its handle holds is confirmed by the volume and file index.
TEST(WindowsFileSystemTest, TheStandardOutputsFileIsWrittenIntoByItsName) {
    TFileSystem& files = SystemFileSystem();
    test::TTempDir dir;
    const std::string log = dir.File("log.txt");
    WriteFileBytes(log, {'a', '\n'});
    const HANDLE appended = CreateFileW(WideText(log).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(appended, INVALID_HANDLE_VALUE);
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, appended);
    const std::optional<bool> own = IsOwnStream(files, 1, log);
    const TWriteOutcome outcome = WriteOutputFile(files, log, "b\n");
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(appended);
    EXPECT_EQ(own, true);
    EXPECT_EQ(outcome, TWriteOutcome::Written);
    EXPECT_EQ(ReadFileBytes(log), (Bytes{'a', '\n', 'b', '\n'}));
    EXPECT_EQ(IsOwnStream(files, 1, log), false);

    auto file = files.Open(log, TOpenMode::ReadWrite);
    ASSERT_NE(file, nullptr);
    const auto open = file->Identity();
    ASSERT_TRUE(open.has_value());
    EXPECT_TRUE(open->IsSameFile(*files.Identity(log)));
    EXPECT_EQ(open->Links, 1u);
    EXPECT_EQ(open->Size, 4);
    file->Close();
}

}  // namespace
}  // namespace ombrelux
