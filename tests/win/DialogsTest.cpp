// The window's own dialogs, shown for real and answered by keys and clicks
// posted to them before they run: the backup question and the copy dialog
// (modal) and the about box (modeless).

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "AboutForm.h"
#include "ConfirmForm.h"
#include "CopyForm.h"
#include "MainForm.h"
#include "ScriptedMainForm.h"

namespace ombrelux::test {
namespace {

// The key waits in the thread's queue until a message loop takes it, so it can be posted before
// the dialog that is to receive it runs.
void PostKey(HWND control, WPARAM key) { PostMessageW(control, WM_KEYDOWN, key, 1); }

// Keeps the window's size and moves it to the middle of the area: 300 by 200 in {100, 50, 900,
// 650} gives {350, 250, 650, 450}. Given a window's own rectangle, it therefore checks only the
// place.
RECT Centred(const RECT& window, const RECT& area) {
    const int width = window.right - window.left, height = window.bottom - window.top;
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    return {left, top, left + width, top + height};
}

// RECT has no comparison of its own. The tests use this one inside EXPECT_TRUE, because EXPECT_EQ
// compares within GoogleTest's namespace, where lookup for a global type does not reach this
// operator.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives each test a shown owner window and a time limit. The limit is a thread timer, which the
// loop of a modal dialog dispatches too, so it works while a test is held inside Ask.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Owner.Handle, nullptr) << "no window: the tests need a display (tools/test-windows.sh)";
        Owner.Show();
        // A dialog that does not take what was posted to it fails the test
        // and is closed, rather than waiting for ever.
        Guard = SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) {
            ADD_FAILURE() << "a dialog was still open after 20 s";
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND window, LPARAM) -> BOOL {
                    // The owner of a modal dialog is disabled and so passed over, leaving the
                    // dialog to be closed. The timer keeps running, so a second dialog that hangs
                    // in the same test is closed as well.
                    if (IsWindowVisible(window) && IsWindowEnabled(window)) PostMessageW(window, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                0);
        });
    }
    // The timer belongs to the thread, not to a window, so left alone it would go on into later
    // tests.
    void TearDown() override { KillTimer(nullptr, Guard); }

    TMainForm Owner;
    UINT_PTR Guard = 0;
};

// What the user does in the backup question, and the answer it gives.
struct TQuestionCase {
    const char* Name;
    // A plain function pointer, which the captureless lambdas below convert to. It gets the
    // question before it is shown and so may only post input.
    void (*Act)(TConfirmForm&);
    bool Yes;
};

class QuestionTest : public DialogsTest, public ::testing::WithParamInterface<TQuestionCase> {};

