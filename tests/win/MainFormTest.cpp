// The main window on the Windows API, driven through its controls as the
// user's input arrives there: WM_COMMAND of the menu, WM_CHAR into the edits,
// BM_CLICK on the buttons and check boxes, CB_SETCURSEL with its
// notification. The open dialog, the backup question, the copy dialog and
// the message boxes answer from the script of TScriptedMainForm; the bytes of
// the vehicle file and of its backup are checked.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AboutForm.h"
#include "ScriptedMainForm.h"
#include "data/FieldCatalogue.h"
#include "data/Messages.h"
#include "form/EditorForm.h"
#include "form/FormTexts.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

// These indices pick a row in Window->Edits, in Form's shown texts and in the cases of TTyping.
// They are not offsets in the file.
constexpr int Weight = 0, HitPoints = 1, TurnRadius = 2, DownForceFront = 4;
// Offsets count from the start of a car's record; At() adds where that record begins in the file.
constexpr std::int32_t WeightOffset = 44, DownForceFrontOffset = 108, FWDOffset = 428;
// The copied part of a record is RecordSize - BodyStart = 1784 - 36 = 1748 bytes. WeightOffset 44
// lies in it, so a copied car takes the source's weight along.
constexpr std::int32_t BodyStart = 36, RecordSize = 1784;

// Takes the bytes by value, so Original stays as it was and calls can be nested to expect several
// changes. The patch overwrites and does not insert: offset plus patch size must stay within the
// bytes.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  const std::vector<std::uint8_t>& patch) {
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

std::string ListText(HWND list, int index) {
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence the one
    // extra character. The resize below then cuts the string to the length that was really copied,
    // so that no null remains in the comparison.
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
    return Narrow(text);
}

// Three cars in a folder with a Czech name, as Windows names it (UTF-16).
class MainFormTest : public ::testing::Test {
protected:
    // The order matters: the folder must exist before the file is written, the presenter is built
    // on the window, and the window gets its presenter before it is shown. No file is opened here;
    // each test calls Open() or gives a name in another way.
    void SetUp() override {
        std::filesystem::create_directory(FsPath(Folder));
        Builder.AddCar("fordtco");
        Builder.AddCar("miller");
        Builder.AddCar("alfa");
        Builder.SetFloat(0, WeightOffset, 1100.0f).SetFloat(1, WeightOffset, 1250.0f);
        // Original is the state of the file that the tests compare with. Tests that change Builder
        // later do not alter it.
        Original = Builder.Bytes();
        WriteFileBytes(Path, Original);

        Window = std::make_unique<TScriptedMainForm>();
        // A fatal failure here skips the test's body, but TearDown still runs, with Form still
        // empty.
        ASSERT_NE(Window->Handle, nullptr) << "no window: the tests need a display (tools/test-windows.sh)";
        Form = std::make_unique<TEditorForm>(*Window, '.');
        Window->Attach(*Form);
        Window->Show();
    }

    void TearDown() override {
        // An error display that a test expects must be cleared by that test, or it fails here. The
        // text after << is evaluated only on failure, and then the window exists and has at least
        // one error, so front() is valid.
        EXPECT_TRUE(Window == nullptr || Window->Errors.empty()) << Window->Errors.front();
        // The presenter was built on the window, so it goes first.
        Form.reset();
        Window.reset();
    }

