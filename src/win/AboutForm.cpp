/*
 * Builds the about box once as a hidden popup of its owner, each text sized to its measured
 * string, and from then on only shows and hides that same window.
 */
#include "AboutForm.h"

#include <commctrl.h>

#include "form/FormLayout.h"
#include "form/FormPlacement.h"
#include "form/FormTexts.h"

namespace ombrelux {

TAboutForm::TAboutForm(HWND owner) {
    const TAboutFormLayout& layout = AboutFormLayout;
    CreateForm(Wide(AboutFormTexts.Caption), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
               WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, nullptr, layout.Client.Width, layout.Client.Height);
    for (const TAboutTextLayout& row : layout.StaticTexts) {
        const std::wstring text = Wide(AboutFormTexts.StaticText(row.Number, TEdition::Windows));
        TSizePx size = TextSize(row.Bold ? Font.Bold : Font.Regular, text);
        // Widened before AboutTextPlace sees it, so the placement counts the extra pixels: a text
        // measured 100 wide is placed as 102.
        size.Width += 2;
        const TRectPx place = AboutTextPlace(row, size);
        // Row numbers start at 1, so row 1 goes to index 0.
        StaticTexts[static_cast<std::size_t>(row.Number - 1)] =
            AddControl(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, -1, place.Left, place.Top, place.Width, place.Height,
                       row.Bold);
    }
}

void TAboutForm::Show() {
    // Placed while still hidden at the first showing, so the box does not appear elsewhere and
    // jump.
    CentreOnOwnerOnce();
    ShowWindow(Handle, SW_SHOW);
    SetForegroundWindow(Handle);
    BringWindowToTop(Handle);
}

std::optional<LRESULT> TAboutForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Enter (IDOK) and Escape (IDCANCEL) close nothing.
            return 0;
        // Answered here because the system's default handling would destroy the window, and the
        // next Show needs Handle and its texts.
        case WM_CLOSE:
            ShowWindow(Handle, SW_HIDE);
            return 0;
        default: return TDialogWindow::OnMessage(message, wParam, lParam);
    }
}

}  // namespace ombrelux
