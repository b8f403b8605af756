/*
 * Saves edited forms into a real file and checks three things that must agree: the bytes on disk,
 * the record in memory and the messages shown. A test takes the form from FormShowing, changes
 * some of it and passes it to SaveCommand. The save compares the form with what the record would
 * display, asks about a backup once there is a value to write, opens and locks the file, checks it
 * against what was loaded, makes the backup and then writes field by field. A refusal before the
 * writing must leave file, memory and any earlier backup as they were.
 */
#include <algorithm>
#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "EditorFixture.h"
#include "platform/Exception.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class SaveRecordTest : public EditorFixture {};

TEST_F(SaveRecordTest, WritesExactlyTheChangedWeightInPlace) {
    const auto before = FileBytes();
    TFormContents form = Editor->FormShowing(1);
    ASSERT_EQ(form.Texts[0], "1234");  // stored 1234.7
    form.Texts[0] = "1300";

    const auto outcome = Editor->SaveCommand(1, form);

    EXPECT_TRUE(outcome.Saved);
    EXPECT_EQ(outcome.Written, std::vector<int>{0});
    // Car 1 starts at 8 + 1784 = 1792 and its weight lies 44 bytes in, at 1836. The float 1300 is
    // 0x44A28000, stored with its low byte first.
    EXPECT_EQ(FileBytes(), Patched(before, 1836, {0x00, 0x80, 0xA2, 0x44}));
    EXPECT_EQ(Editor->Records()[1].FloatAt(44), 1300.0f);
    EXPECT_EQ(Dialogs.Shown, (std::vector<std::string>{"? Backup cars.bin to cars.bak?", "Record Saved"}));
    // No answer was scripted, and the question then counts as a no.
    EXPECT_FALSE(std::filesystem::exists(BackupPath));
}

TEST_F(SaveRecordTest, FractionTypedIntoAnIntegerFieldIsSavedAndHiddenAgain) {
    const auto before = FileBytes();
    TFormContents form = Editor->FormShowing(0);
    form.Texts[9] = "12.5";  // Gears
    Editor->SaveCommand(0, form);

    // The float 12.5 is 0x41480000, so the fraction reaches the file although the form shows only
    // 12.
    EXPECT_EQ(FileBytes(), Patched(before, 8 + 120, {0x00, 0x00, 0x48, 0x41}));
    EXPECT_EQ(Editor->Records()[0].FloatAt(120), 12.5f);
    EXPECT_EQ(Editor->FormShowing(0).Texts[9], "12");
    // The typed text still differs from the display text, so Save writes again.
    EXPECT_TRUE(Editor->FormChangesRecord(0, form));
}

TEST_F(SaveRecordTest, NothingChangedWritesNothingAndAsksNothing) {
    const auto before = FileBytes();
    TFormContents form = Editor->FormShowing(2);
    // The comparison is between texts, not numbers. Comparing 1234 with the stored 1234.7 would
    // find a change and lose the fraction.
    form.Texts[0] = "1234";  // the text shown for a stored 1234.7
    const auto outcome = Editor->SaveCommand(2, form);
    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(Dialogs.Shown, std::vector<std::string>{"Not Saving. Nothing has been Changed"});
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SaveRecordTest, UntouchedFieldsKeepTheirFractionsWhenOthersAreSaved) {
    const auto before = FileBytes();
    TFormContents form = Editor->FormShowing(0);
    form.Texts[23] = "2";       // SpeedModifier
    form.FWDChecked = true;     // stored 0 in car 0
    const auto outcome = Editor->SaveCommand(0, form);
    // Written holds field numbers in which the check boxes count too: 23 is the text set above and
    // 25 is the FWD box.
    EXPECT_EQ(outcome.Written, (std::vector<int>{23, 25}));
    EXPECT_EQ(FileBytes(), Patched(Patched(before, 8 + 128, LittleEndianFloat(2.0f)), 8 + 428, {1}));
    // The form holds 1234 for this weight, so a save that wrote every field would have cut off the
    // .7.
    EXPECT_EQ(Editor->Records()[0].FloatAt(44), 1234.7f);
}

