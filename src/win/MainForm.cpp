#include "MainForm.h"

#include <commctrl.h>
#include <commdlg.h>
#include <imm.h>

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
#include "form/FormTexts.h"

namespace ombrelux {

namespace {

// The list of a drop-down list opens below its field; the height a combo box
// is given is that of field and list together.
constexpr int DroppedListHeight = 8 * 13 + 21;

}  // namespace

char LocaleDecimalSeparator() {
    wchar_t separator[8]{};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    // The length counts the closing null character.
    if (length == 2 && separator[0] > 0 && separator[0] < 0x80) return static_cast<char>(separator[0]);
    return '.';
}

TMainForm::TMainForm() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    CreateMenu();
    const auto& layout = MainFormLayout;
    // A tool window of fixed size, whose title bar has only the close box; it
    // has its own task-bar entry, as the program's one main window.
    CreateForm(Wide(MainFormTexts.Caption), WS_POPUP | WS_CAPTION | WS_SYSMENU,
               WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, nullptr, MainMenu, layout.Client.Width,
               layout.Client.Height);
    // The controls are made in the tab order: the dialog manager's Tab
    // follows the order in which they were made. They start disabled, as the
    // window holds no file yet.
    CreateToolBar();
    CreateValueGroup();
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

void TMainForm::AddHint(HWND control, std::string_view text) { PendingHints.emplace_back(control, text); }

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
    for (int field = 0; field < ValueFieldCount; ++field) {
        const std::wstring hint = Wide(ValueLabelHints[static_cast<std::size_t>(field)]);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = Handle;
        tool.uId = static_cast<UINT_PTR>(FirstLabelId + field);
        tool.rect = LabelRect(field);
        tool.lpszText = const_cast<wchar_t*>(hint.c_str());
        SendMessageW(Hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // Text composed by an input method would reach an edit without WM_CHAR
    // and pass the typing rule by; these edits take plain keys.
    for (HWND edit : Edits) ImmAssociateContextEx(edit, nullptr, 0);
}

void TMainForm::CreateToolBar() {
    const auto& layout = MainFormLayout;
    const int left = layout.ToolBar.Left;
    const int top = layout.ToolBar.Top;
    CarNameBox = AddControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP | WS_DISABLED,
                            CarNameBoxId,
                            left + layout.CarNameBox.Left, top + layout.CarNameBox.Top, layout.CarNameBox.Width,
                            DroppedListHeight);
    AddHint(CarNameBox, MainFormTexts.CarNameBoxHint);
    SetWindowSubclass(CarNameBox, &CarListProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    SaveButton = AddControl(WC_BUTTONW, Wide(MainFormTexts.SaveButton), BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED,
                            SaveButtonId,
                            left + layout.SaveButton.Left, top + layout.SaveButton.Top, layout.SaveButton.Width,
                            layout.SaveButton.Height);
    AddHint(SaveButton, MainFormTexts.SaveButtonHint);
    CopyButton = AddControl(WC_BUTTONW, Wide(MainFormTexts.CopyButton), BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED,
                            CopyButtonId,
                            left + layout.CopyButton.Left, top + layout.CopyButton.Top, layout.CopyButton.Width,
                            layout.CopyButton.Height);
    AddHint(CopyButton, MainFormTexts.CopyButtonHint);
}

void TMainForm::CreateValueGroup() {
    const TRectPx group = MainFormLayout.GroupBox1;
    GroupBox1 = AddControl(WC_BUTTONW, L"", BS_GROUPBOX, GroupBox1Id, group.Left, group.Top, group.Width, group.Height);

    // The group box's controls in its tab order: the check boxes hold 0 and
    // 1, the edits the rest.
    std::vector<std::pair<int, int>> order;  // tab order, catalogue position
    for (int field = 0; field < ValueFieldCount; ++field) order.emplace_back(ValueFieldLayouts[field].EditTabOrder, field);
    for (int flag = 0; flag < FlagFieldCount; ++flag)
        order.emplace_back(FlagFieldLayouts[static_cast<std::size_t>(flag)].TabOrder, ValueFieldCount + flag);
    std::sort(order.begin(), order.end());

    for (const auto& [tabOrder, field] : order) {
        if (field >= ValueFieldCount) {
            const TFlagFieldLayout& flag = FlagFieldLayouts[static_cast<std::size_t>(field - ValueFieldCount)];
            const TRectPx place = flag.Place;
            HWND box = AddControl(WC_BUTTONW, Wide(FieldCaption(field)), BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP | WS_DISABLED,
                                  field == RWDField ? CheckBoxRWDonoffId : CheckBoxFWDonoffId, group.Left + place.Left,
                                  group.Top + place.Top, place.Width, place.Height, true);
            AddHint(box, FlagHints[static_cast<std::size_t>(field - ValueFieldCount)]);
            (field == RWDField ? CheckBoxRWDonoff : CheckBoxFWDonoff) = box;
            continue;
        }
        const TValueFieldLayout& row = ValueFieldLayouts[field];
        HWND edit = AddControl(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED, FirstEditId + field,
                               group.Left + row.Edit.Left, group.Top + row.Edit.Top, row.Edit.Width, row.Edit.Height,
                               false, WS_EX_CLIENTEDGE);
        SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(row.MaxLength), 0);
        SetWindowSubclass(edit, &EditProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        AddHint(edit, ValueEditHints[static_cast<std::size_t>(field)]);
        Edits[static_cast<std::size_t>(field)] = edit;
    }

    for (int field = 0; field < ValueFieldCount; ++field) {
        const TValueFieldLayout& row = ValueFieldLayouts[field];
        std::wstring caption = Wide(FieldCaption(field));
        // A font wider than the one the places were drawn for may need more
        // room: the caption grows up to its edit and is never cut.
        const int room = row.Edit.Left - row.Label.Left - 2;
        const int width = std::max(row.Label.Width, std::min(TextWidth(Font.Bold, caption) + 2, room));
        const int left = group.Left + row.Label.Left;
        const int top = group.Top + row.Label.Top;
        LabelPlaces[static_cast<std::size_t>(field)] = {left, top, left + width, top + row.Label.Height};
        LabelCaptions[static_cast<std::size_t>(field)] = std::move(caption);
    }
}

RECT TMainForm::LabelRect(int field) const {
    const RECT& place = LabelPlaces[static_cast<std::size_t>(field)];
    return {Scaled(place.left), Scaled(place.top), Scaled(place.right), Scaled(place.bottom)};
}

void TMainForm::PaintLabels(HDC context) const {
    const HGDIOBJ previousFont = SelectObject(context, Font.Bold);
    const int previousMode = SetBkMode(context, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
    for (int field = 0; field < ValueFieldCount; ++field) {
        RECT place = LabelRect(field);
        const std::wstring& caption = LabelCaptions[static_cast<std::size_t>(field)];
        DrawTextW(context, caption.c_str(), static_cast<int>(caption.size()), &place,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SetTextColor(context, previousColour);
    SetBkMode(context, previousMode);
    SelectObject(context, previousFont);
}

void TMainForm::PlaceLabelHints() {
    if (Hints == nullptr) return;
    for (int field = 0; field < ValueFieldCount; ++field) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Handle;
        tool.uId = static_cast<UINT_PTR>(FirstLabelId + field);
        tool.rect = LabelRect(field);
        SendMessageW(Hints, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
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
    if (texts.empty() && SendMessageW(CarNameBox, CB_GETCOUNT, 0, 0) == 0) return;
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
    if (text.empty() && GetWindowTextLengthW(edit) == 0) return;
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
    // The controls are made disabled; a control already as asked is left,
    // which spares the start 29 round trips to the window system.
    const auto enable = [enabled](HWND control) {
        if ((IsWindowEnabled(control) != FALSE) != enabled) EnableWindow(control, enabled);
    };
    enable(SaveButton);
    enable(CopyButton);
    enable(CarNameBox);
    for (HWND edit : Edits) enable(edit);
    enable(CheckBoxRWDonoff);
    enable(CheckBoxFWDonoff);
}

std::optional<std::string> TMainForm::AskFileName() {
    // The core's file layer takes names as UTF-8 and opens them with the
    // wide calls, as it does for the command-line tool.
    const std::optional<std::wstring> name = ExecuteOpenDialog();
    if (!name) return std::nullopt;
    return Narrow(*name);
}

std::optional<std::wstring> TMainForm::ExecuteOpenDialog() {
    std::wstring filter;
    for (const TFileFilter& choice : OpenDialogFilters) {
        filter += Wide(choice.Name);
        filter += L'\0';
        filter += Wide(choice.Pattern);
        filter += L'\0';
    }
    const std::wstring title = Wide(OpenDialogTitle);
    // Room for a long path (up to 32767 characters).
    std::wstring name = OpenFileName;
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
    if (!getOpenFileName(&dialog)) return std::nullopt;
    name.resize(name.find(L'\0'));
    OpenFileName = name;
    return name;
}

std::optional<TCopyChoice> TMainForm::AskCopyCars(const std::vector<std::string>& cars, const TCopyChoiceCheck& check) {
    return CopyForm().Ask(cars, check);
}

void TMainForm::ShowMessage(const std::string& text) {
    MessageBoxW(Handle, Wide(text).c_str(), Wide(ApplicationTitle).c_str(), MB_OK);
}

void TMainForm::ShowError(const std::string& text) {
    MessageBoxW(Handle, Wide(text).c_str(), Wide(ApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
}

bool TMainForm::AskYesNo(const std::string& question) {
    TConfirmForm confirm(Handle, question);
    return confirm.Ask();
}

void TMainForm::ShowAbout() { AboutForm().Show(); }

void TMainForm::Close() { DestroyWindow(Handle); }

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
            DestroyWindow(Handle);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case FinishMessage:
            FinishControls();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC context = BeginPaint(Handle, &paint);
            PaintLabels(context);
            EndPaint(Handle, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintLabels(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_DPICHANGED: {
            const std::optional<LRESULT> result = TDialogWindow::OnMessage(message, wParam, lParam);
            PlaceLabelHints();
            return result;
        }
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
                                             DWORD_PTR) {
    if (message == WM_MOUSEWHEEL && GetFocus() != list) return 0;
    if (message == WM_NCDESTROY) RemoveWindowSubclass(list, &CarListProcedure, id);
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace ombrelux
