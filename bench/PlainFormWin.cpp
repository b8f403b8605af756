// The floor of bench/windows-startup.sh: the window of BaselineWindowWin.h
// (the editor's menu, frame, client area and title) holding the controls of the
// editor's main window made plainly, each with CreateWindowExW and the default
// GUI font: the car list, the two buttons, the group box, a static label and
// an edit for each of the 24 values and the two drive flags' check boxes. The
// places are the editor's (form/FormLayout.h, form/FieldLayout.h) at 96 dpi,
// the captions its own (data/FieldCaptions.h). Built the way ombrelux.exe is
// (MinGW-w64, -static, -municode, stripped, its manifest); shown centred on
// the work area, it runs its message loop until it is closed.

#include <windows.h>

#include <string>
#include <string_view>

#include "BaselineWindowWin.h"
#include "data/FieldCaptions.h"
#include "form/FieldLayout.h"
#include "form/FormLayout.h"

namespace {

using ombrelux::TRectPx;

HWND Window;
HFONT Font;

std::wstring Wide(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

void Add(const wchar_t* className, const std::wstring& text, DWORD style, TRectPx place, DWORD extendedStyle = 0) {
    HWND control = CreateWindowExW(extendedStyle, className, text.c_str(), style | WS_CHILD | WS_VISIBLE, place.Left,
                                   place.Top, place.Width, place.Height, Window, nullptr, GetModuleHandleW(nullptr),
                                   nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
}

// A place inside the value group box, as one of the client area.
TRectPx InGroup(TRectPx place) {
    const TRectPx group = ombrelux::MainFormLayout.GroupBox1;
    return {group.Left + place.Left, group.Top + place.Top, place.Width, place.Height};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace ombrelux;

    const auto& layout = MainFormLayout;
    Window = MakeBaselineWindow(instance, layout.Client.Width, layout.Client.Height);
    Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    // The controls start disabled, as the editor's do while it holds no file;
    // the group box and the labels stay enabled, as in the editor.
    TRectPx carList = layout.CarNameBox;
    // A drop-down list's height is that of its field and its list together:
    // eight lines, as in the editor.
    carList.Height = 8 * 13 + 21;
    Add(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED, carList);
    Add(L"BUTTON", L"Ulo\u017e", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, layout.SaveButton);
    Add(L"BUTTON", L"Kop\u00edruj", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, layout.CopyButton);
    Add(L"BUTTON", L"", BS_GROUPBOX, layout.GroupBox1);
    for (int field = 0; field < ValueFieldCount; ++field) {
        const TValueFieldLayout& row = ValueFieldLayouts[static_cast<std::size_t>(field)];
        Add(L"STATIC", Wide(FieldCaption(field)), SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, InGroup(row.Label));
        Add(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED, InGroup(row.Edit), WS_EX_CLIENTEDGE);
    }
    for (int flag = 0; flag < FlagFieldCount; ++flag)
        Add(L"BUTTON", Wide(FieldCaption(ValueFieldCount + flag)),
            BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP | WS_DISABLED,
            InGroup(FlagFieldLayouts[static_cast<std::size_t>(flag)].Place));

    return ShowAndRun(Window);
}
