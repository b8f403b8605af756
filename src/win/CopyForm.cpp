/*
 * Lets the user pick two cars from lists and gives back the pair of indices that the caller's
 * check accepts. The controls are made once; each call of Ask refills the lists, lends the check
 * to the handlers through Check and blocks in ShowModal. Meanwhile OnMessage routes the buttons:
 * Copy ends the loop only when the check approves, Cancel ends it with Choice still empty.
 */
#include "CopyForm.h"

#include <commctrl.h>

#include <algorithm>

#include "form/FormLayout.h"
#include "form/FormPlacement.h"
#include "form/FormTexts.h"

namespace ombrelux {

namespace {

// A combo box's height takes in the list it drops, so these 125 pixels are not the height of the
// closed field.
constexpr int DroppedListHeight = 8 * 13 + 21;

}  // namespace

TCopyForm::TCopyForm(HWND owner) {
    const TCopyFormLayout& layout = CopyFormLayout;
    CreateForm(Wide(CopyFormTexts.Caption), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
               WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, nullptr, layout.Client.Width, layout.Client.Height);

    // Each label is made just before its list, which takes its name from it;
    // then the buttons. The labels take no focus.
    auto addLabel = [&](std::string_view caption, const TRectPx& place) {
        const std::wstring text = Wide(caption);
        // Measured in the bold font because AddControl's last argument gives the label that font;
        // the regular one would come out too narrow.
        const int width = CaptionWidth(place, TextWidth(Font.Bold, text) + 2, CopyCaptionLimit());
        return AddControl(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, -1, place.Left, place.Top, width, place.Height,
                          true);
    };
    Label1 = addLabel(CopyFormTexts.Label1, layout.Label1);
    FromBox = AddControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, FromBoxId,
                         layout.FromBox.Left, layout.FromBox.Top, layout.FromBox.Width, DroppedListHeight);
    SetAccessibleText(FromBox, CopyFormTexts.Label1, {});
    Label2 = addLabel(CopyFormTexts.Label2, layout.Label2);
    ToBox = AddControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ToBoxId, layout.ToBox.Left,
                       layout.ToBox.Top, layout.ToBox.Width, DroppedListHeight);
    SetAccessibleText(ToBox, CopyFormTexts.Label2, {});
    CopyButton = AddControl(WC_BUTTONW, Wide(CopyFormTexts.CopyButton), BS_PUSHBUTTON | WS_TABSTOP, CopyButtonId,
                            layout.CopyButton.Left, layout.CopyButton.Top, layout.CopyButton.Width,
                            layout.CopyButton.Height);
    CancelButton = AddControl(WC_BUTTONW, Wide(CopyFormTexts.CancelButton), BS_PUSHBUTTON | WS_TABSTOP,
                              CancelButtonId, layout.CancelButton.Left, layout.CancelButton.Top,
                              layout.CancelButton.Width, layout.CancelButton.Height);
}

std::optional<TCopyChoice> TCopyForm::Ask(const std::vector<std::string>& cars, const TCopyChoice& start,
                                          const TCopyChoiceCheck& check) {
    for (HWND list : {FromBox, ToBox}) {
        // The lists still hold the cars of an earlier call. They are not sorted (no CBS_SORT), so
        // an index in a list is also the index in `cars`.
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (const std::string& car : cars)
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(car).c_str()));
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(list == FromBox ? start.Source : start.Destination), 0);
    }
    CentreOnOwnerOnce();
    // Check points to the caller's object and is good only during this call, so it is cleared
    // after the loop. Choice is emptied so that a cancelled dialog does not give back the last
    // accepted pair.
    Check = &check;
    Choice.reset();
    ShowModal(FromBox);
    Check = nullptr;
    return Choice;
}

void TCopyForm::CopyButtonClick() {
    // A list without a selection gives CB_ERR (-1), which goes to the check as it is.
    const TCopyChoice choice{static_cast<int>(SendMessageW(FromBox, CB_GETCURSEL, 0, 0)),
                             static_cast<int>(SendMessageW(ToBox, CB_GETCURSEL, 0, 0))};
    if (Check != nullptr && (*Check)(choice)) {
        Choice = choice;
        EndModal();
    }
}

void TCopyForm::CancelButtonClick() { EndModal(); }

std::optional<LRESULT> TCopyForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The low word is the control, the high word its notification. The lists send WM_COMMAND
        // too, so the buttons are tested for BN_CLICKED. Every command is answered here, so IDOK,
        // sent for Enter when there is no default button, does nothing.
        const int id = LOWORD(wParam);
        const int notification = HIWORD(wParam);
        if (id == CopyButtonId && notification == BN_CLICKED) CopyButtonClick();
        // Escape and the close box cancel, as the Cancel button does.
        if ((id == CancelButtonId && notification == BN_CLICKED) || id == IDCANCEL) CancelButtonClick();
        return 0;
    }
    return TDialogWindow::OnMessage(message, wParam, lParam);
}

}  // namespace ombrelux