    // The low word of WPARAM is the id and the high word the notification, which is 0 for a menu
    // item. SendMessageW returns after the handler has run, so scripted answers have to be set
    // before the call and results can be checked right after it.
    void Command(int id, int notification = 0, HWND control = nullptr) {
        SendMessageW(Window->Handle, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(control));
    }
    // Leaves FileAnswer set; a test that wants the dialog cancelled afterwards has to reset it.
    void Open() {
        Window->FileAnswer = Wide(Path);
        Command(TMainForm::OpenMenu);
    }
    // The whole handler, with its questions and messages, runs inside this call: set YesNoAnswers
    // or CopyAnswers first.
    static void Click(HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }
    // Goes straight to the edit, whichever control has the focus, one character at a time, so the
    // typing rule sees each of them.
    static void Type(HWND edit, std::wstring_view keys) {
        for (const wchar_t key : keys) SendMessageW(edit, WM_CHAR, key, 1);
    }
    // Replaces the whole text of an edit by what is typed.
    static void TypeOver(HWND edit, std::wstring_view keys) {
        // 0 to -1 selects the whole text, and the first character taken replaces it. With empty
        // keys the old text would stay.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        Type(edit, keys);
    }
    void ChooseCar(int index) {
        // CB_SETCURSEL moves the selection without telling the parent, so the notification a
        // user's choice would cause is sent by hand.
        SendMessageW(Window->CarNameBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Command(TMainForm::CarNameBoxId, CBN_SELCHANGE, Window->CarNameBox);
    }
    std::string Text(int field) const { return WindowText(Window->Edits[static_cast<std::size_t>(field)]); }
    void SaveFromOutside(float weight);
    // Turns an offset within a car's record into a position in the whole file, as Patched and the
    // copy test need it.
    std::size_t At(int car, std::int32_t recordOffset) const {
        return static_cast<std::size_t>(Builder.Offset(car) + recordOffset);
    }

    // Members are initialised in this order: Folder needs Temp, and both paths need Folder. Form
    // stands after Window so that it is also destroyed before it.
    TTempDir Temp;
    std::string Folder = Temp.Path() + "\\Řidič aut";
    std::string Path = Folder + "\\cars.bin";
    std::string BackupPath = Folder + "\\cars.bak";
    TVehicleFileBuilder Builder;
    std::vector<std::uint8_t> Original;
    std::unique_ptr<TScriptedMainForm> Window;
    std::unique_ptr<TEditorForm> Form;
};

// Disabled controls and empty edits are checked one by one. GetMenuState gives -1 for an item that
// does not exist, which has the masked bits set too, so a missing menu item fails as well.
TEST_F(MainFormTest, StartsWithOnlyTheMenuEnabled) {
    std::vector<HWND> controls{Window->CarNameBox, Window->SaveButton, Window->CopyButton, Window->CheckBoxRWDonoff,
                               Window->CheckBoxFWDonoff};
    controls.insert(controls.end(), Window->Edits.begin(), Window->Edits.end());
    for (HWND control : controls) EXPECT_FALSE(IsWindowEnabled(control)) << GetDlgCtrlID(control);
    for (int field = 0; field < ValueFieldCount; ++field) EXPECT_EQ(Text(field), "") << field;
    for (const int item : {TMainForm::OpenMenu, TMainForm::ExitMenu, TMainForm::AboutMenu})
        EXPECT_EQ(GetMenuState(Window->MainMenu, static_cast<UINT>(item), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
}

// The window is compared with what the presenter says it should show, and the weight also with the
// 1100 that SetUp stored, so that the two cannot agree on a wrong value unnoticed.
TEST_F(MainFormTest, OpensTheFileInACzechFolderChosenInTheOpenDialog) {
    Open();
    EXPECT_EQ(Form->Editor().FileName, Path);
    ASSERT_EQ(SendMessageW(Window->CarNameBox, CB_GETCOUNT, 0, 0), 3);
    for (int car = 0; car < 3; ++car) EXPECT_EQ(ListText(Window->CarNameBox, car), Form->Editor().ListTexts()[car]);
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(Weight), "1100");
    const TFormContents shown = Form->Editor().FormShowing(0);
    for (int field = 0; field < ValueFieldCount; ++field) EXPECT_EQ(Text(field), shown.Texts[field]) << field;
    EXPECT_EQ(Window->Checked(RWDField), shown.RWDChecked);
    EXPECT_EQ(Window->Checked(FWDField), shown.FWDChecked);
    for (HWND control : {Window->CarNameBox, Window->SaveButton, Window->CopyButton, Window->CheckBoxRWDonoff,
                         Window->CheckBoxFWDonoff, Window->Edits[0], Window->Edits[23]})
        EXPECT_TRUE(IsWindowEnabled(control)) << GetDlgCtrlID(control);
    // The presenter gives the car list the focus after a load.
    EXPECT_EQ(GetFocus(), Window->CarNameBox);
}

// Two files are dropped, the first with a blank in its name; the first is the one opened. The
// blank shows that the name is not split.
TEST_F(MainFormTest, AFileDroppedOnTheWindowIsOpenedAsTheOpenDialogsChoice) {
    EXPECT_NE(GetWindowLongPtrW(Window->Handle, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "Explorer may drop files";
    const std::string spaced = Folder + "\\my cars.bin";
    WriteFileBytes(spaced, Original);
    SendMessageW(Window->Handle, WM_DROPFILES, reinterpret_cast<WPARAM>(ExplorerDrop({Wide(spaced), Wide(Path)})), 0);
    EXPECT_EQ(Form->Editor().FileName, spaced);
    EXPECT_EQ(Form->OfferedFileName(), spaced);
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(GetFocus(), Window->CarNameBox);
}

// The name given at the start as Windows hands it on: also in the \\?\ form,
// which a path longer than 260 characters takes.
TEST_F(MainFormTest, AFileNamedAtTheStartMayHaveARootedLongName) {
    std::string deep = "\\\\?\\" + Folder;
    // Each level adds 79 characters: a backslash, "folder-", a digit and 70 times x. Four levels
    // make 316, above 260 whatever the temporary folder's length.
    for (int level = 0; level < 4; ++level) deep += "\\folder-" + std::to_string(level) + std::string(70, 'x');
    ASSERT_GT(deep.size(), 260u);
    std::filesystem::create_directories(FsPath(deep));
    const std::string path = deep + "\\cars.bin";
    WriteFileBytes(path, Original);
    // Two names are given and the first one is taken.
    Form->Start({path, Path});
    EXPECT_EQ(Form->Editor().FileName, path);
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(Weight), "1100");
}

// The typed 9 must survive, so a cancelled dialog may neither reload the car nor clear the edits.
TEST_F(MainFormTest, ACancelledOpenDialogKeepsTheWindowAsItWas) {
    Open();
    TypeOver(Window->Edits[Weight], L"9");
    // An empty answer stands for a cancelled dialog.
    Window->FileAnswer.reset();
    Command(TMainForm::OpenMenu);
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(Weight), "9");
}

// Opening a file comes first because Tab passes over disabled controls.
TEST_F(MainFormTest, TabMovesThroughTheControlsInTheFormsOrder) {
    Open();
    std::vector<HWND> expected;
    for (const TMainControl& control : MainTabOrder()) {
        switch (control.Kind) {
            case TControlKind::CarList: expected.push_back(Window->CarNameBox); break;
            case TControlKind::SaveButton: expected.push_back(Window->SaveButton); break;
            case TControlKind::CopyButton: expected.push_back(Window->CopyButton); break;
            case TControlKind::Field: expected.push_back(Window->FieldControl(control.Field)); break;
        }
    }
    ASSERT_EQ(expected.size(), 29u);
    // Tab as the dialog manager of the message loop takes it.
    SetFocus(Window->CarNameBox);
    // One entry before the loop and one for each of the 29 steps make 30: the 29 controls in
    // order, then the car list again, which shows that the order wraps round.
    std::vector<HWND> visited{GetFocus()};
    for (std::size_t step = 0; step < expected.size(); ++step) {
        // The message is built here and handed over directly, not posted, so nothing else in the
        // queue can come between two steps.
        MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        ASSERT_TRUE(IsDialogMessageW(Window->Handle, &tab));
        visited.push_back(GetFocus());
    }
    std::vector<HWND> wanted = expected;
    wanted.push_back(Window->CarNameBox);
    EXPECT_EQ(visited, wanted);
}

// One typing case: Keys are sent to the edit of Field and Text is what must be left in it. Name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct TTyping {
    const char* Name;
    int Field;
    std::wstring Keys;
    std::string Text;
};

// Takes SetUp, TearDown and the helpers from MainFormTest and adds the parameter, so each case has
// a fresh window and file.
class TypingTest : public MainFormTest, public ::testing::WithParamInterface<TTyping> {};

// Each case types into an emptied edit.
TEST_P(TypingTest, TheEditTakesTheCharactersOfTheTypingRuleUpToItsLimit) {
    Open();
    HWND edit = Window->Edits[static_cast<std::size_t>(GetParam().Field)];
    SetWindowTextW(edit, L"");
    Type(edit, GetParam().Keys);
    EXPECT_EQ(WindowText(edit), GetParam().Text);
}

// Refused characters are dropped singly and the rest goes on: of "1a-, +e2" the 1 and the 2
// remain. In "7.\b9" the backspace removes the full stop, giving 79. The limits are five
// characters for the weight and four for the hit points. The last case holds an Arabic-Indic one,
// a full-width one and a Czech letter: only ASCII digits count as digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypingTest,
    ::testing::Values(TTyping{"LettersSignsCommaBlank", Weight, L"1a-, +e2", "12"},
                      TTyping{"FullStopsUncounted", TurnRadius, L"1..2", "1..2"},
                      TTyping{"FullStopInAnIntegerField", HitPoints, L"12.5", "12.5"},
                      TTyping{"Backspace", Weight, L"7.\b9", "79"},
                      TTyping{"LimitOfEditWeight", Weight, L"1234567", "12345"},
                      TTyping{"LimitOfEditHitPoints", HitPoints, L"12345", "1234"},
                      TTyping{"OtherDigitsAndLetters", Weight, L"\u0661\uff11\u0159", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The limit must not cut a stored value, or a save would write a number the user never typed.
TEST_F(MainFormTest, AStoredValueLongerThanTheLimitIsShownWholeAndCannotGrow) {
    WriteFileBytes(Path, Builder.SetFloat(0, WeightOffset, 123456.0f).Bytes());
    Open();
    HWND edit = Window->Edits[Weight];
    EXPECT_EQ(Text(Weight), "123456");
    // Puts the caret behind the sixth character with nothing selected, so a typed key would have
    // to lengthen the text.
    SendMessageW(edit, EM_SETSEL, 6, 6);
    Type(edit, L"7");
    EXPECT_EQ(Text(Weight), "123456");
    // The backspace leaves 12345 and the 9 makes six characters again. That is more than the five
    // of the typing cases, so the stored length serves as the limit here.
    Type(edit, L"\b9");
    EXPECT_EQ(Text(Weight), "123459");
}

// The parameter is the answer to the backup question; the save itself must go ahead with either
// answer.
class SaveAnswerTest : public MainFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveAnswerTest, SaveWritesTheTypedValueInPlaceAfterTheBackupQuestion) {
    const bool backup = GetParam();
    Open();
    TypeOver(Window->Edits[Weight], L"1300");
    Window->YesNoAnswers = {backup};
    Click(Window->SaveButton);

    // Comparing the whole lists also shows that nothing was asked or told twice.
    EXPECT_EQ(Window->Questions, std::vector<std::string>{"Backup cars.bin to cars.bak?"});
    EXPECT_EQ(Window->Messages, std::vector<std::string>{RecordSavedMessage});
    // The complete file is compared, so a write outside the four bytes of the weight fails too.
    // 1300.0f is stored as 00 80 A2 44.
    EXPECT_EQ(ReadFileBytes(Path), Patched(Original, At(0, WeightOffset), LittleEndianFloat(1300.0f)));
    EXPECT_EQ(std::filesystem::exists(FsPath(BackupPath)), backup);
    if (backup) {
        // The backup holds the old weight, so it must have been made before the record was
        // written.
        EXPECT_EQ(ReadFileBytes(BackupPath), Original);
    }
    EXPECT_EQ(Text(Weight), "1300");
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveAnswerTest, ::testing::Values(true, false));

TEST_F(MainFormTest, SaveWritesAClickedCheckBoxAsItsByte) {
    Open();
    ChooseCar(1);
    // The builder sets the front flag of car 1 and not of car 0.
    ASSERT_TRUE(Window->Checked(FWDField));
    // BM_CLICK toggles the box as a mouse click does, which is why the state before it had to be
    // certain.
    Click(Window->CheckBoxFWDonoff);
    EXPECT_FALSE(Window->Checked(FWDField));
    Window->YesNoAnswers = {false};
    Click(Window->SaveButton);
    // The flag takes one byte, and a cleared box writes 0 into it; the bytes around it stay.
    EXPECT_EQ(ReadFileBytes(Path), Patched(Original, At(1, FWDOffset), {0}));
}

// First the user declines, then agrees. ChooseCar has already moved the list to car 1 when the
// question comes, so after a No the selection has to be put back to car 0.
TEST_F(MainFormTest, ChoosingACarAfterTypingDropsWhatWasTypedOnlyWhenTheUserAgrees) {
    Open();
    TypeOver(Window->Edits[Weight], L"999");
    Window->YesNoAnswers = {false};
    ChooseCar(1);
    EXPECT_EQ(Window->Questions.size(), 1u);
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(Weight), "999");

    Window->YesNoAnswers = {true};
    ChooseCar(1);
    EXPECT_EQ(Window->Questions.size(), 2u);
    EXPECT_EQ(Text(Weight), "1250");
    const TFormContents shown = Form->Editor().FormShowing(1);
    for (int field = 0; field < ValueFieldCount; ++field) EXPECT_EQ(Text(field), shown.Texts[field]) << field;
    // The dropped 999 must leave no trace: the save finds car 1 unchanged, says so and asks no
    // backup question, so the count stays at 2.
    Click(Window->SaveButton);
    EXPECT_EQ(Window->Messages, std::vector<std::string>{NothingChangedMessage});
    EXPECT_EQ(Window->Questions.size(), 2u);
    EXPECT_EQ(ReadFileBytes(Path), Original);
}

TEST_F(MainFormTest, TheWheelPicksACarOnlyInTheCarListThatHasTheFocus) {
    Open();
    // The high word carries the signed distance: -120 becomes 0xFF88. One notch down means the
    // next car in the list.
    const auto notchDown = static_cast<WPARAM>(MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
    SetFocus(Window->Edits[Weight]);
    TypeOver(Window->Edits[Weight], L"999");
    // The message goes to the car list although an edit has the focus. It must not change the
    // selection, which would put the typed 999 at stake.
    SendMessageW(Window->CarNameBox, WM_MOUSEWHEEL, notchDown, 0);
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(Weight), "999");

    SetFocus(Window->CarNameBox);
    // The 999 is still typed in, so the choice by wheel asks the same question as a choice by
    // mouse.
    Window->YesNoAnswers = {true};
    SendMessageW(Window->CarNameBox, WM_MOUSEWHEEL, notchDown, 0);
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(Weight), "1250");
}

