// The window's flows as the presenter runs them, on real files in a
// temporary folder, through a view that answers from a script.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/CarNames.h"
#include "data/FieldCatalogue.h"
#include "data/Messages.h"
#include "data/VehicleFormat.h"
#include "form/EditorForm.h"
#include "form/FieldLayout.h"
#include "form/FormTexts.h"
#include "support/FaultyFileSystem.h"
#include "support/ScriptedView.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

constexpr int Weight = 0, HitPoints = 1, TurnRadius = 2;

// A vehicle file of `count` records under the first internal names of the
// car name table; `lengths` overrides the length field of the first ones.
TVehicleFileBuilder Cars(int count, const std::vector<std::int32_t>& lengths = {}) {
    TVehicleFileBuilder builder;
    for (int car = 0; car < count; ++car) {
        const std::string name(CarNameTable[static_cast<std::size_t>(car)].Internal);
        if (static_cast<std::size_t>(car) < lengths.size())
            builder.AddCar(name, lengths[static_cast<std::size_t>(car)]);
        else
            builder.AddCar(name);
    }
    return builder;
}

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  const std::vector<std::uint8_t>& patch) {
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

// The 4 bytes of a value at `at`.
std::vector<std::uint8_t> Four(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

class EditorFormTest : public ::testing::Test {
protected:
    void SetUp() override { Make('.'); }

    void Make(char decimalSeparator) {
        View = TScriptedView();
        Form = std::make_unique<TEditorForm>(View, decimalSeparator);
        View.Presenter = Form.get();
        Builder.Save(Path);
    }

    // Whether a save would write anything: the view's fields against the car shown.
    bool FormChangesRecord() const {
        return Form->Editor().FormChangesRecord(Form->CurrentCar(), Form->FormContents());
    }

    void Open(const std::string& path) {
        View.FileAnswers.push_back(path);
        Form->OpenMenuClick();
    }

    // The window shows `form` and nothing else is to edit.
    void ExpectShown(const TFormContents& form) const {
        for (int field = 0; field < ValueFieldCount; ++field)
            EXPECT_EQ(View.Texts[static_cast<std::size_t>(field)], form.Texts[static_cast<std::size_t>(field)])
                << FieldName(field);
        EXPECT_EQ(View.RWDChecked, form.RWDChecked);
        EXPECT_EQ(View.FWDChecked, form.FWDChecked);
    }

    void ExpectNothingToEdit() const {
        EXPECT_EQ(View.EditingEnabled, false);
        EXPECT_TRUE(View.CarList.empty());
        EXPECT_EQ(View.SelectedCar, -1);
        EXPECT_EQ(Form->CurrentCar(), -1);
        ExpectShown({});
    }

    std::vector<std::uint8_t> FileBytes() const { return ReadFileBytes(Path); }
    std::size_t At(int car, std::int32_t recordOffset) const {
        return static_cast<std::size_t>(Builder.Offset(car) + recordOffset);
    }
    std::string Question() const { return "? " + BackupQuestion(Path, BackupPath); }

    TTempDir Dir;
    std::string Path = Dir.File("cars.bin");
    std::string BackupPath = Dir.File("cars.bak");
    TVehicleFileBuilder Builder = Cars(3);
    TScriptedView View;
    std::unique_ptr<TEditorForm> Form;
};

TEST_F(EditorFormTest, StartsWithOnlyTheMenu) {
    ExpectNothingToEdit();
    // The view starts without a file: the presenter has nothing to change.
    EXPECT_EQ(View.Updates, 0);
    EXPECT_TRUE(View.Shown.empty());
    EXPECT_TRUE(Form->Editor().FileName.empty());
    for (int field = 0; field < ValueFieldCount; ++field)
        EXPECT_EQ(View.MaxLengths[static_cast<std::size_t>(field)], ValueFieldLayouts[static_cast<std::size_t>(field)].MaxLength);

    Form->SaveButtonClick();
    EXPECT_TRUE(View.Shown.empty());
    // The copy dialog's two empty lists select nothing, the same on both sides.
    View.CopyAnswers = {{{-1, -1}}};
    Form->CopyButtonClick();
    EXPECT_EQ(View.CopyLists, std::vector<std::vector<std::string>>{{}});
    EXPECT_EQ(View.CopyStarts, std::vector<TCopyChoice>{TCopyChoice{}});
    EXPECT_EQ(View.Shown, std::vector<std::string>{std::string(SameCarCopyMessage)});
    EXPECT_EQ(View.Owners, std::vector<TFormWindow>{TFormWindow::Copy});

    // A refused file in this state has nothing to take down either.
    Open(Dir.File("missing.bin"));
    EXPECT_EQ(View.Updates, 0);
    EXPECT_EQ(View.Owners.back(), TFormWindow::Main);
}

TEST_F(EditorFormTest, OpenListsTheCarsAndShowsTheFirst) {
    Builder.SetByte(0, 547, 0).SetByte(0, 428, 1).Save(Path);
    Open(Path);

    EXPECT_TRUE(View.Shown.empty());
    EXPECT_EQ(View.EditingEnabled, true);
    EXPECT_EQ(View.CarList, Form->Editor().ListTexts());
    ASSERT_EQ(View.CarList.size(), 3u);
    EXPECT_EQ(View.CarList[0], "Bolt Ace Coupe (fordtco)");
    EXPECT_EQ(View.SelectedCar, 0);
    EXPECT_EQ(Form->CurrentCar(), 0);
    ExpectShown(Form->Editor().FormShowing(0));
    EXPECT_EQ(View.Texts[Weight], "1234");
    EXPECT_FALSE(View.RWDChecked);
    EXPECT_TRUE(View.FWDChecked);
    EXPECT_EQ(Form->Editor().FileName, Path);
    EXPECT_EQ(Form->Editor().BackupName, BackupPath);
    EXPECT_EQ(View.Focus, TMainControl{TControlKind::CarList});
}

// The open dialog offers the name last chosen in it, whether or not it
// opened; a cancel keeps it.
TEST_F(EditorFormTest, TheOpenDialogOffersTheNameLastChosen) {
    const std::string missing = Dir.File("missing.bin");
    Open(Path);
    Open(missing);
    Form->OpenMenuClick();
    Open(Path);
    EXPECT_EQ(View.Offered, (std::vector<std::string>{"", Path, missing, missing}));
    EXPECT_EQ(Form->OfferedFileName(), Path);
}

// A file named at the start, or dropped onto the window, is opened as the open
// dialog's choice is: the same messages, and the name offered next. Only the
// first name counts; a name that looks like an option is a file name.
TEST_F(EditorFormTest, AFileNamedAtTheStartOrDroppedOpensAsTheOpenDialogsChoice) {
    const std::string other = Dir.File("other cars.bin");
    Cars(2).Save(other);
    Form->Start({other, Path});
    EXPECT_TRUE(View.Shown.empty());
    EXPECT_EQ(Form->Editor().FileName, other);
    EXPECT_EQ(View.CarList.size(), 2u);
    EXPECT_EQ(View.Focus, TMainControl{TControlKind::CarList});
    Form->OpenMenuClick();
    EXPECT_EQ(View.Offered, std::vector<std::string>{other});

    Form->FilesDropped({Path, other});
    EXPECT_EQ(Form->Editor().FileName, Path);
    EXPECT_EQ(View.CarList.size(), 3u);
    EXPECT_EQ(Form->OfferedFileName(), Path);

    for (const std::string& name : {std::string("--help"), Dir.File("missing.bin"), Dir.Path()}) {
        SCOPED_TRACE(name);
        Make('.');
        Open(name);
        const std::vector<std::string> chosen = View.Shown;
        Make('.');
        Form->Start({name});
        EXPECT_EQ(View.Shown, chosen);
        EXPECT_EQ(Form->OfferedFileName(), name);
        EXPECT_FALSE(View.EditingEnabled);
    }

    Make('.');
    Form->Start({});
    EXPECT_EQ(View.Updates, 0) << "without a name the window starts as it always did";
}

// A drop while the backup question is open is not taken: the save goes on
// with the file it was made for.
TEST_F(EditorFormTest, NothingIsDroppedWhileADialogIsOpen) {
    const std::string other = Dir.File("other.bin");
    Cars(2).Save(other);
    Open(Path);
    View.TypeInto(Weight, U"1300");
    View.WhileAsked = [&] { Form->FilesDropped({other}); };
    View.Answers = {false};
    Form->SaveButtonClick();
    EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), RecordSavedMessage}));
    EXPECT_EQ(Form->Editor().FileName, Path);
    EXPECT_EQ(Four(FileBytes(), At(0, 44)), LittleEndianFloat(1300));
    View.WhileAsked = nullptr;
    Form->FilesDropped({other});
    EXPECT_EQ(Form->Editor().FileName, other);
}

