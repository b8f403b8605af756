// Real failures of the system's files: a vehicle file made read-only or
// deleted after it was loaded, a backup folder the user may not write, a
// disk with no room for the backup. Permissions are tested as "nobody" in a
// child process, since root may write anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ThreeCars.h"
#include "EditorChildProcess.h"
#include "edit/Editor.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives bare file names, hidden ones included, so a temporary copy left behind shows up in a
// comparison. The set makes the order in which the folder is listed irrelevant.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The bytes are taken by value, so the caller's copy stays as it was and can serve as the expected
// content elsewhere. The offset must leave room for the whole float.
Bytes WithFloat(Bytes bytes, std::size_t offset, float value) {
    const Bytes data = LittleEndianFloat(value);
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

// SetUp only prepares the bytes. Each test writes the files itself, because the tests differ in
// which files exist, who owns them and what mode they have.
class RealFailuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        Original = Builder.Bytes();
    }

    std::string Folder() const { return Dir.Path(); }
    std::string Path() const { return Folder() + "/cars.bin"; }
    std::string BackupPath() const { return Folder() + "/cars.bak"; }
    // Weight (record offset 44) of the first car set to 1300: what "save PATH yes|no 0 1300" writes.
    Bytes Saved() const { return WithFloat(Original, 8 + 44, 1300.0f); }

    TTempDir Dir;
    TVehicleFileBuilder Builder = ThreeCars();
    Bytes Original;
    // Three bytes, so it cannot be mistaken for a copy of the vehicle file.
    const Bytes OldBackup{'o', 'l', 'd'};
};

// The child loads a writable file and stops at "loaded"; only then does the file lose its write
// permission, and "go" lets the command run. With the chmod before the load, the test would no
// longer cover a change that happens behind the editor's back.
TEST_F(RealFailuresTest, ReadOnlyAfterLoadingWritesNothingAndSaysSo) {
    if (const auto reason = UnprivilegedUnavailable()) GTEST_SKIP() << *reason;
    struct TCase {
        std::vector<std::string> Arguments;
        const char* Success;
    };
    const TCase cases[] = {
        {{"save", Path(), "yes", "0", "1300", "--pause"}, "message: Record Saved"},
        {{"copy", Path(), "yes", "0", "2", "--pause"}, "message: Copied Record Saved"},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.Arguments[0]);
        WriteFileBytes(Path(), Original);
        WriteFileBytes(BackupPath(), OldBackup);
        ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
        // The child owns the folder and the backup too, so it could make a backup there. What
        // stops the command is the mode of the vehicle file alone.
        GiveToUnprivileged(Folder());
        GiveToUnprivileged(Path());
        GiveToUnprivileged(BackupPath());

        TEditorChild child(run.Arguments, true);
        ASSERT_TRUE(child.WaitForLine("loaded"));
        ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
        child.Send("go");
        EXPECT_EQ(child.Wait(), 1);

        const std::vector<std::string>& lines = child.Lines;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "message: unable to open file for writing " + Path()), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), run.Success), lines.end());
        EXPECT_EQ(ReadFileBytes(Path()), Original);
        // The backup was asked for, but a write that cannot happen replaces
        // no earlier backup.
        EXPECT_EQ(ReadFileBytes(BackupPath()), OldBackup);
        EXPECT_EQ(NamesIn(Folder()), (std::set<std::string>{"cars.bin", "cars.bak"}));
    }
}

