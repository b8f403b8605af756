#include "MainForm.h"

#include <commctrl.h>
#include <commdlg.h>
#include <imm.h>
#include <oleacc.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "AboutForm.h"
#include "ConfirmForm.h"
#include "CopyForm.h"
#include "data/FieldCaptions.h"
#include "form/EditorForm.h"
#include "form/FieldLayout.h"
#include "form/FormLayout.h"
#include "form/FormPlacement.h"
#include "form/FormTexts.h"

namespace ombrelux {

namespace {

// The list of a drop-down list opens below its field; the height a combo box
// is given is that of field and list together.
constexpr int DroppedListHeight = 8 * 13 + 21;

}  // namespace

char LocaleDecimalSeparator() {
    wchar_t separator[8]{};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    return EditorDecimalSeparator(Narrow(separator));
}

TMainForm::TMainForm() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    CreateMenu();
    const auto& layout = MainFormLayout;
    // A tool window of fixed size, whose title bar has only the close box; it
    // has its own task-bar entry, as the program's one main window. Files
    // dragged from Explorer may be dropped on it (WM_DROPFILES).
    CreateForm(Wide(MainFormTexts.Caption), WS_POPUP | WS_CAPTION | WS_SYSMENU,
               WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, nullptr, MainMenu,
               layout.Client.Width, layout.Client.Height);
    // The controls are made in the form's tab order: the dialog manager's
    // Tab follows the order in which they were made. They start disabled, as
    // the window holds no file yet.
    const TRectPx group = MainFormLayout.GroupBox1;
    GroupBox1 = AddControl(WC_BUTTONW, L"", BS_GROUPBOX, GroupBox1Id, group.Left, group.Top, group.Width, group.Height);
    for (const TMainControl& control : MainTabOrder()) CreateControl(control);
}

TMainForm::~TMainForm() = default;

TAboutForm& TMainForm::AboutForm() {
    if (!About) About = std::make_unique<TAboutForm>(Handle);
    return *About;
}

TCopyForm& TMainForm::CopyForm() {
    if (!Copy) Copy = std::make_unique<TCopyForm>(Handle);
    return *Copy;
}

void TMainForm::CreateMenu() {
    MainMenu = ::CreateMenu();
    HMENU fileMenu = CreatePopupMenu();
    AppendMenuW(fileMenu, MF_STRING, OpenMenu, Wide(MainFormTexts.OpenMenu).c_str());
    AppendMenuW(fileMenu, MF_STRING, ExitMenu, Wide(MainFormTexts.ExitMenu).c_str());
    HMENU helpMenu = CreatePopupMenu();
    AppendMenuW(helpMenu, MF_STRING, AboutMenu, Wide(MainFormTexts.AboutMenu).c_str());
    AppendMenuW(MainMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu), Wide(MainFormTexts.FileMenu).c_str());
    AppendMenuW(MainMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(helpMenu), Wide(MainFormTexts.HelpMenu).c_str());
}

void TMainForm::Describe(HWND control, const TAccessibleText& accessible, long role) {
    PendingHints.emplace_back(control, accessible.Description);
    SetAccessibleText(control, accessible.Name, accessible.Description, role);
}