TEST_F(EditorFormTest, CancelledOpenChangesNothing) {
    Open(Path);
    Form->CarNameBoxClick(2);
    View.TypeInto(Weight, U"99");

    Form->OpenMenuClick();
    EXPECT_TRUE(View.Shown.empty());
    EXPECT_EQ(View.CarList.size(), 3u);
    EXPECT_EQ(Form->CurrentCar(), 2);
    EXPECT_EQ(View.Texts[Weight], "99");
    EXPECT_EQ(View.EditingEnabled, true);
}

// A file that gives no records leaves nothing to edit, after a loaded one
// too; the refusal is the loader's message, shown with no car behind it,
// and a good file opens again.
TEST_F(EditorFormTest, OpenWithoutRecordsLeavesNothingToEdit) {
    const std::string missing = Dir.File("missing.bin");
    const std::string empty = Dir.File("empty.bin");
    const std::string noRecords = Dir.File("none.bin");
    WriteFileBytes(empty, {});
    TVehicleFileBuilder().Save(noRecords);
    const struct {
        std::string Path;
        std::vector<std::string> Shown;
    } cases[] = {
        {missing, {OpenForReadingFailedMessage(missing) + ": No such file or directory"}},
        {empty, {InvalidVehicleFileMessage(empty, LoadProblem::TooShortForHeader(0))}},
        {noRecords, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        Open(Path);
        View.Shown.clear();
        View.CarsBehindShown.clear();
        Open(c.Path);
        EXPECT_EQ(View.Shown, c.Shown);
        // The refusal never shows the cars of the file loaded before.
        EXPECT_EQ(View.CarsBehindShown, std::vector<std::size_t>(c.Shown.size(), 0));
        ExpectNothingToEdit();
        EXPECT_EQ(View.Watched, "");
        EXPECT_EQ(Form->Editor().FileName, c.Path);

        const auto before = FileBytes();
        Form->SaveButtonClick();
        EXPECT_EQ(View.Shown, c.Shown);
        EXPECT_EQ(FileBytes(), before);
    }
    Open(Path);
    EXPECT_EQ(View.EditingEnabled, true);
    EXPECT_EQ(View.CarList.size(), 3u);
    EXPECT_EQ(View.Watched, Path);
}

// A file that cannot be opened is shown with the system's reason.
TEST_F(EditorFormTest, AFailedOpenSaysWhy) {
    Open(Dir.Path());
    ASSERT_EQ(View.Shown.size(), 1u);
    EXPECT_NE(View.Shown[0].find(": Is a directory"), std::string::npos) << View.Shown[0];
}

// A car picked in the list is shown; an entry outside the list changes
// nothing.
TEST_F(EditorFormTest, TheUserPicksACar) {
    Builder.SetFloat(2, 172, 8.125f).SetByte(2, 547, 0).Save(Path);
    Open(Path);

    Form->CarNameBoxClick(2);
    EXPECT_EQ(Form->CurrentCar(), 2);
    ExpectShown(Form->Editor().FormShowing(2));
    EXPECT_EQ(View.Texts[TurnRadius], "8.125");
    EXPECT_FALSE(View.RWDChecked);

    View.TypeInto(Weight, U"77");
    Form->CarNameBoxClick(-1);
    Form->CarNameBoxClick(3);
    EXPECT_EQ(Form->CurrentCar(), 2);
    EXPECT_EQ(View.Texts[Weight], "77");
    EXPECT_TRUE(View.Shown.empty());

    // Without a typed value, the car picked is shown without a question.
    View.Texts[Weight] = Form->Editor().FormShowing(2).Texts[Weight];
    Form->CarNameBoxClick(0);
    EXPECT_EQ(Form->CurrentCar(), 0);
    EXPECT_TRUE(View.Shown.empty());
}

TEST_F(EditorFormTest, SaveWithNothingChangedWritesNothing) {
    Open(Path);
    const auto before = FileBytes();
    Form->SaveButtonClick();
    EXPECT_EQ(View.Shown, std::vector<std::string>{NothingChangedMessage});
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(std::filesystem::exists(BackupPath));
}

// The value typed into the car shown, not the first, is written in place,
// and the backup holds the file as it was.
TEST_F(EditorFormTest, SaveWritesTheTypedValueOfTheCarShown) {
    Open(Path);
    Form->CarNameBoxClick(1);
    const auto before = FileBytes();
    View.TypeInto(Weight, U"1300");
    View.FWDChecked = !View.FWDChecked;
    View.Answers = {true};

    Form->SaveButtonClick();

    EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), RecordSavedMessage}));
    auto expected = Patched(before, At(1, 44), LittleEndianFloat(1300));
    expected[At(1, 428)] = View.FWDChecked ? 1 : 0;
    EXPECT_EQ(FileBytes(), expected);
    EXPECT_EQ(ReadFileBytes(BackupPath), before);
    EXPECT_EQ(View.Texts[Weight], "1300");
    EXPECT_FALSE(FormChangesRecord());
}