// The rows are written one after the other. The weight is in the file by the time the bad text in
// a later row stops the save, so the file is changed although no success message appears.
TEST_F(MainFormTest, ATextThatIsNoNumberStopsTheSaveAtItsRowInTheErrorDisplay) {
    Open();
    TypeOver(Window->Edits[Weight], L"1300");
    // Pasted text reaches the edit without the typing rule.
    SetWindowTextW(Window->Edits[DownForceFront], L"1..2");
    Window->YesNoAnswers = {false};
    Click(Window->SaveButton);
    // Fatal, because front() below needs an entry.
    ASSERT_EQ(Window->Errors.size(), 1u);
    EXPECT_NE(Window->Errors.front().find("1..2"), std::string::npos) << Window->Errors.front();
    EXPECT_TRUE(Window->Messages.empty());
    EXPECT_EQ(ReadFileBytes(Path), Patched(Original, At(0, WeightOffset), LittleEndianFloat(1300.0f)));
    // Without this TearDown would count the expected error as a failure.
    Window->Errors.clear();

    // The window goes on: the row put right is saved.
    TypeOver(Window->Edits[DownForceFront], L"125");
    Window->YesNoAnswers = {false};
    Click(Window->SaveButton);
    EXPECT_EQ(Window->Messages, std::vector<std::string>{RecordSavedMessage});
    // Both values are in the file now: 1300 from the stopped save and 125 from this one.
    EXPECT_EQ(ReadFileBytes(Path),
              Patched(Patched(Original, At(0, WeightOffset), LittleEndianFloat(1300.0f)), At(0, DownForceFrontOffset),
                      LittleEndianFloat(125.0f)));
}

