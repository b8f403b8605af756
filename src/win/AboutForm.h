#pragma once

#include <windows.h>

#include <array>

#include "DialogWindow.h"

namespace ombrelux {

// The about box: the program's name, its version and the credits in nine
// static texts. Modeless, in front of the main window; centred over it the
// first time, afterwards where it was left. Enter and Escape do nothing; the
// close box hides it for the next showing.
class TAboutForm : public TDialogWindow {
public:
    explicit TAboutForm(HWND owner);

    // Makes it visible and brings it to the front: there is never a second one.
    void Show();

    // StaticText1 to StaticText9.
    std::array<HWND, 9> StaticTexts{};

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace ombrelux