TEST_F(SaveRecordTest, FlagByteOtherThanZeroOrOneIsWrittenAsShown) {
    // A flag byte of 2 is shown as an unchecked box, which stands for 0. The untouched form
    // therefore already differs from the record, and saving it turns the 2 into 0.
    Builder.SetByte(0, 428, 2).Save(Path);
    ASSERT_TRUE(Editor->OpenFile(Path));
    const auto before = FileBytes();
    const TFormContents form = Editor->FormShowing(0);
    EXPECT_TRUE(Editor->FormChangesRecord(0, form));
    Editor->SaveCommand(0, form);
    EXPECT_EQ(FileBytes(), Patched(before, 8 + 428, {0}));
}

// Fields are converted and written one at a time, so a text that cannot be converted does not undo
// the fields before it. Weight is in the file by the time HitPoints throws, and TurnRadius is
// never reached.
TEST_F(SaveRecordTest, BadNumberStopsTheSaveAfterTheRowsBeforeIt) {
    const auto before = FileBytes();
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "1500";  // Weight, row 1
    form.Texts[1] = "";      // HitPoints, row 2
    form.Texts[2] = "9";     // TurnRadius, row 3
    form.RWDChecked = false;
    try {
        Editor->SaveCommand(0, form);
        // FAIL returns from the test, so the checks after the try block run only when the
        // exception came.
        FAIL() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'' is not a valid floating point value");
    }
    EXPECT_EQ(FileBytes(), Patched(before, 8 + 44, LittleEndianFloat(1500.0f)));
    // Memory has taken the 1500 as well, so it still matches the half-saved file.
    EXPECT_EQ(Editor->Records()[0].FloatAt(44), 1500.0f);
    EXPECT_NE(Editor->Records()[0].FloatAt(172), 9.0f);
    // The error leaves SaveCommand as an exception and not as a dialog, and Record Saved must not
    // appear.
    EXPECT_EQ(Dialogs.Shown, std::vector<std::string>{"? Backup cars.bin to cars.bak?"});
}