void TMainForm::FinishControls() {
    if (Hints != nullptr) return;
    Hints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                            0, Handle, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(Hints, TTM_SETMAXTIPWIDTH, 0, Scaled(400));
    for (const auto& [control, text] : PendingHints) {
        const std::wstring hint = Wide(text);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = Handle;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = const_cast<wchar_t*>(hint.c_str());
        SendMessageW(Hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    PendingHints.clear();
    // Text composed by an input method would reach an edit without WM_CHAR
    // and pass the typing rule by; these edits take plain keys.
    for (HWND edit : Edits) ImmAssociateContextEx(edit, nullptr, 0);
}

void TMainForm::CreateControl(const TMainControl& control) {
    const auto& layout = MainFormLayout;
    const int left = layout.ToolBar.Left;
    const int top = layout.ToolBar.Top;
    const TRectPx group = layout.GroupBox1;
    const TAccessibleText accessible = MainControlAccessible(control.Kind, control.Field);
    switch (control.Kind) {
        case TControlKind::CarList:
            CarNameBox = AddControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP | WS_DISABLED,
                                    CarNameBoxId, left + layout.CarNameBox.Left, top + layout.CarNameBox.Top,
                                    layout.CarNameBox.Width, DroppedListHeight);
            Describe(CarNameBox, accessible);
            SetWindowSubclass(CarNameBox, &CarListProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
            return;
        case TControlKind::SaveButton:
        case TControlKind::CopyButton: {
            const bool save = control.Kind == TControlKind::SaveButton;
            const TRectPx place = save ? layout.SaveButton : layout.CopyButton;
            HWND button = AddControl(WC_BUTTONW, Wide(accessible.Name), BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED,
                                     save ? SaveButtonId : CopyButtonId, left + place.Left, top + place.Top,
                                     place.Width, place.Height);
            Describe(button, accessible);
            (save ? SaveButton : CopyButton) = button;
            return;
        }
        case TControlKind::Field: break;
    }
    const int field = control.Field;
    if (field >= ValueFieldCount) {
        const TRectPx place = FlagFieldLayouts[static_cast<std::size_t>(field - ValueFieldCount)].Place;
        HWND box = AddControl(WC_BUTTONW, Wide(accessible.Name), BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP | WS_DISABLED,
                              field == RWDField ? CheckBoxRWDonoffId : CheckBoxFWDonoffId, group.Left + place.Left,
                              group.Top + place.Top, place.Width, place.Height, true);
        Describe(box, accessible, ROLE_SYSTEM_CHECKBUTTON);
        (field == RWDField ? CheckBoxRWDonoff : CheckBoxFWDonoff) = box;
        return;
    }
    const TValueFieldLayout& row = ValueFieldLayouts[static_cast<std::size_t>(field)];
    // The caption is made just before its edit: Windows' standard object names an edit by it.
    const std::wstring caption = Wide(accessible.Name);
    const int width = CaptionWidth(row.Label, TextWidth(Font.Bold, caption) + 2, ValueCaptionLimit(field));
    HWND label = AddControl(WC_STATICW, caption, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_NOTIFY,
                            FirstLabelId + field, group.Left + row.Label.Left, group.Top + row.Label.Top, width,
                            row.Label.Height, true);
    PendingHints.emplace_back(label, ValueLabelHints[static_cast<std::size_t>(field)]);
    Labels[static_cast<std::size_t>(field)] = label;
    HWND edit = AddControl(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED, FirstEditId + field,
                           group.Left + row.Edit.Left, group.Top + row.Edit.Top, row.Edit.Width, row.Edit.Height, false,
                           WS_EX_CLIENTEDGE);
    SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(row.MaxLength), 0);
    SetWindowSubclass(edit, &EditProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    Describe(edit, accessible);
    Edits[static_cast<std::size_t>(field)] = edit;
}

void TMainForm::Show() {
    ShowWindow(Handle, SW_SHOW);
    SetForegroundWindow(Handle);
    // The hints and the input-method setting follow once the window is on
    // the screen; the message comes before any input.
    PostMessageW(Handle, FinishMessage, 0, 0);
}

HWND TMainForm::FieldControl(int field) const {
    if (field == RWDField) return CheckBoxRWDonoff;
    if (field == FWDField) return CheckBoxFWDonoff;
    return Edits[static_cast<std::size_t>(field)];
}

void TMainForm::SetCarList(const std::vector<std::string>& texts) {
    SendMessageW(CarNameBox, WM_SETREDRAW, FALSE, 0);
    SendMessageW(CarNameBox, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : texts)
        SendMessageW(CarNameBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
    SendMessageW(CarNameBox, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(CarNameBox, nullptr, TRUE);
}

void TMainForm::SelectCar(int index) { SendMessageW(CarNameBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TMainForm::SetFieldText(int field, const std::string& text, int maxLength) {
    HWND edit = Edits[static_cast<std::size_t>(field)];
    SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength), 0);
    SetWindowTextW(edit, Wide(text).c_str());
    // A text wider than the edit is read from its start.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

std::string TMainForm::FieldText(int field) const { return WindowText(Edits[static_cast<std::size_t>(field)]); }

void TMainForm::SetChecked(int field, bool checked) {
    SendMessageW(FieldControl(field), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TMainForm::Checked(int field) const {
    return SendMessageW(FieldControl(field), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TMainForm::EnableEditing(bool enabled) {
    for (const TMainControl& control : MainTabOrder()) EnableWindow(Control(control), enabled);
}

void TMainForm::FocusControl(const TMainControl& control) {
    SendMessageW(Handle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(control)), TRUE);
}

HWND TMainForm::Control(const TMainControl& control) const {
    switch (control.Kind) {
        case TControlKind::CarList: return CarNameBox;
        case TControlKind::SaveButton: return SaveButton;
        case TControlKind::CopyButton: return CopyButton;
        case TControlKind::Field: break;
    }
    return FieldControl(control.Field);
}

std::optional<std::string> TMainForm::AskFileName(const std::string& offered) {
    // The core's file layer takes names as UTF-8 and opens them with the
    // wide calls, as it does for the command-line tool.
    const std::optional<std::wstring> name = ExecuteOpenDialog(Wide(offered));
    if (!name) return std::nullopt;
    return Narrow(*name);
}

std::optional<std::wstring> TMainForm::ExecuteOpenDialog(const std::wstring& offered) {
    std::wstring filter;
    for (const TFileFilter& choice : OpenDialogFilters) {
        filter += Wide(choice.Name);
        filter += L'\0';
        filter += Wide(choice.Pattern);
        filter += L'\0';
    }
    const std::wstring title = Wide(OpenDialogTitle);
    // Room for a long path (up to 32767 characters).
    std::wstring name = offered;
    name.resize(32768, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Handle;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.c_str();
    // Any name may be given: a file that does not exist is reported by the load.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOTESTFILECREATE | OFN_LONGNAMES;
    // The dialog's library brings the shell's with it: it is loaded when the
    // dialog is first asked for, not at the start.
    using TGetOpenFileName = BOOL(WINAPI*)(OPENFILENAMEW*);
    static const auto getOpenFileName = reinterpret_cast<TGetOpenFileName>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"comdlg32.dll"), "GetOpenFileNameW")));
    if (getOpenFileName == nullptr) throw std::runtime_error("The open dialog of Windows is missing");
    const TModalScope others(Handle);
    if (!getOpenFileName(&dialog)) return std::nullopt;
    name.resize(name.find(L'\0'));
    return name;
}

std::vector<std::string> TMainForm::DroppedFiles(HDROP drop) {
    // The shell's library is loaded at the first drop, not at the start.
    using TDragQueryFile = UINT(WINAPI*)(HDROP, UINT, wchar_t*, UINT);
    using TDragFinish = void(WINAPI*)(HDROP);
    static const HMODULE shell = LoadLibraryW(L"shell32.dll");
    static const auto dragQueryFile =
        reinterpret_cast<TDragQueryFile>(reinterpret_cast<void*>(GetProcAddress(shell, "DragQueryFileW")));
    static const auto dragFinish =
        reinterpret_cast<TDragFinish>(reinterpret_cast<void*>(GetProcAddress(shell, "DragFinish")));
    std::vector<std::string> paths;
    if (dragQueryFile == nullptr || dragFinish == nullptr) return paths;
    const UINT count = dragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(dragQueryFile(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(dragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size())));
        paths.push_back(Narrow(name));
    }
    dragFinish(drop);
    return paths;
}

std::optional<TCopyChoice> TMainForm::AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice& start,
                                                  const TCopyChoiceCheck& check) {
    return CopyForm().Ask(cars, start, check);
}

HWND TMainForm::Owner(TFormWindow owner) const {
    // A message owned by the window the user is in disables that window
    // alone while it is open, and gives it back its input when it closes.
    if (owner == TFormWindow::Copy && Copy) return Copy->Handle;
    return Handle;
}

void TMainForm::ShowMessage(TFormWindow owner, const std::string& text) {
    const TModalScope others(Owner(owner));
    MessageBoxW(Owner(owner), Wide(text).c_str(), Wide(ApplicationTitle).c_str(), MB_OK);
}

void TMainForm::ShowError(TFormWindow owner, const std::string& text) {
    const TModalScope others(Owner(owner));
    MessageBoxW(Owner(owner), Wide(text).c_str(), Wide(ApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
}

bool TMainForm::AskYesNo(TFormWindow owner, const std::string& question) {
    TConfirmForm confirm(Owner(owner), question);
    return confirm.Ask();
}

void TMainForm::ShowAbout() { AboutForm().Show(); }

void TMainForm::Close() {
    if (Handle != nullptr) PostMessageW(Handle, WM_CLOSE, 0, 0);
}

void TMainForm::WatchFile(const std::string& path) {
    Watched.Watch(path);
    if (Watched.Watching())
        SetTimer(Handle, WatchTimer, WatchPeriod, nullptr);
    else
        KillTimer(Handle, WatchTimer);
}

void TMainForm::ShowWaiting(bool waiting) {
    if (!waiting) {
        if (CursorBeforeWait) SetCursor(*CursorBeforeWait);
        CursorBeforeWait.reset();
        return;
    }
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (!CursorBeforeWait) CursorBeforeWait = before;
    // The windows are painted where Windows asks for it; keys and clicks
    // stay queued for when the wait is over.
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
}

void TMainForm::Command(int id, int notification) {
    if (Form == nullptr) return;
    switch (id) {
        case OpenMenu: Form->OpenMenuClick(); break;
        case ExitMenu: Form->ExitMenuClick(); break;
        case AboutMenu: Form->AboutMenuClick(); break;
        case CarNameBoxId:
            if (notification == CBN_SELCHANGE)
                Form->CarNameBoxClick(static_cast<int>(SendMessageW(CarNameBox, CB_GETCURSEL, 0, 0)));
            break;
        case SaveButtonId:
            if (notification == BN_CLICKED) Form->SaveButtonClick();
            break;
        case CopyButtonId:
            if (notification == BN_CLICKED) Form->CopyButtonClick();
            break;
        default: break;
    }
}

std::optional<LRESULT> TMainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CLOSE:
            if (Form == nullptr || Form->CloseRequested()) DestroyWindow(Handle);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(Handle, ActivatedMessage, 0, 0);
            // The dialog manager gives the focus back to the control that had it.
            return std::nullopt;
        case ActivatedMessage:
            if (Form != nullptr) Form->WindowActivated();
            return 0;
        case WM_TIMER:
            if (wParam != WatchTimer) return std::nullopt;
            if (Watched.Changed() && Form != nullptr) Form->FileChanged();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case FinishMessage:
            FinishControls();
            return 0;
        case WM_DROPFILES:
            Form->FilesDropped(DroppedFiles(reinterpret_cast<HDROP>(wParam)));
            return 0;
        default: return TDialogWindow::OnMessage(message, wParam, lParam);
    }
}

LRESULT CALLBACK TMainForm::EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data) {
    auto* form = reinterpret_cast<TMainForm*>(data);
    switch (message) {
        case WM_CHAR: {
            // Control characters other than backspace type nothing: the edit
            // takes them as commands (copy, paste, undo).
            const auto character = static_cast<char32_t>(wParam);
            // Ctrl+A selects the whole text, as in the Qt window: not every
            // edit control of Windows takes it.
            if (character == 0x01) {
                SendMessageW(edit, EM_SETSEL, 0, -1);
                return 0;
            }
            const bool types = character >= 0x20 || character == 0x08;
            if (types && form->Form != nullptr && !form->Form->EditKeyPress(character)) return 0;
            break;
        }
        case WM_KILLFOCUS: {
            // An edit that is left shows its text from the first character.
            const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
            SendMessageW(edit, EM_SETSEL, 0, 0);
            SendMessageW(edit, EM_SCROLLCARET, 0, 0);
            return result;
        }
        case WM_NCDESTROY: RemoveWindowSubclass(edit, &EditProcedure, id); break;
        default: break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CALLBACK TMainForm::CarListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR data) {
    auto* form = reinterpret_cast<TMainForm*>(data);
    switch (message) {
        case WM_MOUSEWHEEL:
            if (GetFocus() != list) return 0;
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const bool repeat = (lParam & (1 << 30)) != 0;
            // Shift+F10 asks for the context menu instead.
            const bool alone = (wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0) || wParam == VK_MENU;
            if (!(repeat && wParam == form->MenuKey)) form->MenuKey = alone ? wParam : 0;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (wParam == form->MenuKey && form->MenuKey != 0) {
                form->MenuKey = 0;
                SendMessageW(GetAncestor(list, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
                return 0;
            }
            form->MenuKey = 0;
            break;
        case WM_NCDESTROY: RemoveWindowSubclass(list, &CarListProcedure, id); break;
        default: break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace ombrelux