// Each pair is the source car and the destination car. {1, 1} is refused with a message and the
// dialog is asked again, which takes {0, 2}.
TEST_F(MainFormTest, CopyRefusesTheSameCarThenCopiesTheBodyOfTheChosenCar) {
    Open();
    Window->CopyAnswers = {{1, 1}, {0, 2}};
    Window->YesNoAnswers = {true};
    Click(Window->CopyButton);

    EXPECT_EQ(Window->CopyCars, Form->Editor().ListTexts());
    EXPECT_EQ(Window->Messages,
              (std::vector<std::string>{std::string(SameCarCopyMessage), CopiedRecordSavedMessage}));
    std::vector<std::uint8_t> expected = Original;
    // Only the 1748 bytes from BodyStart on are taken over; the first 36 bytes of car 2's record
    // stay its own.
    std::copy_n(Original.begin() + static_cast<std::ptrdiff_t>(At(0, BodyStart)), RecordSize - BodyStart,
                expected.begin() + static_cast<std::ptrdiff_t>(At(2, BodyStart)));
    EXPECT_EQ(ReadFileBytes(Path), expected);
    EXPECT_EQ(ReadFileBytes(BackupPath), Original);
    // The file is loaded again: the list and the destination car are shown.
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCOUNT, 0, 0), 3);
    // After the reload the destination is selected, not the first car as after Open().
    EXPECT_EQ(SendMessageW(Window->CarNameBox, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(Weight), "1100") << "car 2 holds the body of car 0 now";
}