// A save that would write nothing leaves the earlier backup alone: the
// question comes only when a value will be written.
TEST_F(SaveRecordTest, ABadFirstTextAsksNoQuestionAndKeepsTheBackup) {
    WriteFileBytes(BackupPath, {1, 2, 3});
    const auto before = FileBytes();
    Dialogs.Answers = {true};
    TFormContents form = Editor->FormShowing(0);
    // This is the first field, so the conversion fails before any value is ready to be written.
    form.Texts[0] = "1.2.3";
    form.FWDChecked = !form.FWDChecked;  // after the bad text: not written either
    try {
        Editor->SaveCommand(0, form);
        FAIL() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'1.2.3' is not a valid floating point value");
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Dialogs.Shown.empty()) << Dialogs.Shown.front();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(ReadFileBytes(BackupPath), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(SaveRecordTest, TextsFollowTheDecimalSeparatorOfTheLocale) {
    // The separator is set before the form is taken. A text made with a point would differ from
    // the 6,5 that the record now shows and would count as a change.
    Editor->DecimalSeparator = ',';
    TFormContents form = Editor->FormShowing(0);
    ASSERT_EQ(form.Texts[2], "6,5");  // TurnRadius
    EXPECT_FALSE(Editor->FormChangesRecord(0, form));
    form.Texts[2] = "4";
    Editor->SaveCommand(0, form);
    EXPECT_EQ(Editor->Records()[0].FloatAt(172), 4.0f);
    // With a comma as separator the point is no longer accepted, and the save throws instead of
    // reading 3.8 as some other number.
    form.Texts[2] = "3.8";
    EXPECT_THROW(Editor->SaveCommand(0, form), EConvertError);
    form.Texts[2] = "3,8";
    Editor->SaveCommand(0, form);
    EXPECT_EQ(Editor->Records()[0].FloatAt(172), 3.8f);
}

TEST_F(SaveRecordTest, BackupOnYesHoldsTheFileBeforeTheSave) {
    // An old backup is in place to show that a yes replaces it.
    WriteFileBytes(BackupPath, {1, 2, 3});
    const auto before = FileBytes();
    Dialogs.Answers = {true};
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "999";
    Editor->SaveCommand(0, form);
    EXPECT_EQ(ReadFileBytes(BackupPath), before);
    EXPECT_NE(FileBytes(), before);

    // The second save really writes 998, so a backup made in spite of the no would hold 999 and
    // fail the check below.
    Dialogs.Answers = {false};
    form.Texts[0] = "998";
    Editor->SaveCommand(0, form);
    EXPECT_EQ(ReadFileBytes(BackupPath), before) << "No must leave the backup alone";
    // Only the two known names may remain, so a save must not leave a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        EXPECT_TRUE(entry.path().filename() == "cars.bin" || entry.path().filename() == "cars.bak") << entry.path();
}

TEST_F(SaveRecordTest, OpenedBackupIsItsOwnBackupAndStillSaves) {
    std::filesystem::copy_file(Path, BackupPath);
    ASSERT_TRUE(Editor->OpenFile(BackupPath));
    // The backup name is the file name with its extension replaced by .bak, so for cars.bak both
    // names are the same. Here a yes still lets the save go on, unlike the case of two different
    // names that lead to one file.
    EXPECT_EQ(Editor->BackupName, BackupPath);
    Dialogs.Answers = {true};
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "777";
    EXPECT_TRUE(Editor->SaveCommand(0, form).Saved);
    EXPECT_EQ(Dialogs.Shown.front(), "? Backup cars.bak to cars.bak?");
    EXPECT_EQ(Editor->Records()[0].FloatAt(44), 777.0f);
}

// Links, permission bits and FIFOs as Linux has them; the Windows build
// tests the read-only attribute in tests/platform/WindowsFilesTest.cpp.
#ifndef _WIN32
TEST_F(SaveRecordTest, BackupThatLeadsToTheFileItselfWritesNothing) {
    // The vehicle file reached as a link to the backup name, and as a hard link of it.
    const std::string linked = Dir.File("linked.bin");
    // The relative target is looked up in the directory of the link, so linked.bin leads to
    // linked.bak, which is also its backup name. The link may be made before its target exists.
    ASSERT_EQ(::symlink("linked.bak", linked.c_str()), 0);
    std::filesystem::copy_file(Path, Dir.File("linked.bak"));
    const std::string hard = Dir.File("hard.bin");
    std::filesystem::create_hard_link(Path, Dir.File("hard.bak"));
    // Both hard links name the data of cars.bin, so a backup written to hard.bak would write into
    // hard.bin itself.
    std::filesystem::create_hard_link(Path, hard);
    for (const std::string& opened : {linked, hard}) {
        SCOPED_TRACE(opened);
        ASSERT_TRUE(Editor->OpenFile(opened));
        const auto before = ReadFileBytes(opened);
        Dialogs.Shown.clear();
        Dialogs.Answers = {true};
        TFormContents form = Editor->FormShowing(0);
        form.Texts[0] = "1300";
        EXPECT_FALSE(Editor->SaveCommand(0, form).Saved);
        EXPECT_EQ(Dialogs.Shown.back(), "unable to make the backup " + Editor->BackupName + ": it is the file itself");
        EXPECT_EQ(ReadFileBytes(opened), before);
        EXPECT_EQ(Editor->Records()[0].FloatAt(44), 1234.7f);
    }
    // The link must survive and not be replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
}

TEST_F(SaveRecordTest, WriteProtectedOrIrregularBackupIsKeptAndNothingWritten) {
    const std::string refused = "unable to make the backup " + BackupPath + "; nothing was written";
    const auto before = FileBytes();
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "1300";

    WriteFileBytes(BackupPath, {7, 7});
    ASSERT_EQ(::chmod(BackupPath.c_str(), 0444), 0);
    Dialogs.Answers = {true};
    EXPECT_FALSE(Editor->SaveCommand(0, form).Saved);
    EXPECT_EQ(Dialogs.Shown.back(), refused) << "the window shows its own text, without the reason";
    EXPECT_EQ(ReadFileBytes(BackupPath), (std::vector<std::uint8_t>{7, 7}));
    // The name must be free first, because mkfifo fails when the path exists.
    std::filesystem::remove(BackupPath);

    // Opening a FIFO for writing normally blocks until a reader comes, so a backup that simply
    // opened it could hang here.
    ASSERT_EQ(::mkfifo(BackupPath.c_str(), 0600), 0);
    Dialogs.Answers = {true};
    EXPECT_FALSE(Editor->CopyCommand(0, 1));
    EXPECT_EQ(Dialogs.Shown.back(), refused);
    EXPECT_TRUE(std::filesystem::is_fifo(BackupPath));
    // The bytes were taken before the refused save and the refused copy, so one comparison covers
    // both.
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SaveRecordTest, BackupTakesThePermissionsOfTheVehicleFile) {
    // Mode 0600 keeps the file to its owner, and a backup open to others would expose the same
    // content.
    ASSERT_EQ(::chmod(Path.c_str(), 0600), 0);
    Dialogs.Answers = {true};
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "1300";
    EXPECT_TRUE(Editor->SaveCommand(0, form).Saved);
    EXPECT_EQ(std::filesystem::status(BackupPath).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

#endif

TEST_F(SaveRecordTest, FailedBackupStopsTheSaveBeforeAnyWrite) {
    WriteFileBytes(BackupPath, {9, 9});
    const auto before = FileBytes();
    // The count restarts after the opening in SetUp, so that FailAt numbers the operations of this
    // save alone.
    Files.Operations = 0;
    // The first operation of the backup: telling which file the write's
    // handle has open, after its open, lock, size and read of the record.
    Files.FailAt = 5;
    Dialogs.Answers = {true};
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "1";
    EXPECT_FALSE(Editor->SaveCommand(0, form).Saved);
    EXPECT_EQ(FileBytes(), before);
    // The earlier backup must also outlive the failed attempt to replace it.
    EXPECT_EQ(ReadFileBytes(BackupPath), (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(Dialogs.Shown.back(), "unable to make the backup " + BackupPath + "; nothing was written");
    EXPECT_EQ(Editor->Records()[0].FloatAt(44), 1234.7f);
}

// Another run of the program writing the same file holds the writers' lock:
// the save waits its bounded time, then is refused before any backup or write.
TEST_F(SaveRecordTest, ASaveWaitsForAnotherWriterAndGivesUpClearly) {
    TScriptedDialogs otherDialogs;
    TEditor other(otherDialogs);
    ASSERT_TRUE(other.OpenFile(Path));
    // The write is begun for car 0 while the save below is for car 1, which shows that the lock
    // covers the whole file and not one record.
    std::optional<TVehicleWrite> held = other.BeginWrite({0});
    ASSERT_TRUE(held.has_value());

    const auto before = FileBytes();
    // With no waiting time the refusal comes at once and the test does not stall.
    Editor->WriterWait = std::chrono::milliseconds(0);
    Dialogs.Answers = {true};
    TFormContents form = Editor->FormShowing(1);
    form.Texts[0] = "1300";
    EXPECT_FALSE(Editor->SaveCommand(1, form).Saved);
    EXPECT_EQ(Dialogs.Shown.back(), Path + " is being written by another run of Ombrelux; nothing was written");
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(std::filesystem::exists(BackupPath));

    // Ending the write releases the lock, and the same form can then be saved.
    EXPECT_TRUE(other.EndWrite(*held));
    Dialogs.Answers = {true};
    EXPECT_TRUE(Editor->SaveCommand(1, form).Saved);
    // Neither the held write nor the refused save changed the file, so the new backup equals the
    // first bytes.
    EXPECT_EQ(ReadFileBytes(BackupPath), before);
}

// A write that the system refused whole needs nothing put back: the message
// says that nothing of it reached the file, even when every later write fails.
TEST_F(SaveRecordTest, AWriteRefusedWholeIsNotToldAsPartlyWritten) {
    const auto before = FileBytes();
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "1";
    // A run without faults tells which operation writes into the file.
    Files.Operations = 0;
    Files.Log.clear();
    ASSERT_TRUE(Editor->SaveCommand(0, form).Saved);
    const auto write = std::find(Files.Log.begin(), Files.Log.end(), "write");
    // The log is counted from 0 and the operations from 1, so a write at index 0 would be
    // operation 1.
    const int firstWrite = static_cast<int>(write - Files.Log.begin()) + 1;
    // The file and the record go back to their first state. Otherwise the form would match the
    // saved weight and the second run would have nothing to write.
    WriteFileBytes(Path, before);
    ASSERT_TRUE(Editor->OpenFile(Path));

    Files.Operations = 0;
    Files.FailAt = firstWrite;
    // Operations after the failing one fail too, so the right message cannot depend on a
    // successful write that puts old bytes back.
    Files.Persistent = true;
    Files.WritesNothingOnFailure = true;
    EXPECT_FALSE(Editor->SaveCommand(0, form).Saved);
    Files.FailAt = 0;
    EXPECT_EQ(Dialogs.Shown.back(), "unable to write to file " + Path);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(SaveRecordTest, WriterOpenFailureStopsTheSaveWithoutRecordSaved) {
    const auto before = FileBytes();
    Files.Unopenable = {Path};
    TFormContents form = Editor->FormShowing(0);
    form.Texts[0] = "1";
    form.Texts[1] = "2";
    const auto outcome = Editor->SaveCommand(0, form);
    EXPECT_FALSE(outcome.Saved);
    EXPECT_TRUE(outcome.Written.empty());
    // Two fields are changed but the failure is told once. A save does not load the file again, so
    // no reading error follows as it does after CopyCommand.
    EXPECT_EQ(Dialogs.Shown,
              (std::vector<std::string>{"? Backup cars.bin to cars.bak?", "unable to open file for writing " + Path}));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Editor->Records()[0].FloatAt(44), 1234.7f) << "memory must keep matching the file";
}

TEST_F(SaveRecordTest, FileChangedOnDiskIsNotWritten) {
    // The form and the editor's records date from the first load and are kept through all the
    // cases.
    TFormContents form = Editor->FormShowing(1);
    form.Texts[0] = "1";
    const std::string changed = Path + " has changed since it was loaded; open it again";
    const std::string carChanged =
        Path + " has changed since it was loaded: " + Editor->ListTexts()[1] + " is not as it was; open it again";
    const struct {
        const char* What;
        std::function<void()> Change;
        std::string Message;
    } changes[] = {
        {"shortened", [&] { std::filesystem::resize_file(Path, 1800); }, changed},
        {"lengthened", [&] { std::filesystem::resize_file(Path, 8 + 3 * 1784 + 1); }, changed},
        {"renamed record", [&] {
             TVehicleFileBuilder other = Builder;
             other.SetRawName(1, {'b', 'u', 's'});
             other.Save(Path);
         }, carChanged},
        {"moved records", [&] {
             TVehicleFileBuilder other;
             // The lengths 1790 and 1774 add up to 2 * 1784, so the file size and the start of car
             // 2 stay the same. Only car 1 moves, from 1792 to 1798, which a check of the size
             // alone would miss.
             other.AddCar("fordtco", 1790);
             other.AddCar("taxi", 1774);
             other.AddCar("Flamer");
             other.Save(Path);
         }, changed},
        // Another run's save, in a value the form leaves as it is.
        {"value written", [&] {
             // The changes are made to a copy of Builder, which must stay as it is to restore the
             // file for the next case.
             TVehicleFileBuilder other = Builder;
             other.SetFloat(1, 120, 4.5f);
             other.Save(Path);
         }, carChanged},
        // A byte of the car that no field shows.
        {"hidden byte written", [&] {
             TVehicleFileBuilder other = Builder;
             other.SetByte(1, 551, 0x5A);
             other.Save(Path);
         }, carChanged},
    };
    for (const auto& change : changes) {
        // Restoring the file gives each case just one difference from what the editor has loaded.
        Builder.Save(Path);
        change.Change();
        const auto before = FileBytes();
        Dialogs.Shown.clear();
        EXPECT_FALSE(Editor->SaveCommand(1, form).Saved) << change.What;
        EXPECT_EQ(FileBytes(), before) << change.What;
        EXPECT_EQ(Dialogs.Shown.back(), change.Message) << change.What;
    }
}

TEST_F(SaveRecordTest, NoRecordsNoSave) {
    TVehicleFileBuilder empty;
    empty.Save(Path);
    ASSERT_TRUE(Editor->OpenFile(Path));
    EXPECT_EQ(Editor->RecordCount(), 0);
    TFormContents form;
    // Index 0 is already out of range in a file without cars, and both it and -1 are turned down
    // without a message.
    EXPECT_FALSE(Editor->SaveCommand(0, form).Saved);
    EXPECT_FALSE(Editor->SaveRecord(-1, form).Saved);
    EXPECT_TRUE(Dialogs.Shown.empty());
    EXPECT_EQ(FileBytes(), empty.Bytes());
}

TEST_F(SaveRecordTest, FailedOpenLeavesNoRecordsAndKeepsTheNames) {
    EXPECT_FALSE(Editor->OpenFile(Dir.File("gone.bin")));
    // The cars loaded in SetUp are dropped by the failed open, while the file and backup names
    // already belong to the file that could not be read.
    EXPECT_EQ(Editor->RecordCount(), 0);
    EXPECT_TRUE(Editor->ListTexts().empty());
    EXPECT_EQ(Editor->FileName, Dir.File("gone.bin"));
    EXPECT_EQ(Editor->BackupName, Dir.File("gone.bak"));
    EXPECT_EQ(Dialogs.Shown.back(), "unable to open file for reading " + Dir.File("gone.bin"));
}

}  // namespace
}  // namespace ombrelux::test