// A text that is no number ends the save at its row: the rows before it are
// written, the error display shows the conversion error with its full stop,
// and the window goes on.
TEST_F(EditorFormTest, AConversionErrorMidwayIsShownAndTheWindowGoesOn) {
    Open(Path);
    const auto before = FileBytes();
    View.TypeInto(Weight, U"1300");
    View.TypeInto(HitPoints, U"1..2");
    View.TypeInto(TurnRadius, U"7");

    Form->SaveButtonClick();

    EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), "! '1..2' is not a valid floating point value."}));
    EXPECT_EQ(FileBytes(), Patched(before, At(0, 44), LittleEndianFloat(1300)));
    EXPECT_EQ(View.Texts[HitPoints], "1..2");

    View.Shown.clear();
    View.TypeInto(HitPoints, U"150");
    Form->SaveButtonClick();
    EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), RecordSavedMessage}));
    const auto fixed = FileBytes();
    EXPECT_EQ(Four(fixed, At(0, 44)), LittleEndianFloat(1300));
    EXPECT_EQ(Four(fixed, At(0, 88)), LittleEndianFloat(150));
    EXPECT_EQ(Four(fixed, At(0, 172)), LittleEndianFloat(7));
}

// Yes to the backup that cannot be made: the failure and its reason are
// shown and nothing is written; the typed text stays for another try.
TEST_F(EditorFormTest, AFailedBackupAnsweredYesWritesNothing) {
    Open(Path);
    std::filesystem::create_directory(BackupPath);
    const auto before = FileBytes();
    View.TypeInto(Weight, U"1300");
    View.Answers = {true};

    Form->SaveButtonClick();

    EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), BackupFailedMessage(BackupPath) + ": Is a directory"}));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(View.Texts[Weight], "1300");
    EXPECT_TRUE(FormChangesRecord());
}