// The one scripted answer names the same car twice and is refused as in the test above. With no
// further answer there must be no backup question and no write.
TEST_F(MainFormTest, ACancelledCopyWritesNothing) {
    Open();
    Window->CopyAnswers = {{2, 2}};
    Click(Window->CopyButton);
    EXPECT_TRUE(Window->Questions.empty());
    EXPECT_EQ(ReadFileBytes(Path), Original);
}

// Windows of this thread that are visible and captioned `caption`.
int VisibleWindows(const std::wstring& caption) {
    struct TCount {
        std::wstring Caption;
        int Count = 0;
    } count{caption};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& count = *reinterpret_cast<TCount*>(data);
            wchar_t text[64]{};
            GetWindowTextW(window, text, 64);
            if (IsWindowVisible(window) && count.Caption == text) ++count.Count;
            // TRUE keeps the enumeration going; FALSE would stop it at the first match and hide a
            // second box.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.Count;
}

// The second command must not make a second box. The box is owned by the main window but not
// modal: its owner stays enabled and can open a file meanwhile.
TEST_F(MainFormTest, InfoShowsOneAboutBoxOverTheWindowWhichStaysUsable) {
    Command(TMainForm::AboutMenu);
    Command(TMainForm::AboutMenu);
    EXPECT_EQ(VisibleWindows(L"Info"), 1);
    EXPECT_EQ(GetWindow(Window->AboutForm().Handle, GW_OWNER), Window->Handle);
    EXPECT_TRUE(IsWindowEnabled(Window->Handle));
    Open();
    EXPECT_EQ(Text(Weight), "1100");
}

