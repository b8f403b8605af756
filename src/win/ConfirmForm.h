#pragma once

#include <windows.h>

#include <string>

#include "DialogWindow.h"

namespace ombrelux {

// The backup question: a modal dialog centred on the screen, captioned
// "Confirm", with the question icon, the question and the buttons Yes
// (default: Enter) and No (Escape and the close box answer No too). A
// message box of the system cannot give Escape to No, so it is our own.
class TConfirmForm : public TDialogWindow {
public:
    TConfirmForm(HWND owner, const std::string& question);

    // Shows the question and waits for the answer: true for Yes.
    bool Ask();

    HWND Icon = nullptr;
    HWND Question = nullptr;
    HWND YesButton = nullptr;
    HWND NoButton = nullptr;

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Answer = false;
};

}  // namespace ombrelux