// Another program saves the vehicle file (a new file renamed over it) right
// before the window's first write: the error box tells so, never "Record
// Saved" or "Copied Record Saved". Windows lets no program rename over a file
// held open for writing (tests/platform/WindowsFilesTest.cpp).
#ifndef _WIN32
TEST_F(EditorFormTest, AFileReplacedWhileWrittenIsShownAsNotSaved) {
    const std::string replaced = ReplacedWhileWrittenMessage(Path);
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "save");
        Builder.Save(Path);
        TFaultyFileSystem files;
        bool done = false;
        files.Before = [&](const std::string& what) {
            if (what != "write" || done) return;
            done = true;
            Cars(3).SetFloat(1, 120, 7.0f).Save(Dir.File("new.tmp"));
            std::filesystem::rename(Dir.File("new.tmp"), Path);
        };
        View = TScriptedView();
        Form = std::make_unique<TEditorForm>(View, '.', files);
        View.Presenter = Form.get();
        Open(Path);
        View.Answers = {false};
        if (copy) {
            View.CopyAnswers = {{{2, 0}}};
            Form->CopyButtonClick();
        } else {
            View.TypeInto(Weight, U"1300");
            Form->SaveButtonClick();
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), replaced}));
        EXPECT_EQ(Four(FileBytes(), At(1, 120)), LittleEndianFloat(7.0f)) << "the file at the name is the new one";
    }
}
#endif