// Another program saves the file as many do: a file written beside it and
// renamed over it.
void MainFormTest::SaveFromOutside(float weight) {
    // In the same folder, so the rename stays on one volume; MoveFileExW is not allowed to copy
    // here.
    const std::string saved = Folder + "\\saved.tmp";
    // Builder keeps the new weight, while Original still has the old one.
    WriteFileBytes(saved, Builder.SetFloat(0, WeightOffset, weight).Bytes());
    ASSERT_TRUE(MoveFileExW(Wide(saved).c_str(), Wide(Path).c_str(), MOVEFILE_REPLACE_EXISTING));
}

// A bound on the wait for what the window's loop does on its own; it is met
// long before.
constexpr DWORD Patience = 10000;

// The weight was not touched by the user and follows the file; the typed hit points stay. The test
// sends the window nothing itself and only lets its messages run.
TEST_F(MainFormTest, AChangeOfTheFileByAnotherProgramIsShownAndTheTypedValuesStay) {
    Open();
    TypeOver(Window->Edits[HitPoints], L"77");
    SaveFromOutside(1333.0f);
    EXPECT_TRUE(RunMessagesUntil([&] { return Text(Weight) == "1333"; }, Patience)) << Text(Weight);
    EXPECT_EQ(Text(HitPoints), "77");
}

TEST_F(MainFormTest, TheWindowLooksAtItsFileAgainWhenItIsActivated) {
    Open();
    // Works off what opening the window and the file left in the queue, so it cannot cause a look
    // at the file later.
    ProcessMessages();
    // Only the activation can tell of the change now.
    Window->WatchFile("");
    SaveFromOutside(1333.0f);
    ProcessMessages();
    // Proves that the change has gone unnoticed so far. Otherwise the wait below would succeed
    // without the activation.
    ASSERT_EQ(Text(Weight), "1100");
    // The main window has to lose the activation first, since a window that is active already is
    // not activated again.
    HWND other = MakeOtherProgramWindow();
    ActivateAfter(other, Window->Handle);
    EXPECT_TRUE(RunMessagesUntil([&] { return Text(Weight) == "1333"; }, Patience)) << Text(Weight);
    DestroyWindow(other);
}

