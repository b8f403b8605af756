#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "DialogWindow.h"
#include "form/EditorView.h"

namespace ombrelux {

// The copy dialog: the user picks the car whose record body is copied ("Z:")
// and the car that receives it ("Do:"). Modal over the main window; centred
// over it the first time, afterwards where it was left.
class TCopyForm : public TDialogWindow {
public:
    explicit TCopyForm(HWND owner);

    // Both lists filled with `cars` and set to `start`; each Copy is put to
    // `check`, and only an accepted pair closes the dialog. The accepted
    // pair, or nothing when the dialog was cancelled or closed.
    std::optional<TCopyChoice> Ask(const std::vector<std::string>& cars, const TCopyChoice& start,
                                   const TCopyChoiceCheck& check);

    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND FromBox = nullptr;
    HWND ToBox = nullptr;
    HWND CopyButton = nullptr;
    HWND CancelButton = nullptr;

    enum : int { FromBoxId = 101, ToBoxId, CopyButtonId, CancelButtonId };

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CopyButtonClick();
    void CancelButtonClick();

    const TCopyChoiceCheck* Check = nullptr;
    std::optional<TCopyChoice> Choice;
};

}  // namespace ombrelux