// The dialog offers the car list; the same car is refused and the dialog
// stays open; two different cars are copied and the file is listed anew,
// the destination shown.
TEST_F(EditorFormTest, CopyRefusesTheSameCarThenCopiesTheBody) {
    Open(Path);
    Form->CarNameBoxClick(1);
    View.Focus.reset();
    const auto before = FileBytes();
    View.CopyAnswers = {{{0, 0}, {0, 2}}};
    View.Answers = {false};

    Form->CopyButtonClick();

    ASSERT_EQ(View.CopyLists.size(), 1u);
    EXPECT_EQ(View.CopyLists[0], View.CarList);
    EXPECT_EQ(View.Shown, (std::vector<std::string>{std::string(SameCarCopyMessage), Question(),
                                                    CopiedRecordSavedMessage}));
    // The refusal belongs to the dialog, which stays modal over the main
    // window; what follows its closing belongs to the main window.
    EXPECT_EQ(View.Owners, (std::vector<TFormWindow>{TFormWindow::Copy, TFormWindow::Main, TFormWindow::Main}));
    EXPECT_EQ(View.CopyStarts, std::vector<TCopyChoice>{(TCopyChoice{0, 0})});
    EXPECT_EQ(Form->InputWindow(), TFormWindow::Main);
    auto expected = before;
    std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(At(0, RecordBodyOffset)), RecordBodySize,
                expected.begin() + static_cast<std::ptrdiff_t>(At(2, RecordBodyOffset)));
    EXPECT_EQ(FileBytes(), expected);
    EXPECT_EQ(View.CarList.size(), 3u);
    EXPECT_EQ(View.SelectedCar, 2);
    EXPECT_EQ(Form->CurrentCar(), 2);
    ExpectShown(Form->Editor().FormShowing(2));
    EXPECT_EQ(View.Focus, TMainControl{TControlKind::CarList});
    EXPECT_EQ(Form->Editor().Records()[0].FloatAt(172), Form->Editor().Records()[2].FloatAt(172));
    EXPECT_EQ(View.Watched, Path);
}

TEST_F(EditorFormTest, ARefusedOrCancelledCopyKeepsTheForm) {
    Open(Path);
    const auto before = FileBytes();
    View.TypeInto(Weight, U"42");
    View.CopyAnswers = {{{1, 1}}, {}};

    Form->CopyButtonClick();
    Form->CopyButtonClick();

    EXPECT_EQ(View.CopyLists.size(), 2u);
    EXPECT_EQ(View.Shown, std::vector<std::string>{std::string(SameCarCopyMessage)});
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(View.Texts[Weight], "42");
}

// A record shorter than a whole body can be neither source nor destination:
// refused before the backup question, nothing written.
TEST_F(EditorFormTest, CopyRefusesShortRecords) {
    Builder = Cars(3, {1780, 700});
    Builder.Save(Path);
    Open(Path);
    const auto before = FileBytes();
    for (const TCopyChoice choice : {TCopyChoice{1, 0}, TCopyChoice{0, 1}}) {
        View.Shown.clear();
        View.CopyAnswers = {{choice}};
        View.Answers = {true};
        Form->CopyButtonClick();
        EXPECT_EQ(View.Shown, std::vector<std::string>{CopyRecordTooShortMessage(View.CarList[1], FullRecordSize)});
        EXPECT_EQ(FileBytes(), before);
        EXPECT_FALSE(std::filesystem::exists(BackupPath));
    }
}

// Typing goes through the typing rule and the length limit of the value
// shown: the catalogue's, or that of a longer stored value.
TEST_F(EditorFormTest, TypingKeepsTheRuleAndTheLengthOfTheValueShown) {
    Builder.SetFloat(0, 44, 123456).Save(Path);
    Open(Path);
    EXPECT_EQ(View.Texts[Weight], "123456");
    EXPECT_EQ(View.MaxLengths[Weight], 6);
    View.TypeInto(Weight, U"98a-7,6 5e43");
    EXPECT_EQ(View.Texts[Weight], "987654");
    View.TypeInto(HitPoints, U"1.5\b25");
    EXPECT_EQ(View.Texts[HitPoints], "1.25");

    View.Answers = {true};
    Form->CarNameBoxClick(1);
    EXPECT_EQ(View.MaxLengths[Weight], 5);
    View.TypeInto(Weight, U"9876543");
    EXPECT_EQ(View.Texts[Weight], "98765");
}