TEST_P(QuestionTest, TheBackupQuestionAnswers) {
    TConfirmForm question(Owner.Handle, "Backup cars.bin to cars.bak?");
    // The input must be queued first, as Ask returns only once the question has been answered.
    GetParam().Act(question);
    EXPECT_EQ(question.Ask(), GetParam().Yes);
    EXPECT_FALSE(IsWindowVisible(question.Handle));
    // A modal dialog has to enable its owner again, or the main window would stay dead to input.
    EXPECT_TRUE(IsWindowEnabled(Owner.Handle));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuestionTest,
    ::testing::Values(TQuestionCase{"Enter", [](TConfirmForm& q) { PostKey(q.YesButton, VK_RETURN); }, true},
                      TQuestionCase{"Escape", [](TConfirmForm& q) { PostKey(q.YesButton, VK_ESCAPE); }, false},
                      TQuestionCase{"TabToNoThenEnter",
                                    [](TConfirmForm& q) {
                                        // The order matters: Tab moves the focus to No before
                                        // Enter is taken.
                                        PostKey(q.YesButton, VK_TAB);
                                        PostKey(q.NoButton, VK_RETURN);
                                    },
                                    false},
                      TQuestionCase{"ClickYes", [](TConfirmForm& q) { PostMessageW(q.YesButton, BM_CLICK, 0, 0); },
                                    true},
                      TQuestionCase{"ClickNo", [](TConfirmForm& q) { PostMessageW(q.NoButton, BM_CLICK, 0, 0); },
                                    false},
                      TQuestionCase{"CloseBox",
                                    [](TConfirmForm& q) { PostMessageW(q.Handle, WM_SYSCOMMAND, SC_CLOSE, 0); },
                                    false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialogsTest, TheBackupQuestionIsCaptionedConfirmWithYesAsDefaultCentredOnTheScreen) {
    TConfirmForm question(Owner.Handle, "Backup cars.bin to cars.bak?");
    EXPECT_EQ(WindowText(question.Handle), "Confirm");
    EXPECT_EQ(WindowText(question.Question), "Backup cars.bin to cars.bak?");
    EXPECT_EQ(WindowText(question.YesButton), "&Yes");
    EXPECT_EQ(WindowText(question.NoButton), "&No");
    // The low word is the id of the default button; the high word only says that there is one.
    EXPECT_EQ(LOWORD(SendMessageW(question.Handle, DM_GETDEFID, 0, 0)), IDYES);
    EXPECT_NE(SendMessageW(question.Icon, STM_GETICON, 0, 0), 0);
    const RECT place = question.WindowRect();
    // The work area of the owner's monitor, which leaves out the task bar.
    const RECT screen = [&] {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(Owner.Handle, MONITOR_DEFAULTTONEAREST), &monitor);
        return monitor.rcWork;
    }();
    EXPECT_TRUE(place == Centred(place, screen));
}

// The copy dialog over a list of cars; each confirmed pair is recorded and
// accepted when the cars differ.
class CopyDialogTest : public DialogsTest {
protected:
    // Runs the dialog with the first car chosen in both lists, or with the default choice when
    // there are no cars. The callback's answer decides whether the dialog closes, so tests queue a
    // Cancel after any choice that will be refused.
    std::optional<TCopyChoice> Ask(const std::vector<std::string>& cars) {
        return Owner.CopyForm().Ask(cars, cars.empty() ? TCopyChoice{} : TCopyChoice{0, 0}, [this](const TCopyChoice& choice) {
            Confirmed.push_back(choice);
            return choice.Source != choice.Destination;
        });
    }
    void Post(HWND control, UINT message, WPARAM wParam = 0) { PostMessageW(control, message, wParam, 0); }
    // A choice in a list as the user makes it: the selection and its notification.
    void PostChoice(HWND list, int index) {
        // Selection first, then notification, since setting the selection does not notify the
        // dialog by itself.
        Post(list, CB_SETCURSEL, static_cast<WPARAM>(index));
        PostMessageW(Form().Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    TCopyForm& Form() { return Owner.CopyForm(); }

    std::vector<std::string> Cars{"Bolt Ace Coupe (fordtco)", "Miller (miller)", "Alfa (alfa)"};
    std::vector<TCopyChoice> Confirmed;
};

TEST_F(CopyDialogTest, CopyWithTwoDifferentCarsClosesWithThem) {
    PostChoice(Form().ToBox, 2);
    Post(Form().CopyButton, BM_CLICK);
    EXPECT_EQ(Ask(Cars), (TCopyChoice{0, 2}));
    // Ask starts both lists at 0 and only the second was moved, to 2. The inner parentheses keep
    // the comma from splitting the macro's arguments.
    EXPECT_EQ(Confirmed, std::vector<TCopyChoice>{(TCopyChoice{0, 2})});
    EXPECT_FALSE(IsWindowVisible(Form().Handle));
    EXPECT_TRUE(IsWindowEnabled(Owner.Handle));
}

TEST_F(CopyDialogTest, TheSameCarIsRefusedAndTheDialogStaysUntilCancelled) {
    Post(Form().CopyButton, BM_CLICK);
    // Reached only if the dialog is still open after Copy. Had the first click closed it, Ask
    // would have returned {0, 0} instead of nothing.
    Post(Form().CancelButton, BM_CLICK);
    EXPECT_EQ(Ask(Cars), std::nullopt);
    EXPECT_EQ(Confirmed, std::vector<TCopyChoice>{(TCopyChoice{0, 0})});
}

TEST_F(CopyDialogTest, EscapeAndTheCloseBoxCancel) {
    PostKey(Form().FromBox, VK_ESCAPE);
    EXPECT_EQ(Ask(Cars), std::nullopt);
    // Queued only after the first showing has ended, so it closes the second one.
    Post(Form().Handle, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(Ask(Cars), std::nullopt);
    EXPECT_TRUE(Confirmed.empty());
}

TEST_F(CopyDialogTest, EachShowingStartsOnTheFirstCarsAndWhereTheDialogWasLeft) {
    const RECT owner = Owner.WindowRect();
    // A choice made and then cancelled, which the next showing must not keep.
    PostChoice(Form().FromBox, 1);
    Post(Form().CancelButton, BM_CLICK);
    Ask(Cars);
    const RECT first = Form().WindowRect();
    EXPECT_TRUE(first == Centred(first, owner));

    // Moves the hidden dialog, as if the user had left it there; the showing that follows must not
    // centre it again.
    SetWindowPos(Form().Handle, nullptr, 5, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Post(Form().CopyButton, BM_CLICK);
    Post(Form().CancelButton, BM_CLICK);
    Ask({Cars[0], Cars[1]});
    // {0, 0} shows that the car chosen in the cancelled showing was forgotten.
    EXPECT_EQ(Confirmed, std::vector<TCopyChoice>{(TCopyChoice{0, 0})});
    // Two and not five: the lists are filled afresh, not added to the three cars of the first
    // showing.
    EXPECT_EQ(SendMessageW(Form().FromBox, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Form().WindowRect().left, 5);
    EXPECT_EQ(Form().WindowRect().top, 7);
}

TEST_F(CopyDialogTest, TwoEmptyListsAreTheSameCar) {
    Post(Form().CopyButton, BM_CLICK);
    Post(Form().CancelButton, BM_CLICK);
    EXPECT_EQ(Ask({}), std::nullopt);
    // An empty list has no selection, which reads as -1. Both sides are then equal, so the
    // callback refuses the pair like any other car copied to itself.
    EXPECT_EQ(Confirmed, std::vector<TCopyChoice>{(TCopyChoice{-1, -1})});
}

TEST_F(CopyDialogTest, TheDialogShowsTheFormsTexts) {
    EXPECT_EQ(WindowText(Form().Handle), "Zkopírovat hodnoty");
    EXPECT_EQ(WindowText(Form().Label1), "Z:");
    EXPECT_EQ(WindowText(Form().Label2), "Do:");
    // "&&" shows one ampersand and marks no access key.
    EXPECT_EQ(WindowText(Form().CopyButton), "Kopíruj && Ulož");
    EXPECT_EQ(WindowText(Form().CancelButton), "Zrušit");
}

TEST_F(DialogsTest, TheAboutBoxIgnoresEnterAndEscapeAndKeepsItsPlace) {
    TAboutForm& about = Owner.AboutForm();
    about.Show();
    const RECT first = about.WindowRect();
    EXPECT_TRUE(first == Centred(first, Owner.WindowRect()));
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        PostKey(about.Handle, key);
        // The about box is modeless and Show returns at once, so the test itself has to process
        // the posted key.
        ASSERT_TRUE(ProcessMessages());
        EXPECT_TRUE(IsWindowVisible(about.Handle)) << key;
    }
    SetWindowPos(about.Handle, nullptr, 9, 11, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Sent, not posted, so the box has closed when the call returns. It is only hidden: its handle
    // stays valid and the place set above is still there for the next Show.
    SendMessageW(about.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindowVisible(about.Handle));
    about.Show();
    EXPECT_TRUE(IsWindowVisible(about.Handle));
    EXPECT_EQ(about.WindowRect().left, 9);
    EXPECT_EQ(about.WindowRect().top, 11);
    EXPECT_EQ(WindowText(about.StaticTexts[0]), "Ombrelux");
}

}  // namespace
}  // namespace ombrelux::test