// Taking away the owner's write permission keeps the file whoever runs the
// program, root included (the tests run as root in CI), as it keeps a backup.
TEST_F(RealFailuresTest, WriteProtectedFileIsKeptWhoeverRunsTheProgram) {
    // Each entry runs its command in this process, under the user running the tests, and tells
    // whether it succeeded.
    const std::vector<std::pair<const char*, std::function<bool(TEditor&)>>> commands = {
        {"save",
         [](TEditor& editor) {
             TFormContents form = editor.FormShowing(0);
             form.Texts[0] = "1300";
             return editor.SaveCommand(0, form).Saved;
         }},
        {"copy", [](TEditor& editor) { return editor.CopyRecord(0, 2); }},
    };
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        WriteFileBytes(Path(), Original);
        WriteFileBytes(BackupPath(), OldBackup);
        // The file is protected before it is loaded, which must still work. For root the system
        // ignores these mode bits, so there the refusal has to come from the program looking at
        // the mode itself.
        ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
        TScriptedDialogs dialogs;
        dialogs.Answers = {true};
        TEditor editor(dialogs);
        ASSERT_TRUE(editor.OpenFile(Path()));

        EXPECT_FALSE(command(editor));
        EXPECT_EQ(dialogs.Shown.back(), "unable to open file for writing " + Path());
        EXPECT_EQ(ReadFileBytes(Path()), Original);
        EXPECT_EQ(ReadFileBytes(BackupPath()), OldBackup);
        EXPECT_EQ(NamesIn(Folder()), (std::set<std::string>{"cars.bin", "cars.bak"}));
        // Lets the next round overwrite the file even when the tests do not run as root.
        ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
    }
}

// Adding or renaming an entry needs write permission on the folder, while writing into an existing
// file needs it only on that file. So the backup must fail here, and the same save without a
// backup must succeed.
TEST_F(RealFailuresTest, BackupFolderNotWritableRefusesTheBackupAndWritesNothing) {
    if (const auto reason = UnprivilegedUnavailable()) GTEST_SKIP() << *reason;
    WriteFileBytes(Path(), Original);
    WriteFileBytes(BackupPath(), OldBackup);
    GiveToUnprivileged(Path());
    // Root keeps the folder; as an ordinary user it is made read-only.
    if (::geteuid() != 0) {
        // Mode 0555 still lets the child list the folder and open the files in it, but not add,
        // rename or remove one.
        ASSERT_EQ(::chmod(Folder().c_str(), 0555), 0);
    }
    const std::string refused = "message: unable to make the backup " + BackupPath() + "; nothing was written";

    const TChildRun save = RunEditorChild({"save", Path(), "yes", "0", "1300"}, true);
    EXPECT_EQ(save.ExitCode, 1);
    EXPECT_TRUE(save.Shows(refused));
    EXPECT_FALSE(save.Shows("message: Record Saved"));
    EXPECT_EQ(ReadFileBytes(Path()), Original);

    const TChildRun copy = RunEditorChild({"copy", Path(), "yes", "0", "2"}, true);
    EXPECT_EQ(copy.ExitCode, 1);
    EXPECT_TRUE(copy.Shows(refused));
    EXPECT_EQ(ReadFileBytes(Path()), Original);
    EXPECT_EQ(ReadFileBytes(BackupPath()), OldBackup);
    EXPECT_EQ(NamesIn(Folder()), (std::set<std::string>{"cars.bin", "cars.bak"}));

    // Without a backup the file itself is writable.
    const TChildRun unbacked = RunEditorChild({"save", Path(), "no", "0", "1300"}, true);
    EXPECT_EQ(unbacked.ExitCode, 0);
    EXPECT_TRUE(unbacked.Shows("message: Record Saved"));
    // Only the weight may differ from the original: the four bytes from offset 8 + 44 = 52.
    EXPECT_EQ(ReadFileBytes(Path()), Saved());
    // Removing files needs a writable folder, so the mode is put back before the temporary folder
    // goes.
    if (::geteuid() != 0) ::chmod(Folder().c_str(), 0755);
}

// A rename over a file asks for permission on the folder and not on the file replaced, so the
// system would allow this backup. The program has to notice the backup's own mode and refuse.
TEST_F(RealFailuresTest, WriteProtectedBackupIsKeptEvenWhereTheFolderIsWritable) {
    if (const auto reason = UnprivilegedUnavailable()) GTEST_SKIP() << *reason;
    WriteFileBytes(Path(), Original);
    WriteFileBytes(BackupPath(), OldBackup);
    ASSERT_EQ(::chmod(BackupPath().c_str(), 0444), 0);
    GiveToUnprivileged(Folder());
    GiveToUnprivileged(Path());
    GiveToUnprivileged(BackupPath());
    const std::string refused = "message: unable to make the backup " + BackupPath() + "; nothing was written";
    // The files are not written anew between the rounds, since each must leave them untouched.
    // When the tests run as root, the second round is the one in which permissions hold nothing
    // back.
    for (const bool unprivileged : {true, false}) {
        SCOPED_TRACE(unprivileged ? "as nobody" : "as ourselves");
        const TChildRun save = RunEditorChild({"save", Path(), "yes", "0", "1300"}, unprivileged);
        EXPECT_EQ(save.ExitCode, 1);
        EXPECT_TRUE(save.Shows(refused));
        EXPECT_EQ(ReadFileBytes(Path()), Original);
        EXPECT_EQ(ReadFileBytes(BackupPath()), OldBackup);
        EXPECT_EQ(NamesIn(Folder()), (std::set<std::string>{"cars.bin", "cars.bak"}));
    }
}