// One way for the user to close the window. The tests below expect the same behaviour of each.
struct TClosing {
    const char* Name;
    std::function<void(TMainForm&)> Close;
};

class CloseTest : public MainFormTest, public ::testing::WithParamInterface<TClosing> {
protected:
    // Closes as the case does and runs the loop: whether the window is gone,
    // with the program's loop ended.
    bool Closed() {
        // The case may post its message or send it; the loop that follows covers both.
        GetParam().Close(*Window);
        ProcessMessages();
        MSG quit;
        // PM_REMOVE takes the quit message off the queue. All tests may share this thread, and a
        // WM_QUIT left behind would end the loop of a later one.
        const bool ended = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
        EXPECT_EQ(ended, Window->Handle == nullptr);
        return Window->Handle == nullptr;
    }
};

TEST_P(CloseTest, TypedValuesAreDroppedOnlyAfterOneQuestionAnsweredYes) {
    Open();
    TypeOver(Window->Edits[Weight], L"999");
    Window->YesNoAnswers = {false};
    // Fatal, because the lines below still use the window's edits.
    ASSERT_FALSE(Closed());
    EXPECT_EQ(Window->Questions.size(), 1u);
    EXPECT_EQ(Text(Weight), "999");
    Window->YesNoAnswers = {true};
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Window->Questions.size(), 2u);
    EXPECT_EQ(ReadFileBytes(Path), Original);
}

TEST_P(CloseTest, WithNothingTypedTheWindowClosesAtOnce) {
    Open();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(Window->Questions.empty());
}

