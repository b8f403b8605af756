// The vehicle file changed by another program between the load and a write:
// a write that would land at offsets of the old layout is refused and
// nothing is written; a file replaced by one of the same layout takes the
// write at the place it belongs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "ThreeCars.h"
#include "edit/Editor.h"
#include "support/ForwardingFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class DiskChangesTest : public ::testing::Test {
protected:
    // Loads the three cars, then lets `change` act on the file; the backup
    // question will be answered Yes, over an earlier backup.
    void LoadThenChange(const std::function<void()>& change, TFileSystem& files = SystemFileSystem()) {
        Builder.Save(Path);
        WriteFileBytes(BackupPath, OldBackup);
        Editor = std::make_unique<TEditor>(Dialogs, files);
        ASSERT_TRUE(Editor->OpenFile(Path));
        change();
        Dialogs.Shown.clear();
        Dialogs.Answers = {true};
    }

    // Writes `other` under a new name and renames it over the file, as a
    // program that saves through a temporary file does.
    void ReplaceWith(const TVehicleFileBuilder& other) {
        other.Save(Dir.File("new.tmp"));
        std::filesystem::rename(Dir.File("new.tmp"), Path);
    }

    TTempDir Dir;
    std::string Path = Dir.File("cars.bin");
    std::string BackupPath = Dir.File("cars.bak");
    const Bytes OldBackup{'o', 'l', 'd'};
    TVehicleFileBuilder Builder = ThreeCars();
    TScriptedDialogs Dialogs;
    std::unique_ptr<TEditor> Editor;
};

struct TDiskChange {
    const char* What;
    std::function<void()> Apply;
};

struct TWriteCommand {
    const char* What;
    std::function<bool(TEditor&)> Run;
};

// Car 1 is changed on disk; each command writes into it or reads from it.
TEST_F(DiskChangesTest, WritesAtOffsetsOfTheOldLayoutAreRefused) {
    const std::vector<TDiskChange> changes = {
        {"shortened", [this] { std::filesystem::resize_file(Path, 8 + 2 * 1784); }},
        {"lengthened", [this] {
             std::filesystem::resize_file(Path, 8 + 3 * 1784 + 16);
         }},
        {"car renamed", [this] {
             TVehicleFileBuilder other = Builder;
             other.SetRawName(1, {'b', 'u', 's'});
             other.Save(Path);
         }},
        {"cars moved, same size", [this] {
             TVehicleFileBuilder other;
             other.AddCar("fordtco", 1790);
             other.AddCar("taxi", 1774);
             other.AddCar("Flamer");
             other.Save(Path);
         }},
        {"replaced by another table", [this] {
             TVehicleFileBuilder other;
             other.AddCar("miller");
             other.AddCar("taxi", 2000);
             ReplaceWith(other);
         }},
    };
    const std::vector<TWriteCommand> commands = {
        {"flag write", [](TEditor& editor) {
             TFormContents form = editor.FormShowing(1);
             form.RWDChecked = !form.RWDChecked;
             return editor.SaveCommand(1, form).Saved;
         }},
        {"value write", [](TEditor& editor) {
             TFormContents form = editor.FormShowing(1);
             form.Texts[9] = "5";  // Gears
             return editor.SaveCommand(1, form).Saved;
         }},
        {"body copy onto the car", [](TEditor& editor) { return editor.CopyRecord(0, 1); }},
        {"body copy from the car", [](TEditor& editor) { return editor.CopyRecord(1, 2); }},
    };
    for (const auto& change : changes) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(change.What) + ", " + command.What);
            LoadThenChange(change.Apply);
            const Bytes before = ReadFileBytes(Path);
            EXPECT_FALSE(command.Run(*Editor));
            EXPECT_EQ(ReadFileBytes(Path), before);
            // A car renamed in place is named in the message; a layout
            // that moved is the whole file's change.
            EXPECT_TRUE(Dialogs.Shown.back().starts_with(Path + " has changed since it was loaded") &&
                        Dialogs.Shown.back().ends_with("; open it again"))
                << Dialogs.Shown.back();
            EXPECT_EQ(ReadFileBytes(BackupPath), OldBackup) << "a refused write replaced the backup";
        }
    }
}

// The system's files, but another program shortens the vehicle file right
// before the first value is written: after the check that the file is as
// loaded, so only the check after the last write can see it.
class TShortenedMidWrite : public TFileSystem {
public:
    explicit TShortenedMidWrite(std::int64_t size) : ShortSize(size) {}