// Where the locale writes decimal commas, values are shown, typed and saved
// with the comma.
TEST_F(EditorFormTest, TheLocaleDecimalComma) {
    Make(',');
    Builder.SetFloat(0, 136, 3.7f).Save(Path);
    Open(Path);
    EXPECT_EQ(View.Texts[3], "3,7");  // Wheelbase
    EXPECT_FALSE(FormChangesRecord());

    View.TypeInto(3, U"3,8");
    EXPECT_EQ(View.Texts[3], "3,8");
    Form->SaveButtonClick();
    EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), RecordSavedMessage}));
    EXPECT_EQ(Four(FileBytes(), At(0, 136)), LittleEndianFloat(3.8f));
}

// Without typed values neither Info nor Exit asks anything; Exit closes
// through the close of the view.
TEST_F(EditorFormTest, InfoAndExitAskNothingWithoutTypedValues) {
    Open(Path);
    Form->AboutMenuClick();
    Form->AboutMenuClick();
    EXPECT_EQ(View.AboutShowings, 2);
    Form->ExitMenuClick();
    EXPECT_EQ(View.CloseRequests, 1);
    EXPECT_TRUE(View.Closed);
    EXPECT_TRUE(View.Shown.empty());
}

// The file changed by another program while the window shows it: on the
// change, and on the window's activation, every value not typed over takes
// its new value, the typed ones stay and are saved against the file as it is
// now. Nothing changed, nothing on the window changes.
TEST_F(EditorFormTest, TheWindowFollowsItsFileAndKeepsTypedValues) {
    for (const bool activated : {false, true}) {
        SCOPED_TRACE(activated ? "activated" : "file changed");
        Make('.');
        Builder.Save(Path);
        Open(Path);
        EXPECT_EQ(View.Watched, Path);
        const int updates = View.Updates;
        activated ? Form->WindowActivated() : Form->FileChanged();
        EXPECT_EQ(View.Updates, updates) << "nothing changed on the disk";

        View.TypeInto(HitPoints, U"150");
        const bool fwd = View.FWDChecked;
        View.RWDChecked = !View.RWDChecked;
        TVehicleFileBuilder(Builder)
            .SetFloat(0, 44, 1500)
            .SetFloat(0, 88, 99)
            .SetFloat(0, 172, 7.5f)
            .SetByte(0, 428, fwd ? 0 : 1)
            .SetByte(0, 547, View.RWDChecked ? 0 : 1)
            .Save(Path);
        activated ? Form->WindowActivated() : Form->FileChanged();

        EXPECT_TRUE(View.Shown.empty());
        EXPECT_EQ(View.Texts[Weight], "1500");
        EXPECT_EQ(View.Texts[TurnRadius], "7.5");
        EXPECT_EQ(View.FWDChecked, !fwd);
        EXPECT_EQ(View.Texts[HitPoints], "150") << "typed";
        EXPECT_EQ(View.RWDChecked, Form->Editor().Records()[0].ByteAt(547) == 0) << "ticked by the user";

        const auto now = FileBytes();
        Form->SaveButtonClick();
        EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), RecordSavedMessage}));
        auto expected = Patched(now, At(0, 88), LittleEndianFloat(150));
        expected[At(0, 547)] = View.RWDChecked ? 1 : 0;
        EXPECT_EQ(FileBytes(), expected) << "only the typed values were written";
    }
}

// A change of the car list keeps the car shown selected.
TEST_F(EditorFormTest, ANewCarListKeepsTheCarShown) {
    Open(Path);
    Form->CarNameBoxClick(1);
    View.TypeInto(Weight, U"1300");
    Cars(4).Save(Path);
    Form->FileChanged();
    EXPECT_TRUE(View.Shown.empty());
    EXPECT_EQ(View.CarList.size(), 4u);
    EXPECT_EQ(View.SelectedCar, 1);
    EXPECT_EQ(Form->CurrentCar(), 1);
    EXPECT_EQ(View.Texts[Weight], "1300");
}

