#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormFont.h"
#include "form/FormPlacement.h"

namespace ombrelux {

// A window laid out in pixels at 96 dpi and shown at the DPI of its monitor:
// every place is scaled by MulDiv(pixels, dpi, 96), again when the window
// moves to a monitor of another DPI. Its class takes the dialog manager's
// default handling (DefDlgProc): Tab and the arrows between controls, the
// default button on Enter, IDCANCEL on Escape and on the close box, and the
// focus kept while the window is inactive.
class TDialogWindow {
public:
    TDialogWindow() = default;
    TDialogWindow(const TDialogWindow&) = delete;
    TDialogWindow& operator=(const TDialogWindow&) = delete;
    virtual ~TDialogWindow();

    HWND Handle = nullptr;

    int Dpi() const { return CurrentDpi; }
    int Scaled(int pixels) const { return MulDiv(pixels, CurrentDpi, 96); }
    // The window's place on the screen, its frame included.
    RECT WindowRect() const;

    // Shows the window over its owner (disabled meanwhile), gives `focus` the
    // focus and handles messages until EndModal; hides it then.
    void ShowModal(HWND focus);
    void EndModal() { ModalDone = true; }

    // The window procedure of the forms' class.
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Makes the hidden window with a client area of width x height (96-dpi
    // pixels) centred on the primary monitor's work area.
    void CreateForm(std::wstring_view caption, DWORD style, DWORD extendedStyle, HWND owner, HMENU menu, int width,
                    int height);
    // Sets the client area to width x height (96-dpi pixels), the frame
    // around it.
    void ResizeClient(int width, int height);
    // A child control at a place in 96-dpi pixels, in the form's font.
    HWND AddControl(const wchar_t* className, std::wstring_view text, DWORD style, int id, int left, int top,
                    int width, int height, bool bold = false, DWORD extendedStyle = 0);
    // Puts the window, its frame included, centred on `area` (screen
    // pixels) inside the work area of its monitor (CentredPlace).
    void CentreOn(const RECT& area);
    // Centres the window over its owner at its first showing; later
    // showings find it where the user left it.
    void CentreOnOwnerOnce();
    // The work area of the monitor that holds `window` (the primary one
    // without a window).
    static RECT WorkArea(HWND window);
    // The size of `text` in `font`, in 96-dpi pixels.
    TSizePx TextSize(HFONT font, std::wstring_view text) const;
    int TextWidth(HFONT font, std::wstring_view text) const { return TextSize(font, text).Width; }

    // The window's own handling; nothing means the dialog manager's.
    virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    TFormFont Font;

private:
    struct TControl {
        HWND Handle;
        RECT Place;  // 96-dpi pixels: left, top, right, bottom
        bool Bold;
    };
    void ApplyDpi(int dpi);

    std::vector<TControl> Controls;
    DWORD Style = 0;
    DWORD ExtendedStyle = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int CurrentDpi = 96;
    TDialogPlacement Placement;
    bool ModalDone = false;
    mutable HDC Measuring = nullptr;
};

// While it lives, the shown windows of the program but `owner` and `modal`
// take no input, as under any modal window of the program; the modal window
// itself disables its owner.
class TModalScope {
public:
    explicit TModalScope(HWND owner, HWND modal = nullptr);
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

private:
    std::vector<HWND> Disabled;
};

// The DPI of `window`'s monitor (96 without per-monitor support).
int WindowDpi(HWND window);

// Hands on one message as every loop of the program does: keys for a form
// go through its dialog manager first.
void Dispatch(MSG& message);
// The application's message loop until WM_QUIT, through Dispatch. Gives
// WM_QUIT's exit code.
int RunMessageLoop();

// UTF-8 of the program to the UTF-16 of the Windows API and back.
std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The text of a window, such as an edit's, as UTF-8.
std::string WindowText(HWND window);

// What screen readers read of `window` through MSAA (AccessibleText.cpp): `name`, `description` (none when empty)
// and `role` (unless 0; ROLE_SYSTEM_CHECKBUTTON tells the checked state too); the rest is the system's.
void SetAccessibleText(HWND window, std::string_view name, std::string_view description, long role = 0);

}  // namespace ombrelux
