/*
 * Asks a yes/no question in a modal window sized around its wrapped text. The constructor first
 * makes the window at a provisional size, because measuring needs its font and DPI, then resizes
 * it and lays out the controls. Ask blocks in ShowModal until OnMessage turns a command into
 * Answer and calls EndModal.
 */
#include "ConfirmForm.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>

#include "form/FormTexts.h"

namespace ombrelux {

namespace {

// 96-dpi pixels, as the system's message boxes are laid out.
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int IconGap = 12;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 8;
constexpr int TextMaxWidth = 360;

}  // namespace

TConfirmForm::TConfirmForm(HWND owner, const std::string& question) {
    CreateForm(Wide(ConfirmFormTexts.Caption), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
               WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, nullptr, 200, 100);

    const std::wstring text = Wide(question);
    // The question's size: wrapped at words beyond TextMaxWidth.
    RECT bounds{0, 0, Scaled(TextMaxWidth), 0};
    HDC context = GetDC(Handle);
    HGDIOBJ previous = SelectObject(context, Font.Regular);
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(context, previous);
    ReleaseDC(Handle, context);
    // DrawTextW measured in device pixels, while AddControl expects 96-dpi ones: at 144 dpi, 300
    // measured pixels become 200, and 2 more leave room for rounding.
    const int textWidth = MulDiv(bounds.right, 96, Dpi()) + 2;
    const int textHeight = std::max(MulDiv(bounds.bottom, 96, Dpi()), 13);

    const int contentHeight = std::max(IconSize, textHeight);
    const int buttonsWidth = 2 * ButtonWidth + ButtonGap;
    // The wider row wins. A text 202 wide needs 12 + 32 + 12 + 202 + 12 = 270; for one 50 wide
    // (118) the buttons decide, with 12 + 158 + 12 = 182.
    const int width = std::max(Margin + IconSize + IconGap + textWidth + Margin, Margin + buttonsWidth + Margin);
    const int buttonsTop = Margin + contentHeight + Margin;
    const int height = buttonsTop + ButtonHeight + Margin;
    ResizeClient(width, height);

    Icon = AddControl(WC_STATICW, L"", SS_ICON, -1, Margin, Margin, IconSize, IconSize);
    SendMessageW(Icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
    // A text lower than the icon is centred beside it: height 13 in 32 starts at 12 + 9 = 21. A
    // higher one starts at the margin.
    Question = AddControl(WC_STATICW, text, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, -1, Margin + IconSize + IconGap,
                          Margin + (contentHeight - textHeight) / 2, textWidth, textHeight);
    const int buttonsLeft = (width - buttonsWidth) / 2;
    YesButton = AddControl(WC_BUTTONW, Wide(ConfirmFormTexts.YesButton), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDYES, buttonsLeft,
                           buttonsTop, ButtonWidth, ButtonHeight);
    NoButton = AddControl(WC_BUTTONW, Wide(ConfirmFormTexts.NoButton), BS_PUSHBUTTON | WS_TABSTOP, IDNO, buttonsLeft + ButtonWidth + ButtonGap,
                          buttonsTop, ButtonWidth, ButtonHeight);
    // BS_DEFPUSHBUTTON only marks the button; this tells the dialog manager which command Enter
    // stands for.
    SendMessageW(Handle, DM_SETDEFID, IDYES, 0);
    SetAccessibleText(Handle, ConfirmFormTexts.Caption, question, ROLE_SYSTEM_DIALOG);

    // CreateForm centred the provisional size, and ResizeClient keeps the top left corner, so the
    // window is centred again.
    CentreOn(WorkArea(owner));
}

bool TConfirmForm::Ask() {
    // Cleared first, so that a loop ended by WM_QUIT counts as No and an earlier Yes does not
    // linger.
    Answer = false;
    MessageBeep(MB_ICONQUESTION);
    ShowModal(YesButton);
    return Answer;
}

std::optional<LRESULT> TConfirmForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
            case IDYES:
            case IDOK:
                Answer = true;
                EndModal();
                return 0;
            case IDNO:
            case IDCANCEL:
                Answer = false;
                EndModal();
                return 0;
            default: break;
        }
    }
    return TDialogWindow::OnMessage(message, wParam, lParam);
}

}  // namespace ombrelux