// The editor in a process of its own, stopped right before its first write
// (the backup's copy, or the first value); meanwhile another program saves
// the vehicle file as most do, a new file renamed over it, or deletes it.
// Whatever the name leads to afterwards, the backup is the file the editor
// checked, and nothing is reported saved.
TEST_F(RealFailuresTest, AFileReplacedOrDeletedDuringTheWriteIsNeverReportedSaved) {
    // The other program's change is at 8 + 1784 + 120 = 1912, in the second car, while the
    // editor's save changes bytes 52 to 55. The two results therefore cannot be confused.
    const Bytes other = WithFloat(Original, 8 + 1784 + 120, 7.0f);
    for (const bool replaced : {true, false}) {
        for (const std::string backup : {"yes", "no"}) {
            SCOPED_TRACE(std::string(replaced ? "replaced" : "deleted") + ", backup " + backup);
            WriteFileBytes(Path(), Original);
            WriteFileBytes(BackupPath(), OldBackup);
            TEditorChild child({"save", Path(), backup, "0", "1300", "--pause-at-write"});
            ASSERT_TRUE(child.WaitForLine("writing"));
            if (replaced) {
                WriteFileBytes(Folder() + "/new.tmp", other);
                // The rename puts a different file under the name, while a descriptor opened
                // earlier still leads to the old one. Writing into cars.bin directly would change
                // the same file and test something else.
                std::filesystem::rename(Folder() + "/new.tmp", Path());
            } else {
                std::filesystem::remove(Path());
            }
            // An empty line is enough, as the child reads it and throws it away.
            child.Send("");
            EXPECT_EQ(child.Wait(), 1);
            EXPECT_EQ(child.Lines.back(), "message: " + Path() +
                                              " was replaced or deleted while it was written, so the change is not "
                                              "in it; open it again");
            EXPECT_EQ(std::count(child.Lines.begin(), child.Lines.end(), "message: Record Saved"), 0);
            if (replaced) {
                EXPECT_EQ(ReadFileBytes(Path()), other);
            }
            // With "yes" the child was stopped before the backup's copy, so the copy is made after
            // the swap or deletion. It must still hold the original bytes and not those of the
            // other program.
            EXPECT_EQ(ReadFileBytes(BackupPath()), backup == "yes" ? Original : OldBackup);
            EXPECT_EQ(NamesIn(Folder()), (replaced ? std::set<std::string>{"cars.bin", "cars.bak"}
                                                   : std::set<std::string>{"cars.bak"}));
        }
    }
}

TEST_F(RealFailuresTest, DeletedAfterLoadingIsNotCreatedAgain) {
    struct TCase {
        const char* What;
        bool Backup;
        std::function<bool(TEditor&)> Run;
        std::string Message;
    };
    // The case with a backup clears a check box instead of changing a text, so that a flag is
    // covered as well as a value.
    const std::vector<TCase> cases = {
        {"save", false,
         [](TEditor& editor) {
             TFormContents form = editor.FormShowing(0);
             form.Texts[0] = "1300";
             return editor.SaveCommand(0, form).Saved;
         },
         "unable to open file for writing " + Path()},
        {"save with backup", true,
         [](TEditor& editor) {
             TFormContents form = editor.FormShowing(0);
             form.RWDChecked = false;
             return editor.SaveCommand(0, form).Saved;
         },
         "unable to open file for writing " + Path()},
        {"copy", false, [](TEditor& editor) { return editor.CopyRecord(0, 1); },
         "unable to open file for writing " + Path()},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.What);
        WriteFileBytes(Path(), Original);
        TScriptedDialogs dialogs;
        dialogs.Answers = {run.Backup};
        TEditor editor(dialogs);
        ASSERT_TRUE(editor.OpenFile(Path()));
        // A copy taken before the command, to show that a failed save or copy does not leave its
        // new values in memory.
        const std::vector<TCarRecord> loaded = editor.Records();
        std::filesystem::remove(Path());

        EXPECT_FALSE(run.Run(editor));
        EXPECT_EQ(dialogs.Shown.back(), run.Message);
        // No earlier backup was written in this test, so a folder that is not empty means the
        // command created something.
        EXPECT_TRUE(NamesIn(Folder()).empty()) << "neither the file nor a backup may appear";
        EXPECT_EQ(editor.Records(), loaded) << "memory keeps matching what the file held";
    }
}