    std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) override {
        auto file = SystemFileSystem().Open(path, mode);
        SetLastError(SystemFileSystem().LastError());
        if (!file || mode != TOpenMode::ReadWrite) return file;
        return std::make_unique<TFileShortened>(std::move(file), path, ShortSize);
    }
    bool Rename(const std::string& from, const std::string& to) override { return SystemFileSystem().Rename(from, to); }
    bool Remove(const std::string& path) override { return SystemFileSystem().Remove(path); }
    std::optional<TFileStatus> Status(const std::string& path) override { return SystemFileSystem().Status(path); }
    std::optional<std::string> ResolveLinks(const std::string& path) override {
        return SystemFileSystem().ResolveLinks(path);
    }
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override {
        return SystemFileSystem().SameFile(a, b);
    }
    std::optional<TFileIdentity> Identity(const std::string& path) override {
        return SystemFileSystem().Identity(path);
    }

private:
    class TFileShortened : public TForwardingFile {
    public:
        TFileShortened(std::unique_ptr<TFile> file, std::string path, std::int64_t size)
            : TForwardingFile(std::move(file)), Path(std::move(path)), ShortSize(size) {}
        bool WriteAt(std::int64_t offset, const void* data, std::size_t count) override {
            if (!Shortened) std::filesystem::resize_file(Path, static_cast<std::uintmax_t>(ShortSize));
            Shortened = true;
            return File->WriteAt(offset, data, count);
        }

    private:
        std::string Path;
        std::int64_t ShortSize;
        bool Shortened = false;
    };

    std::int64_t ShortSize;
};

// A write into a file shortened meanwhile lengthens it again: that is never
// taken for success. A write that reached the old end gives the file its old
// size back, with the length field and name of its record zero.
TEST_F(DiskChangesTest, FileShortenedWhileWrittenIsReportedAndNeverSaved) {
    const std::int64_t shorter = 8 + 1784;  // the first car only
    struct TShortenedCase {
        TWriteCommand Command;
        std::string Message;
    };
    const std::vector<TShortenedCase> cases = {
        {{"save", [](TEditor& editor) {
              TFormContents form = editor.FormShowing(2);
              form.Texts[0] = "1300";
              form.FWDChecked = !form.FWDChecked;
              return editor.SaveCommand(2, form).Saved;
          }},
         Path + " changed its size while it was written; open it again"},
        {{"body copy", [](TEditor& editor) { return editor.CopyRecord(0, 2); }},
         Path + " has changed since it was loaded; open it again"},
    };
    for (const auto& [command, message] : cases) {
        SCOPED_TRACE(command.What);
        TShortenedMidWrite files(shorter);
        LoadThenChange([] {}, files);
        EXPECT_FALSE(command.Run(*Editor));
        EXPECT_EQ(Dialogs.Shown.back(), message);
        EXPECT_EQ(std::count(Dialogs.Shown.begin(), Dialogs.Shown.end(), "Record Saved"), 0);
        EXPECT_EQ(std::count(Dialogs.Shown.begin(), Dialogs.Shown.end(), "Copied Record Saved"), 0);
    }
}

TEST_F(DiskChangesTest, FileReplacedByOneOfTheSameLayoutTakesTheWriteInPlace) {
    // The game or another editor saved new values: same cars, same lengths.
    // The cars a write touches are as loaded in the 552 bytes the load
    // holds; other cars, and bytes behind those 552, changed.
    TVehicleFileBuilder other = Builder;
    other.SetFloat(0, 44, 2222.0f).SetFloat(1, 600, 1.0f).SetByte(2, 1000, 0xAB);
    const std::size_t car1 = static_cast<std::size_t>(Builder.Offset(1));

    LoadThenChange([&] { ReplaceWith(other); });
    TFormContents form = Editor->FormShowing(1);
    form.Texts[9] = "5";  // Gears, at record offset 120
    EXPECT_TRUE(Editor->SaveCommand(1, form).Saved);
    Bytes expected = other.Bytes();
    const Bytes five = LittleEndianFloat(5.0f);
    std::copy(five.begin(), five.end(), expected.begin() + static_cast<std::ptrdiff_t>(car1 + 120));
    EXPECT_EQ(ReadFileBytes(Path), expected) << "only the typed value is written; the other car's weight stays";

    TVehicleFileBuilder copied = Builder;
    copied.SetFloat(1, 44, 2222.0f).SetFloat(0, 600, 1.0f).SetByte(2, 1000, 0xAB);
    LoadThenChange([&] { ReplaceWith(copied); });
    EXPECT_TRUE(Editor->CopyRecord(0, 2));
    expected = copied.Bytes();
    const std::size_t car0 = static_cast<std::size_t>(Builder.Offset(0));
    const std::size_t car2 = static_cast<std::size_t>(Builder.Offset(2));
    std::copy_n(expected.begin() + static_cast<std::ptrdiff_t>(car0 + 36), 1748,
                expected.begin() + static_cast<std::ptrdiff_t>(car2 + 36));
    EXPECT_EQ(ReadFileBytes(Path), expected) << "the body comes from the file as it is now";
}

}  // namespace
}  // namespace ombrelux::test
