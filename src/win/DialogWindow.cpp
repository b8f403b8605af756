/*
 * Gives forms a window laid out in 96-dpi pixels, a modal loop and the route of messages to their
 * handlers. CreateForm comes first: it passes the form's address to WindowProcedure, which keeps
 * it in the window's user data and, once Handle is set, offers messages to OnMessage; DefDlgProcW
 * takes what that leaves. The main loop and the modal ones share Dispatch, so dialog keys work in
 * both. Whichever of form and window goes first cuts the link between them.
 */
#include "DialogWindow.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "Resources.h"
#include "form/EditorForm.h"
#include "form/FormTexts.h"
#include "platform/WideText.h"

namespace ombrelux {

namespace {

constexpr const wchar_t* FormClassName = L"OmbreluxForm";

// Windows 10 (1607) and later scale each monitor by its own DPI; the calls
// are looked up so that the program still starts on an earlier Windows.
template <typename Function>
Function UserCall(const char* name) {
    // Null when this Windows lacks the function; both users test for that and fall back to the
    // older call.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Takes device pixels. The frame grows outwards from 0,0, so left and top may turn negative and
// callers use differences: a 200 x 100 client with a frame of 3 and a caption of 22 gives -3, -25,
// 203, 103, a window of 206 x 128.
RECT FrameFor(int width, int height, DWORD style, DWORD extendedStyle, bool menu, int dpi) {
    RECT rect{0, 0, width, height};
    static const auto adjust = UserCall<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    if (adjust != nullptr)
        adjust(&rect, style, menu, extendedStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&rect, style, menu, extendedStyle);
    return rect;
}

void RegisterFormClass() {
    // The static's initialiser runs once, at the first form. Its result is not tested, as without
    // the class CreateWindowExW fails and CreateForm throws.
    static const bool registered = [] {
        WNDCLASSEXW formClass{};
        formClass.cbSize = sizeof formClass;
        formClass.lpfnWndProc = &TDialogWindow::WindowProcedure;
        // DefDlgProcW keeps its own state in these extra bytes, and DWLP_MSGRESULT lies there too.
        formClass.cbWndExtra = DLGWINDOWEXTRA;
        formClass.hInstance = GetModuleHandleW(nullptr);
        formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        formClass.lpszClassName = FormClassName;
        formClass.hIcon = static_cast<HICON>(LoadImageW(formClass.hInstance, MAKEINTRESOURCEW(IDI_OMBRELUX), IMAGE_ICON,
                                                        0, 0, LR_DEFAULTSIZE | LR_SHARED));
        formClass.hIconSm = static_cast<HICON>(LoadImageW(formClass.hInstance, MAKEINTRESOURCEW(IDI_OMBRELUX),
                                                          IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                          GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        return RegisterClassExW(&formClass) != 0;
    }();
    static_cast<void>(registered);
}

TDialogWindow* FormOf(HWND window) {
    return reinterpret_cast<TDialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The form whose dialog manager sees `message` first: that of the top-level
// window it is for, when that is one of ours.
HWND DialogFor(const MSG& message) {
    if (message.hwnd == nullptr) return nullptr;
    // GA_ROOT climbs parents but not owners, so a key pressed in a control leads to its own form,
    // not to the window that owns the form.
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    wchar_t className[32]{};
    if (root == nullptr || GetClassNameW(root, className, 32) == 0 || std::wstring_view(className) != FormClassName)
        return nullptr;
    return root;
}

// What escapes a handler is shown in the error display and goes no further:
// it must not unwind through the frames of the Windows API that called the
// window procedure.
void ShowEscaped(HWND owner) {
    // Must be called inside a catch block, as only there current_exception has the exception to
    // show.
    const std::string text = ErrorDisplayText(ErrorMessage(std::current_exception()));
    MessageBoxW(owner, Wide(text).c_str(), Wide(ApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
}

TRectPx Px(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

}  // namespace

std::wstring Wide(std::string_view utf8) { return WideText(utf8); }

std::string Narrow(std::wstring_view wide) { return Utf8Text(wide); }

std::string WindowText(HWND window) {
    // One character more than the length, for the closing null that GetWindowTextW writes; the
    // resize then cuts the text to the count really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

int WindowDpi(HWND window) {
    static const auto getDpi = UserCall<TGetDpiForWindow>("GetDpiForWindow");
    // The window's own DPI comes first. Without the function, without a window, or when it answers
    // 0, the screen's value serves, and 96 after that.
    if (getDpi != nullptr && window != nullptr) {
        const UINT dpi = getDpi(window);
        if (dpi != 0) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

void Dispatch(MSG& message) {
    HWND dialog = DialogFor(message);
    // IsDialogMessageW translates and dispatches what it takes, so going on would handle the
    // message twice.
    if (dialog != nullptr && IsDialogMessageW(dialog, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop() {
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; the test for more than 0 ends the loop on
    // both.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
    return static_cast<int>(message.wParam);
}

TDialogWindow::~TDialogWindow() {
    if (Measuring != nullptr) DeleteDC(Measuring);
    if (Handle != nullptr) {
        // DestroyWindow sends messages at once, while the derived part of the form is already
        // gone; with the link cut they go to DefDlgProcW.
        SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
    }
}

void TDialogWindow::CreateForm(std::wstring_view caption, DWORD style, DWORD extendedStyle, HWND owner, HMENU menu,
                               int width, int height) {
    RegisterFormClass();
    Style = style;
    ExtendedStyle = extendedStyle;
    const RECT work = WorkArea(owner);
    const std::wstring text(caption);
    // Made without a size, because the DPI is known only once the window is on a monitor; the font
    // and the size follow from it in that order. Messages sent during this call find Handle still
    // null and get the default handling.
    Handle = CreateWindowExW(extendedStyle, FormClassName, text.c_str(), style, (work.left + work.right) / 2,
                             (work.top + work.bottom) / 2, 0, 0, owner, menu, GetModuleHandleW(nullptr), this);
    if (Handle == nullptr) throw std::runtime_error("The window cannot be made");
    CurrentDpi = WindowDpi(Handle);
    Font.Create(CurrentDpi);
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font.Regular), FALSE);
    ResizeClient(width, height);
    CentreOn(work);
}

void TDialogWindow::ResizeClient(int width, int height) {
    ClientWidth = width;
    ClientHeight = height;
    // The client size is scaled before the frame is added, since the frame already comes in device
    // pixels.
    const RECT frame =
        FrameFor(Scaled(width), Scaled(height), Style, ExtendedStyle, GetMenu(Handle) != nullptr, CurrentDpi);
    SetWindowPos(Handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TDialogWindow::WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HMONITOR handle = window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                                        : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (GetMonitorInfoW(handle, &monitor)) return monitor.rcWork;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

TSizePx TDialogWindow::TextSize(HFONT font, std::wstring_view text) const {
    // One memory context serves every measuring: a window's own context
    // costs a round trip to the window system each time.
    if (Measuring == nullptr) Measuring = CreateCompatibleDC(nullptr);
    // The font is selected out again after measuring: GDI does not delete a font still selected
    // into a context, and Font.Create deletes the old ones.
    HGDIOBJ previous = SelectObject(Measuring, font);
    SIZE size{};
    GetTextExtentPoint32W(Measuring, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(Measuring, previous);
    // The font is made for CurrentDpi, so the measure is in device pixels: 150 at 144 dpi gives
    // 100.
    return {MulDiv(size.cx, 96, CurrentDpi), MulDiv(size.cy, 96, CurrentDpi)};
}

HWND TDialogWindow::AddControl(const wchar_t* className, std::wstring_view text, DWORD style, int id, int left,
                               int top, int width, int height, bool bold, DWORD extendedStyle) {
    const std::wstring caption(text);
    // For a child window the menu argument carries the control's id.
    HWND control = CreateWindowExW(extendedStyle, className, caption.c_str(), style | WS_CHILD | WS_VISIBLE,
                                   Scaled(left), Scaled(top), Scaled(width), Scaled(height), Handle,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    if (control == nullptr) throw std::runtime_error("A control of the window cannot be made");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? Font.Bold : Font.Regular), FALSE);
    // The unscaled place is kept, so that each change of DPI starts from it and roundings do not
    // add up.
    Controls.push_back({control, {left, top, left + width, top + height}, bold});
    return control;
}

RECT TDialogWindow::WindowRect() const {
    RECT rect{};
    GetWindowRect(Handle, &rect);
    return rect;
}

void TDialogWindow::CentreOn(const RECT& area) {
    // Uses the window's present size, so ResizeClient has to come before it.
    const TRectPx window = Px(WindowRect());
    const TRectPx place = CentredPlace({window.Width, window.Height}, Px(area), Px(WorkArea(Handle)));
    SetWindowPos(Handle, nullptr, place.Left, place.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TDialogWindow::CentreOnOwnerOnce() {
    HWND owner = GetWindow(Handle, GW_OWNER);
    RECT over{};
    if (owner != nullptr) GetWindowRect(owner, &over);
    const TRectPx window = Px(WindowRect());
    // No place means that the window stays where it is.
    if (const std::optional<TRectPx> place =
            Placement.PlaceForShowing({window.Width, window.Height}, Px(over), Px(WorkArea(Handle))))
        SetWindowPos(Handle, nullptr, place->Left, place->Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TDialogWindow::ApplyDpi(int dpi) {
    CurrentDpi = dpi;
    // This deletes the fonts the controls still hold, so each must be given its new one before it
    // paints again.
    Font.Create(dpi);
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font.Regular), FALSE);
    for (const TControl& control : Controls) {
        SendMessageW(control.Handle, WM_SETFONT, reinterpret_cast<WPARAM>(control.Bold ? Font.Bold : Font.Regular),
                     FALSE);
        // A left edge of 56 goes to 84 at 144 dpi and back to exactly 56 at 96. The form's own
        // size is left to the caller.
        SetWindowPos(control.Handle, nullptr, Scaled(control.Place.left), Scaled(control.Place.top),
                     Scaled(control.Place.right - control.Place.left), Scaled(control.Place.bottom - control.Place.top),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(Handle, nullptr, TRUE);
}

TModalScope::TModalScope(HWND owner, HWND modal) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM scope) -> BOOL {
            // A window already disabled, as by an outer modal scope, is not recorded, so the
            // destructor does not enable it too early.
            if (IsWindowVisible(window) && IsWindowEnabled(window)) {
                EnableWindow(window, FALSE);
                reinterpret_cast<TModalScope*>(scope)->Disabled.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    // These two get back the state they had and leave the list, so the destructor does not touch
    // them.
    for (HWND kept : {owner, modal}) {
        const auto found = std::find(Disabled.begin(), Disabled.end(), kept);
        if (kept == nullptr || found == Disabled.end()) continue;
        EnableWindow(kept, TRUE);
        Disabled.erase(found);
    }
}

TModalScope::~TModalScope() {
    for (HWND window : Disabled) EnableWindow(window, TRUE);
}

void TDialogWindow::ShowModal(HWND focus) {
    ModalDone = false;
    HWND owner = GetWindow(Handle, GW_OWNER);
    std::optional<TModalScope> others(std::in_place, owner, Handle);
    // Read after the scope has restored the owner's state: an owner disabled beforehand stays
    // disabled at the end.
    const bool ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerEnabled) EnableWindow(owner, FALSE);
    ShowWindow(Handle, SW_SHOW);
    SetForegroundWindow(Handle);
    // Unlike SetFocus, this message lets the dialog manager move the default button's mark along
    // with the focus.
    if (focus != nullptr) SendMessageW(Handle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
    MSG message;
    // EndModal only sets the flag, so the message being handled is finished before the loop ends.
    while (!ModalDone) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT has left the queue by now; posting it again ends the loop around this one
            // too, with the same exit code.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        Dispatch(message);
    }
    // The owner is enabled before the window goes, so that it is the one
    // Windows activates next.
    others.reset();
    if (ownerEnabled) EnableWindow(owner, TRUE);
    // Handle is null when the window was destroyed during the loop.
    if (Handle != nullptr) ShowWindow(Handle, SW_HIDE);
}

std::optional<LRESULT> TDialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DPICHANGED) {
        // Windows suggests a frame for the new DPI; ApplyDpi sees to the fonts and controls, and
        // the window itself takes that frame here.
        const auto& suggested = *reinterpret_cast<const RECT*>(lParam);
        ApplyDpi(LOWORD(wParam));
        SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    return std::nullopt;
}

LRESULT CALLBACK TDialogWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    TDialogWindow* form = FormOf(window);
    // The last message of a window. The form may outlive it, and a null Handle tells the
    // destructor that nothing is left to destroy.
    if (form != nullptr && message == WM_NCDESTROY) {
        form->Handle = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form = nullptr;
    }
    if (form != nullptr && form->Handle != nullptr) {
        try {
            // The handler may have destroyed the window, hence the IsWindow test before its result
            // is stored.
            if (const std::optional<LRESULT> result = form->OnMessage(message, wParam, lParam)) {
                // A dialog window's answer to a message goes through DWLP_MSGRESULT.
                if (IsWindow(window)) SetWindowLongPtrW(window, DWLP_MSGRESULT, *result);
                return *result;
            }
        } catch (...) {
            ShowEscaped(window);
            return 0;
        }
    }
    return DefDlgProcW(window, message, wParam, lParam);
}

}  // namespace ombrelux
