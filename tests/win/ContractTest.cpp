// The contract of both windows (support/FaceContract.h) on the Windows
// window: the program's main window and presenter, made as wWinMain makes
// them, with their real dialogs (the system's open dialog and message boxes
// among them), driven through the messages that the user's input gives.

#include <gtest/gtest.h>

#include <windows.h>

#include <imm.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "AboutForm.h"
#include "CopyForm.h"
#include "MainForm.h"
#include "ScriptedMainForm.h"
#include "data/FieldCatalogue.h"
#include "support/FaceContract.h"
#include "support/TempDir.h"

namespace ombrelux::test {
namespace {

// The file name box of the system's open dialog (cmb13).
constexpr int FileNameBox = 0x47C;

// Turns edges into a corner and a size: {5, 7, 105, 57} becomes left 5, top 7, width 100, height
// 50. An all-zero RECT stays all zero.
TRectPx Px(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

// The zeroed buffer makes a failed call give an empty name, which matches none of the classes
// compared here. Names are cut at 63 characters.
std::wstring ClassName(HWND window) {
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    return name;
}

// Lists the top-level windows of this thread. The callback can capture nothing, so the vector
// travels through the LPARAM; callers walk the finished copy and may then query windows freely.
std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// EnumChildWindows goes down through all levels, not just the direct children. FileName relies on
// this, as the edit sits inside the combo box of the dialog.
std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// The edit in the open dialog's file name box.
HWND FileName(HWND dialog) {
    // The id alone is not enough, since the combo box around the edit can carry the same one; the
    // class picks out the edit.
    for (HWND child : Children(dialog))
        if (ClassName(child) == L"Edit" && GetDlgCtrlID(child) == FileNameBox) return child;
    return nullptr;
}

// The type of a static is a number in the low bits, not a set of flags, so it is masked and
// compared whole. Testing only the bits of SS_ICON (3) would also accept SS_BLACKFRAME (7).
bool IsIcon(HWND control) { return (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON; }

// The text of a message box or of the question: its static text.
HWND TextControl(HWND box) {
    // Hidden, empty and icon statics are passed over, so what is returned is the first static with
    // text that the user can read.
    for (HWND child : Children(box))
        if (ClassName(child) == L"Static" && IsWindowVisible(child) && !IsIcon(child) && GetWindowTextLengthW(child) > 0)
            return child;
    return nullptr;
}

// The steps that After has still to run, keyed by timer id. A timer callback is a plain function
// with no room for captured state, so it finds its step here by the id it is given.
std::map<UINT_PTR, std::function<void()>>& Pending() {
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

// Drives the real main window and presenter on the test's own thread. Input that is sent is
// handled before the call returns, even if that means running a modal dialog to its end; input
// that is posted waits for whichever message loop runs next. Steps set with After are run by
// timers, which a modal loop dispatches too, and that is how a case can act while a dialog holds
// up the call that opened it.
class TWindowsFace : public TFaceDriver {
public:
    // The two halves refer to each other: Form is constructed over Main, then Attach gives Main
    // its presenter, before the window is shown and input can reach it.
    TWindowsFace() : Form(Main, LocaleDecimalSeparator()) {
        Main.Attach(Form);
        Main.Show();
    }
    ~TWindowsFace() override {
        if (Other != nullptr) DestroyWindow(Other);
        // A case that closed the main window ended the program's loop; the
        // next case starts a program of its own.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    void After(int milliseconds, std::function<void()> step) override {
        // With no window and an id of 0, SetTimer picks a fresh id and returns it. The callback
        // runs only when a message loop of this thread dispatches the timer.
        const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), [](HWND, UINT, UINT_PTR id, DWORD) {
            // A Windows timer repeats until it is killed. It is stopped before the step runs, as a
            // step may stay in a modal loop for longer than the interval.
            KillTimer(nullptr, id);
            const auto found = Pending().find(id);
            if (found == Pending().end()) return;
            // The step is moved out and its entry erased before it runs: it may call After itself,
            // or enter a loop in which other timers fire, and both change the map.
            const std::function<void()> step = std::move(found->second);
            Pending().erase(found);
            step();
        });
        // Storing the step after SetTimer is early enough, because the callback cannot run until
        // this thread next dispatches messages.
        Pending()[id] = std::move(step);
    }
    void RunUntil(const std::function<bool()>& done) override {
        // The condition is tested before the first wait, so one that already holds returns at
        // once. WaitMessage has no time limit: something must still arrive, such as a timer set
        // with After, for the condition to be tested again.
        while (!done()) {
            WaitMessage();
            // A false answer ends the wait even though the condition has not been met.
            if (!ProcessMessages()) break;
        }
    }
    TEditorForm& Presenter() override { return Form; }

    // The command that the menu sends when the user picks an item.
    void Menu(TMenuItem item) override {
        const int command = item == TMenuItem::Open    ? TMainForm::OpenMenu
                            : item == TMenuItem::About ? TMainForm::AboutMenu
                                                       : TMainForm::ExitMenu;
        // A zero high word and a zero lParam mark the command as a menu's. The call returns only
        // when the command has been handled, so steps that answer a modal dialog it opens must be
        // set with After beforehand.
        SendMessageW(Main.Handle, WM_COMMAND, static_cast<WPARAM>(command), 0);
    }
    void ChooseCar(int index) override {
        SendMessageW(Main.CarNameBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL changes the selection without telling the parent, so the notification that
        // a user's choice would give is sent separately, after the selection it reports.
        SendMessageW(Main.Handle, WM_COMMAND, MAKEWPARAM(TMainForm::CarNameBoxId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Main.CarNameBox));
    }
    void WheelOverCarList() override {
        // The turn is the signed high word of wParam: one notch towards the user is -120, carried
        // as 0xFF88.
        SendMessageW(Main.CarNameBox, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    }
    void Focus(const TMainControl& control) override {
        // TRUE in lParam says that wParam is the handle of the control to focus, not a direction
        // to move in.
        SendMessageW(Main.Handle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(control)), TRUE);
    }
    void TypeOver(int field, const std::u32string& keys) override {
        HWND edit = Main.Edits[static_cast<std::size_t>(field)];
        // Selecting the whole text makes the first character replace it. With no keys the old text
        // stays, merely selected.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (const char32_t key : keys) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(key), 1);
    }
    // Ctrl and a letter reach an edit as its key with Ctrl held, then as the
    // control character that TranslateMessage makes of them.
    void EditCommand(int field, char letter) override {
        HWND edit = Main.Edits[static_cast<std::size_t>(field)];
        BYTE keys[256]{};
        GetKeyboardState(keys);
        const BYTE control = keys[VK_CONTROL];
        // The high bit of a key's byte means that it is down. The edit looks at this thread's key
        // table while it handles the sent messages, so Ctrl must be marked before them and put
        // back after.
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(edit, WM_KEYDOWN, static_cast<WPARAM>(letter), 1);
        // Ctrl with a letter gives that letter's place in the alphabet: 'C' - 'A' + 1 is 3. The
        // letter must be a capital, which is also its virtual key code.
        SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(letter - 'A' + 1), 1);
        SendMessageW(edit, WM_KEYUP, static_cast<WPARAM>(letter), 0xC0000001);
        keys[VK_CONTROL] = control;
        SetKeyboardState(keys);
    }
    void SetClipboard(const std::string& text) override {
        const std::wstring wide = Wide(text);
        if (!OpenClipboard(Main.Handle)) return;
        EmptyClipboard();
        // One more character than the text, for the terminating null that CF_UNICODETEXT requires.
        // The clipboard takes only movable memory.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
        std::copy_n(wide.c_str(), wide.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        // On success the system owns the memory, so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
    }
    void DropFiles(const std::vector<std::string>& paths) override {
        std::vector<std::wstring> names;
        for (const std::string& path : paths) names.push_back(Wide(path));
        SendMessageW(Main.Handle, WM_DROPFILES, reinterpret_cast<WPARAM>(ExplorerDrop(names)), 0);
    }
    // The click is sent, so if it opens a modal dialog this call lasts until that dialog closes.
    void Click(const TMainControl& control) override { SendMessageW(Control(control), BM_CLICK, 0, 0); }
    // A key goes where Windows sends the keyboard's input: to the focused
    // control of the window that takes input.
    void Key(TFaceKey key) override {
        HWND top = TopHandle();
        HWND focus = GetFocus();
        // Focus counts only if it lies in the window that takes input; otherwise the key goes to
        // that window itself.
        HWND target = focus != nullptr && (focus == top || IsChild(top, focus)) ? focus : top;
        if (key == TFaceKey::F10) {
            // F10 is a system key, hence the WM_SYSKEY messages. In the lParam of the release,
            // 0xC0000001 says that the key was down and is now going up, with a repeat count of 1.
            PostMessageW(target, WM_SYSKEYDOWN, VK_F10, 1);
            PostMessageW(target, WM_SYSKEYUP, VK_F10, 0xC0000001);
            return;
        }
        const WPARAM code = key == TFaceKey::Enter ? VK_RETURN : VK_ESCAPE;
        if (MenuOpen()) target = Main.Handle;
        // Keys are posted, not sent, because Enter and Escape get their dialog meaning in the
        // message loop, which a sent message bypasses.
        PostMessageW(target, WM_KEYDOWN, code, 1);
        PostMessageW(target, WM_KEYUP, code, 0xC0000001);
    }
    void CloseBox(TFaceWindow window) override {
        // Posted, so the caller returns before the window closes. A window that is not there is
        // left alone.
        if (HWND handle = Handle(window)) PostMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void AnswerOpenDialog(const std::optional<std::string>& path) override {
        HWND dialog = Handle(TFaceWindow::OpenDialog);
        if (dialog == nullptr) return;
        if (path) SetWindowTextW(FileName(dialog), Wide(*path).c_str());
        // The test is whether a path was given, not whether it has text: an empty path still
        // presses Open, and only a missing one cancels. Posting leaves the closing to the dialog's
        // own loop.
        PostMessageW(dialog, WM_COMMAND, path ? IDOK : IDCANCEL, 0);
    }
    void ChooseCopyCars(int source, int destination) override {
        // Only the selections are set; unlike ChooseCar, no CBN_SELCHANGE follows.
        SendMessageW(Main.CopyForm().FromBox, CB_SETCURSEL, static_cast<WPARAM>(source), 0);
        SendMessageW(Main.CopyForm().ToBox, CB_SETCURSEL, static_cast<WPARAM>(destination), 0);
    }
    void CopyDialogButton(bool copy) override {
        SendMessageW(copy ? Main.CopyForm().CopyButton : Main.CopyForm().CancelButton, BM_CLICK, 0, 0);
    }
    // Another program's window is made the foreground window, then the main
    // window again, as Windows does for a click on it: each gets WM_ACTIVATE.
    void ActivateMain() override {
        // Made on the first call and kept for later ones, until the destructor.
        if (Other == nullptr) Other = MakeOtherProgramWindow();
        ActivateAfter(Other, Main.Handle);
    }
    void MoveWindow(TFaceWindow window, int left, int top) override {
        if (HWND handle = Handle(window))
            SetWindowPos(handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    TFaceWindow Top() override { return Kind(TopHandle()); }
    std::string TopCaption() override { return WindowText(TopHandle()); }
    std::string TopText() override {
        HWND text = TextControl(TopHandle());
        return text != nullptr ? WindowText(text) : std::string();
    }
    bool TopTextIsPlain() override {
        HWND text = TextControl(TopHandle());
        // Without SS_NOPREFIX a static takes "&" as the mark of an access key, so a file name
        // holding one would be shown wrongly.
        return text != nullptr && (GetWindowLongW(text, GWL_STYLE) & SS_NOPREFIX) != 0;
    }
    TFaceWindow TopOwner() override { return Kind(GetWindow(TopHandle(), GW_OWNER)); }
    bool TakesInput(TFaceWindow window) override {
        // A modal dialog disables its owner, so a window can be visible and still not take input.
        HWND handle = Handle(window);
        return handle != nullptr && IsWindowVisible(handle) && IsWindowEnabled(handle);
    }
    bool Visible(TFaceWindow window) override {
        HWND handle = Handle(window);
        return handle != nullptr && IsWindowVisible(handle);
    }
    std::vector<std::string> CarList() override { return Items(Main.CarNameBox); }
    // With nothing selected this is CB_ERR, which is -1.
    int SelectedCar() override { return static_cast<int>(SendMessageW(Main.CarNameBox, CB_GETCURSEL, 0, 0)); }
    std::string FieldText(int field) override { return WindowText(Main.Edits[static_cast<std::size_t>(field)]); }
    bool Checked(int field) override { return Main.Checked(field); }
    bool Enabled(const TMainControl& control) override { return IsWindowEnabled(Control(control)) != FALSE; }
    std::optional<TMainControl> Focused() override {
        for (const TMainControl& control : MainTabOrder())
            if (Control(control) == GetFocus()) return control;
        return std::nullopt;
    }
    bool ShowsFromStart(int field) override {
        HWND edit = Main.Edits[static_cast<std::size_t>(field)];
        RECT client{};
        GetClientRect(edit, &client);
        // Asks which character lies 2 pixels in from the left edge, halfway down. The low word is
        // its index: 0 means the text is not scrolled, while a long text scrolled to its end gives
        // a higher number.
        const LRESULT at = SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(2, client.bottom / 2));
        return LOWORD(at) == 0;
    }
    bool InputMethodOff(int field) override {
        HWND edit = Main.Edits[static_cast<std::size_t>(field)];
        // No context means that no input method is attached to the edit. A context that was
        // obtained must be released.
        HIMC context = ImmGetContext(edit);
        if (context != nullptr) ImmReleaseContext(edit, context);
        return context == nullptr;
    }
    TRectPx Frame(TFaceWindow window) override {
        // A window that is not found leaves the zeros, and the test's first assertion reads a
        // width of 0 as a missing window.
        RECT rect{};
        if (HWND handle = Handle(window)) GetWindowRect(handle, &rect);
        return Px(rect);
    }
    TRectPx WorkArea() override {
        MONITORINFO monitor{};
        // GetMonitorInfoW fails unless the size is set first.
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(Main.Handle, MONITOR_DEFAULTTONEAREST), &monitor);
        return Px(monitor.rcWork);
    }
    std::vector<std::string> CopyLists(bool destination) override {
        return Items(destination ? Main.CopyForm().ToBox : Main.CopyForm().FromBox);
    }
    TCopyChoice CopySelection() override {
        return {static_cast<int>(SendMessageW(Main.CopyForm().FromBox, CB_GETCURSEL, 0, 0)),
                static_cast<int>(SendMessageW(Main.CopyForm().ToBox, CB_GETCURSEL, 0, 0))};
    }
    std::string Clipboard() override {
        std::string text;
        if (!OpenClipboard(Main.Handle)) return text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            // The handle stays the clipboard's: the text is copied while it is locked, and it is
            // unlocked but not freed.
            text = Narrow(static_cast<const wchar_t*>(GlobalLock(data)));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    }
    bool MenuOpen() override {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE) != 0;
    }
    std::vector<std::string> MenuTexts() override {
        std::vector<std::string> texts;
        const auto add = [&texts](HMENU menu) {
            for (int item = 0; item < GetMenuItemCount(menu); ++item) {
                wchar_t text[64]{};
                GetMenuStringW(menu, static_cast<UINT>(item), text, 64, MF_BYPOSITION);
                texts.push_back(Narrow(text));
            }
        };
        // The captions of the menu bar come first, then the items of each submenu in turn. A bar
        // item without a submenu adds nothing, as the count for a null menu is -1.
        add(Main.MainMenu);
        for (int item = 0; item < GetMenuItemCount(Main.MainMenu); ++item) add(GetSubMenu(Main.MainMenu, item));
        return texts;
    }
    std::string OpenDialogName() override {
        HWND dialog = Handle(TFaceWindow::OpenDialog);
        if (dialog == nullptr) return {};
        return WindowText(FileName(dialog));
    }

private:
    // Tells windows apart by handle where the form holds one, then by what they show. The question
    // is known by its caption before the class is tested, so it need not be a standard dialog; of
    // the remaining standard dialogs, the open dialog is known by its caption and a message box
    // with a visible, loaded icon counts as an error.
    TFaceWindow Kind(HWND window) {
        if (window == nullptr) return TFaceWindow::None;
        if (window == Main.Handle) return TFaceWindow::Main;
        if (window == Main.CopyForm().Handle) return TFaceWindow::Copy;
        if (window == Main.AboutForm().Handle) return TFaceWindow::About;
        const std::string caption = WindowText(window);
        if (caption == "Confirm") return TFaceWindow::Question;
        if (ClassName(window) != L"#32770") return TFaceWindow::None;
        if (caption == "Open Zelvane Vehicle File") return TFaceWindow::OpenDialog;
        for (HWND child : Children(window))
            if (IsIcon(child) && IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0)
                return TFaceWindow::Error;
        return TFaceWindow::Message;
    }
    // The window that takes input: a shown and enabled window whose owner
    // it disables, else the main window.
    HWND TopHandle() {
        for (HWND window : ThreadWindows()) {
            HWND owner = GetWindow(window, GW_OWNER);
            // The disabled owner is what marks a modal window: a modeless box leaves its owner
            // enabled and so is not chosen here.
            if (owner != nullptr && IsWindowVisible(window) && IsWindowEnabled(window) && !IsWindowEnabled(owner) &&
                Kind(window) != TFaceWindow::None)
                return window;
        }
        return IsWindowVisible(Main.Handle) && IsWindowEnabled(Main.Handle) ? Main.Handle : nullptr;
    }
    // The main window, the copy dialog and the about box are returned even while hidden, so
    // callers that care must check visibility. The others are searched for among the visible
    // windows, and are null when not open.
    HWND Handle(TFaceWindow window) {
        switch (window) {
            case TFaceWindow::Main: return Main.Handle;
            case TFaceWindow::Copy: return Main.CopyForm().Handle;
            case TFaceWindow::About: return Main.AboutForm().Handle;
            // Answered before the search, which would otherwise match any visible window that Kind
            // does not recognise.
            case TFaceWindow::None: return nullptr;
            default: break;
        }
        for (HWND candidate : ThreadWindows())
            if (IsWindowVisible(candidate) && Kind(candidate) == window) return candidate;
        return nullptr;
    }
    HWND Control(const TMainControl& control) const { return Main.Control(control); }
    static std::vector<std::string> Items(HWND list) {
        std::vector<std::string> items;
        const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            // The length leaves out the terminating null that CB_GETLBTEXT writes, hence the extra
            // character. "alfa" gets a buffer of 5, then is cut back to the 4 characters copied.
            std::wstring text(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
            items.push_back(Narrow(text));
        }
        return items;
    }

    // Form is constructed with Main, so Main must be declared first; destruction then runs the
    // other way and Form goes before the window it refers to.
    TMainForm Main;
    TEditorForm Form;
    HWND Other = nullptr;
};

// The parameter is an index into ContractCases(), so each case runs as a test of its own with a
// new window and folder.
class ContractTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ContractTest, HoldsOnTheWindowsWindow) {
    // Declared before the face, so the folder outlives the window and presenter that work on its
    // files.
    TTempDir folder;
    const TContractFiles files = MakeContractFiles(folder.Path());
    TWindowsFace face;
    ASSERT_NE(face.Frame(TFaceWindow::Main).Width, 0) << "no window: the tests need a display (tools/test-windows.sh)";
    // The separator of the locale the run is in (tools/test-windows.sh runs
    // the contract in a locale of decimal commas too).
    if (const char* separator = std::getenv("OMBRELUX_DECIMAL_SEPARATOR")) {
        ASSERT_EQ(face.Presenter().DecimalSeparator(), *separator);
    }
    // Each failure is reported separately, so one run shows all that a case found.
    for (const std::string& failure : RunContractCase(face, ContractCases()[GetParam()], files)) ADD_FAILURE() << failure;
}

// The case's name becomes part of the test's name, so it must be unique and made of characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, ContractTest, ::testing::Range(std::size_t{0}, ContractCases().size()),
                         [](const auto& info) { return ContractCases()[info.param].Name; });

}  // namespace
}  // namespace ombrelux::test