// A small tmpfs of its own, mounted for one test and gone with it.
class TSmallDisk {
public:
    // The parent folder must exist. Mounting needs privileges, so a failure is only recorded in
    // Mounted and Error, and the test decides to skip. A size of "64k" gives the options
    // "size=64k,mode=0755".
    TSmallDisk(const std::string& path, const char* size) : Path(path) {
        std::filesystem::create_directory(path);
        const std::string options = std::string("size=") + size + ",mode=0755";
        Mounted = ::mount("ombrelux-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        // Taken at once, before another call can change errno; it means something only when
        // Mounted is false.
        Error = errno;
    }
    ~TSmallDisk() {
        // Detaching works even while a file on the disk is still open. The object is local to the
        // test, so the disk is gone before the fixture removes the folder around it.
        if (Mounted) ::umount2(Path.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same path a second time.
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // Writes one file that takes all the room that is left.
    bool Fill(const std::string& name) const {
        const int fd = ::open((Path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::vector<char> block(4096, 'x');
        // A short write counts as progress, and the next one then fails. A disk of 64k holds at
        // most 16 of these blocks, so the loop ends soon.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        // Read before the close, which may change errno. Another error than a full disk gives
        // false, since the test would then prove nothing.
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

    std::string Path;
    bool Mounted = false;
    int Error = 0;
};

TEST_F(RealFailuresTest, NoRoomForTheBackupRefusesTheBackupAndWritesNothing) {
    TSmallDisk disk(Dir.File("small"), "64k");
    if (!disk.Mounted) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.Error);
    const std::string path = disk.Path + "/cars.bin";
    const std::string backup = disk.Path + "/cars.bak";
    WriteFileBytes(path, Original);
    WriteFileBytes(backup, OldBackup);
    // The filler comes last: the vehicle file and the old backup need their room first, and after
    // it nothing is left for a new copy.
    ASSERT_TRUE(disk.Fill("filler"));

    TScriptedDialogs dialogs;
    TEditor editor(dialogs);
    ASSERT_TRUE(editor.OpenFile(path));
    const std::string refused = "unable to make the backup " + backup + "; nothing was written";

    dialogs.Answers = {true};
    // The form is used again for the last save, so the 1300 set here is also what that save
    // writes.
    TFormContents form = editor.FormShowing(0);
    form.Texts[0] = "1300";
    EXPECT_FALSE(editor.SaveCommand(0, form).Saved);
    EXPECT_EQ(dialogs.Shown.back(), refused);
    dialogs.Answers = {true};
    EXPECT_FALSE(editor.CopyRecord(0, 2));
    EXPECT_EQ(dialogs.Shown.back(), refused);
    EXPECT_EQ(ReadFileBytes(path), Original);
    EXPECT_EQ(ReadFileBytes(backup), OldBackup);
    EXPECT_EQ(NamesIn(disk.Path), (std::set<std::string>{"cars.bin", "cars.bak", "filler"}));

    // Writing in place needs no room: without a backup the save goes through.
    dialogs.Answers = {false};
    EXPECT_TRUE(editor.SaveCommand(0, form).Saved);
    EXPECT_EQ(ReadFileBytes(path), Saved());
}

}  // namespace
}  // namespace ombrelux::test