// The close box is posted and handled in the loop of Closed(); Exit is sent and handled before
// that loop starts.
INSTANTIATE_TEST_SUITE_P(
    Ways, CloseTest,
    ::testing::Values(TClosing{"CloseBox",
                               [](TMainForm& window) { PostMessageW(window.Handle, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                      TClosing{"Exit",
                               [](TMainForm& window) {
                                   SendMessageW(window.Handle, WM_COMMAND, TMainForm::ExitMenu, 0);
                               }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The menu that has the keyboard after `keys` (virtual keys, each pressed
// and released; VK_MENU held while the others are) reached the focused
// control as the keyboard's messages do, through the program's loop: its
// owner, or nothing.
HWND MenuOwnerAfter(const std::vector<WPARAM>& keys) {
    // Static because the timer's callback cannot capture, yet may use a static local. It keeps its
    // value between calls, hence the reset.
    static HWND owner;
    owner = nullptr;
    // The menu bar runs a loop of its own, in which the timer comes.
    const UINT_PTR look = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        GUITHREADINFO info{};
        // GetGUIThreadInfo fails unless the size is filled in.
        info.cbSize = sizeof info;
        if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE) != 0) {
            // Read before EndMenu(), which ends the menu mode. Without EndMenu() the menu's own
            // loop would go on waiting and ProcessMessages() below would not return.
            owner = info.hwndMenuOwner;
            EndMenu();
        }
    });
    HWND focus = GetFocus();
    // Needs at least one key. Alt counts as held when it comes first in the list.
    const bool alt = keys.front() == VK_MENU;
    // Bit 29 of LPARAM says that Alt is down; the low word is a repeat count of 1. F10 is a system
    // key without Alt, so it gets the plain 1.
    for (const WPARAM key : keys) PostMessageW(focus, WM_SYSKEYDOWN, key, alt ? 0x20000001 : 1);
    // Released in reverse order, so Alt goes up last. Bits 30 and 31 mark a release, and bit 29 is
    // added for a key let go while Alt is still held.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        PostMessageW(focus, WM_SYSKEYUP, *key, alt && *key != VK_MENU ? 0xE0000001 : 0xC0000001);
    ProcessMessages();
    KillTimer(nullptr, look);
    return owner;
}

// The file is opened first since disabled controls cannot take the focus. The focus is set anew
// for each key, as the menu may have changed it.
TEST_F(MainFormTest, F10AndAltAloneOpenTheMenuBarFromEveryControl) {
    Open();
    for (const TMainControl& control : MainTabOrder()) {
        for (const WPARAM key : {VK_F10, VK_MENU}) {
            Window->FocusControl(control);
            ASSERT_EQ(GetFocus(), Window->Control(control));
            EXPECT_EQ(MenuOwnerAfter({key}), Window->Handle)
                << (key == VK_F10 ? "F10" : "Alt") << " at control " << GetDlgCtrlID(Window->Control(control));
        }
    }
}

TEST_F(MainFormTest, AltWithAnotherKeyInTheCarListOpensNoMenu) {
    Open();
    Window->FocusControl({TControlKind::CarList});
    EXPECT_EQ(MenuOwnerAfter({VK_MENU, VK_DOWN}), nullptr);
    // Alt with Down is the key for the drop-down list; it is closed so that F10 meets the car list
    // in its usual state.
    SendMessageW(Window->CarNameBox, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(MenuOwnerAfter({VK_F10}), Window->Handle) << "the next F10 alone still does";
}

TEST_F(MainFormTest, WhileAWriteWaitsTheWindowsArePaintedAndTheInputWaits) {
    Open();
    // Clears the queue and pending painting, so that what is found later comes from the lines
    // below.
    ProcessMessages();
    InvalidateRect(Window->Handle, nullptr, TRUE);
    InvalidateRect(Window->Edits[Weight], nullptr, TRUE);
    PostMessageW(Window->Edits[Weight], WM_CHAR, L'7', 1);
    Window->ShowWaiting(true);
    RECT dirty{};
    // No update region left means the painting was done inside ShowWaiting(), as no loop has run
    // since. The edit has a region of its own and is checked separately.
    EXPECT_FALSE(GetUpdateRect(Window->Handle, &dirty, FALSE));
    EXPECT_FALSE(GetUpdateRect(Window->Edits[Weight], &dirty, FALSE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    // Two calls with true are ended by one with false, so the calls are not counted.
    Window->ShowWaiting(true);
    Window->ShowWaiting(false);
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    MSG typed;
    // Only looks: PM_NOREMOVE leaves the key in the queue for ProcessMessages() to deliver.
    EXPECT_TRUE(PeekMessageW(&typed, Window->Edits[Weight], WM_CHAR, WM_CHAR, PM_NOREMOVE)) << "the key waits its turn";
    EXPECT_EQ(Text(Weight), "1100");
    ProcessMessages();
    EXPECT_NE(Text(Weight), "1100") << "the key is taken once the wait is over";
}

TEST_F(MainFormTest, TheLayoutIsScaledToTheMonitorsDpi) {
    // Gives a control's rectangle in the window's client coordinates. The 2 maps both corners of
    // the RECT as two points.
    auto clientPlace = [&](HWND control) {
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, Window->Handle, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    auto fontHeight = [](HWND control) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
        return font.lfHeight;
    };
    // EditWeight: left 180, top 16 in the group box at 0, 25; 42 x 21.
    const RECT at96 = clientPlace(Window->Edits[Weight]);
    // Despite its name at96 is measured at the DPI the window started with, so the expectation is
    // scaled: at 120 DPI left is 225 and top 51. The 41 is 25 for the group box plus 16 within it.
    EXPECT_EQ(at96.left, MulDiv(180, Window->Dpi(), 96));
    EXPECT_EQ(at96.top, MulDiv(41, Window->Dpi(), 96));

    // The message carries a proposed window rectangle; the present one serves, as only the
    // controls are measured.
    RECT suggested = Window->WindowRect();
    SendMessageW(Window->Handle, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    const RECT at192 = clientPlace(Window->Edits[Weight]);
    // 192 DPI is twice 96, so 180, 41, 42 and 21 double to 360, 82, 84 and 42.
    EXPECT_EQ(at192.left, 360);
    EXPECT_EQ(at192.top, 82);
    EXPECT_EQ(at192.right - at192.left, 84);
    EXPECT_EQ(at192.bottom - at192.top, 42);
    // A negative height is the character height without internal leading; -22 corresponds to -11
    // at 96 DPI.
    EXPECT_EQ(fontHeight(Window->Edits[Weight]), -22);
    EXPECT_EQ(fontHeight(Window->Labels[Weight]), -22);
    // LabelWeight: left 16, top 16 in the group box, up to its edit.
    const RECT label = clientPlace(Window->Labels[Weight]);
    EXPECT_EQ(label.left, 32);
    EXPECT_EQ(label.top, 82);
    EXPECT_EQ(label.bottom - label.top, 42);
    // The label's width depends on its edit, so only the bound is checked: it must not reach into
    // the edit.
    EXPECT_LE(label.right, at192.left);
}

}  // namespace
}  // namespace ombrelux::test