// The car shown is no longer where it was: the window says so and lists the
// cars afresh. A file that cannot be read now changes nothing.
TEST_F(EditorFormTest, ACarNoLongerInPlaceIsSaidAndTheCarsListedAfresh) {
    const struct {
        std::string Name;
        TVehicleFileBuilder Now;
        std::size_t Cars;
    } cases[] = {
        {"its length changed", Cars(3, {1780, 1780, 1790}), 3},
        {"renamed", [] {
             TVehicleFileBuilder builder = Cars(2);
             builder.AddCar("tbird");
             return builder;
         }(), 3},
        {"the file shrank", Cars(2), 2},
        {"a car before it removed", [] {
             TVehicleFileBuilder builder;
             builder.AddCar(std::string(CarNameTable[1].Internal));
             builder.AddCar(std::string(CarNameTable[2].Internal));
             return builder;
         }(), 2},
        {"no records", TVehicleFileBuilder(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Make('.');
        Open(Path);
        Form->CarNameBoxClick(2);
        View.TypeInto(Weight, U"1300");
        const std::string shown = View.CarList[2];
        c.Now.Save(Path);
        Form->FileChanged();
        EXPECT_EQ(View.Shown, std::vector<std::string>{CarMovedMessage(Path, shown)});
        EXPECT_EQ(View.CarsBehindShown, std::vector<std::size_t>{c.Cars}) << "the message comes over the new list";
        EXPECT_EQ(View.CarList, Form->Editor().ListTexts());
        if (c.Cars == 0) {
            ExpectNothingToEdit();
            EXPECT_EQ(View.Watched, "");
        } else {
            EXPECT_EQ(View.SelectedCar, 0);
            ExpectShown(Form->Editor().FormShowing(0));
        }
        Builder.Save(Path);
    }

    Make('.');
    Open(Path);
    View.TypeInto(Weight, U"1300");
    const int updates = View.Updates;
    std::filesystem::remove(Path);
    Form->FileChanged();
    WriteFileBytes(Path, {1, 2, 3});
    Form->WindowActivated();
    EXPECT_TRUE(View.Shown.empty());
    EXPECT_EQ(View.Updates, updates);
    EXPECT_EQ(View.Texts[Weight], "1300");
}

// While a question of the window is open, the look waits until it closes:
// the picture never changes under a dialog.
TEST_F(EditorFormTest, TheLookWaitsUntilTheDialogHasClosed) {
    Open(Path);
    View.TypeInto(HitPoints, U"150");
    std::string weightUnderTheQuestion;
    View.WhileAsked = [&] {
        TVehicleFileBuilder(Builder).SetFloat(0, 44, 1500).Save(Path);
        Form->FileChanged();
        Form->WindowActivated();
        weightUnderTheQuestion = View.Texts[Weight];
    };
    Form->CarNameBoxClick(1);
    EXPECT_EQ(weightUnderTheQuestion, "1234");
    EXPECT_EQ(View.Texts[Weight], "1500");
    EXPECT_EQ(View.Texts[HitPoints], "150");
}

// Another program writes the file while the backup question of a save is
// open: the write is refused, never "Record Saved", and the window shows the
// file as it is now with the typed value kept; the next save writes it.
TEST_F(EditorFormTest, AWriteRefusedForAChangedFileShowsTheFileAsItIsNow) {
    Open(Path);
    View.TypeInto(Weight, U"1300");
    View.WhileAsked = [&] {
        View.WhileAsked = nullptr;
        TVehicleFileBuilder now = Cars(4);
        now.SetFloat(0, 172, 7.5f).Save(Path);
    };
    Form->SaveButtonClick();
    ASSERT_EQ(View.Shown.size(), 2u);
    EXPECT_NE(View.Shown[1].find("has changed since it was loaded"), std::string::npos) << View.Shown[1];
    EXPECT_EQ(View.CarList.size(), 4u);
    EXPECT_EQ(View.Texts[TurnRadius], "7.5");
    EXPECT_EQ(View.Texts[Weight], "1300");

    View.Shown.clear();
    const auto now = FileBytes();
    Form->SaveButtonClick();
    EXPECT_EQ(View.Shown, (std::vector<std::string>{Question(), RecordSavedMessage}));
    EXPECT_EQ(FileBytes(), Patched(now, At(0, 44), LittleEndianFloat(1300)));
}

// Values typed and not saved go only when the user agrees, asked once in
// each way of leaving them: No keeps every typed value and the car, Yes goes on.
TEST_F(EditorFormTest, TypedValuesAreNotDroppedUnasked) {
    const std::string other = Dir.File("other.bin");
    Cars(2).Save(other);
    const struct {
        std::string Name;
        std::function<void(TEditorForm&, TScriptedView&)> Act;
        // Whether Yes went on.
        std::function<bool(TEditorForm&, TScriptedView&)> WentOn;
    } cases[] = {
        {"another car",
         [](TEditorForm& form, TScriptedView& view) {
             // The list shows the user's choice before it is reported.
             view.SelectedCar = 2;
             form.CarNameBoxClick(2);
         },
         [](TEditorForm& form, TScriptedView&) { return form.CurrentCar() == 2; }},
        {"Otevřít",
         [&](TEditorForm& form, TScriptedView& view) {
             view.FileAnswers = {other};
             form.OpenMenuClick();
         },
         [&](TEditorForm& form, TScriptedView&) { return form.Editor().FileName == other; }},
        {"a dropped file", [&](TEditorForm& form, TScriptedView&) { form.FilesDropped({other}); },
         [&](TEditorForm& form, TScriptedView&) { return form.Editor().FileName == other; }},
        {"Ukončit", [](TEditorForm& form, TScriptedView&) { form.ExitMenuClick(); },
         [](TEditorForm&, TScriptedView& view) { return view.Closed; }},
        {"the close box", [](TEditorForm&, TScriptedView& view) { view.Close(); },
         [](TEditorForm&, TScriptedView& view) { return view.Closed; }},
        {"Kopíruj",
         [](TEditorForm& form, TScriptedView& view) {
             view.CopyAnswers = {{{2, 0}}};
             form.CopyButtonClick();
         },
         [](TEditorForm& form, TScriptedView& view) {
             return view.Shown.back() == CopiedRecordSavedMessage && form.CurrentCar() == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Make('.');
        Open(Path);
        View.SelectedCar = 1;
        Form->CarNameBoxClick(1);
        View.TypeInto(Weight, U"1300");
        View.FWDChecked = !View.FWDChecked;
        const TFormContents typed = Form->FormContents();
        const std::vector<std::string> asked{"? " + DiscardTypedQuestion(View.CarList[1])};
        const auto before = FileBytes();

        c.Act(*Form, View);
        EXPECT_EQ(View.Shown, asked);
        EXPECT_FALSE(c.WentOn(*Form, View));
        EXPECT_EQ(Form->FormContents(), typed);
        EXPECT_EQ(View.SelectedCar, 1);
        EXPECT_EQ(Form->CurrentCar(), 1);
        EXPECT_EQ(Form->Editor().FileName, Path);
        EXPECT_FALSE(View.Closed);
        EXPECT_EQ(FileBytes(), before);

        View.Shown.clear();
        View.Answers = {true, false};
        c.Act(*Form, View);
        ASSERT_FALSE(View.Shown.empty());
        EXPECT_EQ(View.Shown.front(), asked.front());
        EXPECT_EQ(std::count(View.Shown.begin(), View.Shown.end(), asked.front()), 1);
        EXPECT_TRUE(c.WentOn(*Form, View));
    }
}

// While a load or a write waits for another run of the program, the view
// shows that it waits; the wait shows no longer once a message comes or the
// handler ends.
TEST_F(EditorFormTest, TheWindowShowsThatItWaitsForAnotherRun) {
    Open(Path);
    View.TypeInto(Weight, U"1300");
    std::vector<bool> underTheQuestion;
    View.WhileAsked = [&] {
        Form->WaitingForOtherRun();
        Form->WaitingForOtherRun();
        underTheQuestion = View.Waiting;
    };
    Form->SaveButtonClick();
    EXPECT_EQ(underTheQuestion, (std::vector<bool>{true, true}));
    EXPECT_EQ(View.Waiting, (std::vector<bool>{true, true, false})) << "ended before Record Saved";
    EXPECT_EQ(View.Shown.back(), RecordSavedMessage);

    // A wait of a look at the file, which shows nothing, ends with it.
    TFaultyFileSystem files;
    View = TScriptedView();
    Form = std::make_unique<TEditorForm>(View, '.', files);
    View.Presenter = Form.get();
    Open(Path);
    files.Before = [&](const std::string& what) {
        if (what == "open") Form->WaitingForOtherRun();
    };
    Form->FileChanged();
    EXPECT_EQ(View.Waiting, (std::vector<bool>{true, false}));
}

}  // namespace
